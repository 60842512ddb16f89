/*
 * Each chord note symbol is read twice: the first pass checks it and stops at the first fault, the
 * second packs it into the bit fields of a new list entry. The second pass relies on that check,
 * so an option added to one pass needs its counterpart in the other. ChordNote takes the
 * characters one option at a time. The pitch is settled after the last of them, because an octave
 * digit can stand anywhere among them and octave signs move levprev first. The level found becomes
 * the new levprev, widens the chord's range and goes on to the slur code.
 */
#include "chordsymbols.h"

#include <algorithm>
#include <string>

#include "../include/runstop.h"
#include "../source/format.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"
#include "slursymbols.h"

namespace qtv {

namespace {

bool isdigitc(char ch) { return ch >= '0' && ch <= '9'; }

// "+" or "-" with a number: the number, then a second signed one when the
// first ends in a sign.
void fpchordshift(Cursor& c) {
    // The character before the sign tells what the number shifts: the dot after "d", the
    // accidental after the other accepted letters. So "zc+4" is refused here, although "zc+" is a
    // plain octave shift.
    const char before = c.line(c.col - 1);
    const int signcol = c.col;
    c.next();
    if (c.ch == '.' && !isdigitc(c.peek())) c.fail(c.col, "\".\" here must be followed by a digit!");
    if (!inset(before, "sfndA")) c.fail(signcol, "Number after +/- must follow \"d,s,f,n,A\"!");
    const bool accidental = before != 'd';
    // An accidental's shifts are kept in bit fields as a note's are, and
    // limited the same way.
    const double v = c.number();
    if (accidental && v > 30.5) c.fail(c.col, "Vertical accidental shift must be less than 31!");
    if (!inset(c.ch, "+-")) return;
    const double hsign = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    const int k = c.ch == '.' ? 1 : 0;
    if (!isdigitc(k == 0 ? c.ch : c.peek())) c.fail(c.col + k, "Expected a number here!");
    const double h = hsign * c.number();
    if (accidental && (h < -5.35 || h > 1.0)) c.fail(c.col, "Horiz. accidental shift must be >-5.35 and <1.0!");
}

}  // namespace

void fpchordnote(const FirstPassContext& ctx) {
    Cursor c = fpcursor(ctx);
    // A chord note adds a head to the note before it; without one it would
    // belong to nothing.
    if (ctx.fp.nnl(ctx.fp.ivx) == 0) c.fail(c.col, "A chord note (\"z\") must follow a note!");
    c.next();
    if (!inset(c.ch, "abcdefg")) c.fail(c.col, "Expected chord note name here!");
    c.next();
    bool acc = false;   // "f", "s" or "n" so far
    bool optA = false;  // "A" so far
    while (c.ch != ' ') {
        const char o = c.ch;
        if (inset(o, "dre12345678c")) {
            c.next();
        } else if (inset(o, "fsn")) {
            acc = true;
            // An "i" is accepted only right after the accidental's letter; elsewhere it reaches
            // the illegal-character branch.
            if (c.peek() == 'i') c.next();
            c.next();
        } else if (o == 'A') {
            if (!acc) c.fail(c.col - 1, "Must have \"f,s,n\" before \"A\" in chord note!");
            optA = true;
            c.next();
        } else if (o == '<' || o == '>') {
            if (!acc && !optA) c.fail(c.col, "Must have \"f,s,n,A\" before \"<\" or \">\"!");
            const double sign = o == '<' ? -1.0 : 1.0;
            c.next();
            if (!inset(c.ch, "1234567890.")) c.fail(c.col, "Expected a number to start here for accidental shift!");
            const double h = sign * c.number();
            // Within these limits the second pass's nint(20 * (h + 5.35)) runs from 0 at -5.35 to
            // 127 at 1.0; a shift of 0 gives 107.
            if (h < -5.35 || h > 1.0) c.fail(c.col, "Horizontal accidental shift must be >-5.35 and <1.0!");
        } else if (o == '+' || o == '-') {
            if (inset(c.peek(), "1234567890."))
                fpchordshift(c);
            else
                c.next();  // an octave shift
        } else {
            c.fail(c.col, "Illegal character in chord note!");
        }
    }
}

namespace {

// The chord note being built from one symbol in the second pass. word() and shift() return
// references into list entry k, so a bit set here is in the list at once. Each handler must leave
// c on the first character it has not used, as option() starts from there.
struct ChordNote {
    ScoreModel& sm;
    Io& io;
    Cursor& c;
    int k;    // list entry
    int ivx;  // voice and main note
    int ip;
    // Stays -1 until a digit is read. A later digit replaces an earlier one, and with a digit the
    // octave signs do not affect the level.
    int octdigit = -1;

    std::uint32_t& word() { return sm.crdnote(k); }
    std::uint32_t& shift() { return sm.crdshift(k); }

    // A horizontal accidental shift h in note-head widths.
    void horizontal(double h) { setbits(io, shift(), kCrdAccHShiftField, nint(20.0 * (h + 5.35))); }

    // "+"/"-" after an accidental: a vertical shift and an optional signed
    // horizontal one. Without a number it is an octave shift.
    void sign() {
        const double sg = c.ch == '-' ? -1.0 : 1.0;
        const char n1 = c.peek(), n2 = c.peek(2);
        if (!inset(n1, "0123456789.") || (n1 == '.' && !isdigitc(n2))) {
            // Levels count scale steps, seven to an octave: "++" moves the reference by 14 before
            // nearestlevel() places the letter.
            sm.levprev += c.ch == '-' ? -7 : 7;
            c.next();
            return;
        }
        c.next();
        // The added 32 keeps the stored value positive: +3 becomes 35 and -3 becomes 29.
        setbits(io, shift(), kCrdAccVShiftField, nint(sg * c.number() + 32.0));
        if (!inset(c.ch, "+-")) return;
        const double hs = c.ch == '-' ? -1.0 : 1.0;
        c.next();
        horizontal(hs * c.number());
    }

    // "d" with one or two signed numbers shifts the chord note's dot; the
    // numbers are kept in tenths.
    void dot() {
        if (!inset(c.peek(), "+-") || !inset(c.peek(2), "0123456789.")) {
            c.next();
            return;
        }
        bitset(word(), kCrdDotShiftBit);
        c.next();
        double sg = c.ch == '-' ? -1.0 : 1.0;
        c.next();
        // "d+1.5-2" stores 15 and -20, each raised by kCrdDotZero. The vertical field gets that
        // zero point even without a second number.
        setbits(io, shift(), kCrdDotXField, nint(10.0 * sg * c.number()) + kCrdDotZero);
        setbits(io, shift(), kCrdDotYField, kCrdDotZero);
        if (!inset(c.ch, "+-")) return;
        sg = c.ch == '-' ? -1.0 : 1.0;
        c.next();
        setbits(io, shift(), kCrdDotYField, nint(10.0 * sg * c.number()) + kCrdDotZero);
    }

    void accidental() {
        const int code = c.ch == 'f' ? 1 : c.ch == 's' ? 2 : 3;
        // The first letter sets the kind, a repeated one only the double bit: "ff" keeps code 1
        // and adds kCrdAccDoubleBit. The test needs kCrdAccBit to be clear in a new entry.
        if (!bittest(word(), kCrdAccBit)) {
            bitset(word(), kCrdAccBit);
            setbits(io, word(), kCrdAccField, code);
        } else {
            bitset(word(), kCrdAccDoubleBit);
        }
        c.next();
    }

    void option() {
        const char o = c.ch;
        if (o >= '1' && o <= '8') {
            octdigit = o - '0';
            c.next();
            return;
        }
        switch (o) {
            case 'f':
            case 's':
            case 'n': accidental(); return;
            case '+':
            case '-': sign(); return;
            case '<':
            case '>': {
                const double sg = o == '<' ? -1.0 : 1.0;
                c.next();
                horizontal(sg * c.number());
                return;
            }
            case 'd': dot(); return;
            case 'i': bitset(word(), kCrdOptIBit); break;
            case 'A': bitset(word(), kCrdOptABit); break;
            case 'e':
                bitset(word(), kCrdLeftBit);
                bitset(sm.flgrest(ivx, ip), kLeftOffBit);
                break;
            case 'r':
                bitset(word(), kCrdRightBit);
                bitset(sm.flgrest(ivx, ip), kRightOffBit);
                break;
            case 'c':
                bitset(word(), kCrdOptCBit);
                bitset(sm.flgorn(ivx, ip), kOrnOptCBit);
                break;
            // The first pass refuses such a character, so reaching this means that the two passes
            // disagree on the options.
            default: internalstop(std::string("Illegal character in chord note: ") + o);
        }
        c.next();
    }
};

}  // namespace

void spchordnote(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    const int ivx = sm.ivx;
    const int ip = sm.nn(ivx);
    if (ip < 1) internalstop("chord note without a main note");
    ChordNote z{sm, ctx.io, c, addchordnote(sm), ivx, ip};
    setbits(ctx.io, z.word(), kCrdIpField, ip);
    setbits(ctx.io, z.word(), kCrdVoiceField, ivx);
    // This test must come before kChordBit is set below, or the range would not start from the
    // main note. A main note at level 30 with chord notes at 34 and 28 ends with the range 28 to
    // 34.
    if (!bittest(sm.flgchd(ivx, ip), kChordBit)) {
        // The first chord note of this main note starts the chord's range.
        sm.chdlowlev = sm.chdhighlev = sm.notelev(ivx, ip);
    }
    bitset(sm.flgchd(ivx, ip), kChordBit);
    c.next();
    const char letter = c.ch;
    c.next();
    while (c.ch != ' ') z.option();
    const int level =
        z.octdigit >= 0 ? levelof(letter, z.octdigit, sm.itransp) : nearestlevel(letter, sm.levprev, sm.itransp);
    setbits(ctx.io, z.word(), kCrdLevelField, level);
    sm.levprev = level;
    sm.chdlowlev = std::min(sm.chdlowlev, level);
    sm.chdhighlev = std::max(sm.chdhighlev, level);
    spslurchordnote(ctx, level);
}

}  // namespace qtv
