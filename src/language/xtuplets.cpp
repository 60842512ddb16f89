/*
 * Reads a note with the option "x" and the notes that belong to it, once in each pass. Both passes
 * start with the same option reader and then loop over the symbols between notes, a note letter
 * and its options, until the places filled reach the number after "x"; a "D" or "F" note fills
 * two. The first pass refuses bad input and fills its own tables. The second relies on those
 * checks and writes flags, levels and durations to the score model. The last note carries the
 * whole duration and the later notes before it carry zero, so the time is counted once.
 */
#include "xtuplets.h"

#include <algorithm>
#include <string>

#include "../include/runstop.h"
#include "../source/format.h"
#include "beamsymbols.h"
#include "chordsymbols.h"
#include "dynamicsymbols.h"
#include "figuresymbols.h"
#include "fpsymbols.h"
#include "gracesymbols.h"
#include "model.h"
#include "ornamentsymbols.h"
#include "slursymbols.h"
#include "spsymbols.h"
#include "texstrings.h"

namespace qtv {

namespace {

// Limit on the number after "x", tested in the first pass only. It bounds places, so a group with
// "D" or "F" notes has fewer entries.
constexpr int kMaxXtupNotes = 99;
// Ornaments an xtuplet's later note takes over from the note before while
// repeated ornaments are on.
constexpr std::uint32_t kXtupOrnRepeatMask = 0x98FFEFu;

bool isdigitc(char ch) { return ch >= '0' && ch <= '9'; }

// What follows "x": the count, the first note's form, the number's options.
struct XtupOptions {
    // Places to fill, not notes.
    int count = 0;
    // Set by "F" as well, so this field alone tells whether the options make the first note fill
    // two places.
    bool formD = false;
    bool formF = false;
    bool dotted = false;
    bool nonumber = false;   // "n" alone
    bool flip = false;
    // Shifts are kept in the order written: the first is vertical, the second horizontal, so a
    // horizontal shift needs a vertical one before it.
    int nshifts = 0;
    double shift[2] = {0.0, 0.0};
    bool slope = false;
    double slopev = 0.0;
    bool alt = false;
    // From 1 to 15 when alt is set, otherwise zero and not recorded.
    int altnumber = 0;
};

// "n" and its options up to the blank; c.ch is the "n".
void numberoptions(Cursor& c, XtupOptions& x) {
    // A bare "n" differs from one with options: "x3n" sets nonumber, while "x3nf" sets only flip.
    // The loop below runs up to the blank, so "D", "F" and "d" have to be written before the "n".
    c.next();
    if (c.ch == ' ') {
        x.nonumber = true;
        return;
    }
    while (c.ch != ' ') {
        const char o = c.ch;
        if (o == 'f') {
            x.flip = true;
            c.next();
        } else if (o == '+' || o == '-') {
            // Tested in both passes, as it also keeps the index within the two elements of shift.
            if (x.nshifts == 2) c.fail(c.col, "Only 2 shifts are allowed after \"n\" in xtup!");
            const double sg = o == '-' ? -1.0 : 1.0;
            c.next();
            if (!inset(c.ch, "0123456789.")) c.fail(c.col, "This character should be a digit or \".\"!");
            const double v = c.number();
            // The limits lie a little above 15 and 1.5 to allow for inexact decimals; rounding
            // later brings what is accepted to at most 15 units or 15 tenths. The second pass
            // reads the same text and skips the test. The column steps back because number() has
            // moved past the digits.
            if (c.pass1 && ((x.nshifts == 0 && v > 15.1) || (x.nshifts == 1 && v > 1.51)))
                c.fail(c.col - 1, "Shift number after \"n\" in xtup is out of range!");
            x.shift[x.nshifts++] = sg * v;
        } else if (o == 's') {
            c.next();
            if (!inset(c.ch, "+-")) c.fail(c.col, "For slope adjustment, this character must be \"+\" or \"-\"!");
            const double sg = c.ch == '-' ? -1.0 : 1.0;
            c.next();
            if (!inset(c.ch, "123456789")) c.fail(c.col, "This character should be a digit!");
            const double v = c.number();
            // Rounded before the test, so 15.4 is accepted and recorded as 15.
            if (c.pass1 && nint(v) >= 16) c.fail(c.col - 1, "Slope adjustment cannot exceed 15!");
            x.slope = true;
            x.slopev = sg * v;
        } else if (o >= '1' && o <= '9') {
            const double v = c.number();
            if (c.pass1 && v > 15.1) c.fail(c.col - 1, "Alternate xtup number after \"n\" must be <16!");
            x.alt = true;
            x.altnumber = static_cast<int>(nint(v));
        } else {
            c.fail(c.col, "Illegal character after \"n\" in xtup!");
        }
    }
}

// The count and options after "x"; c.ch is the "x" and is left on the blank.
XtupOptions xtupoptions(Cursor& c) {
    XtupOptions x;
    c.next();
    // A leading zero is refused, so the count is at least 1 and a group of one note is possible.
    if (!inset(c.ch, "123456789")) c.fail(c.col, "First char after \"x\" in xtuplet must be \"1\"-\"9\"!");
    const double n = c.number();
    if (c.pass1 && n > kMaxXtupNotes) c.fail(c.col - 1, "Xtuplet cannot have more than 99 notes!");
    x.count = static_cast<int>(nint(n));
    while (c.ch != ' ') {
        const char o = c.ch;
        if (o == 'D' || o == 'F') {
            x.formD = true;
            x.formF = x.formF || o == 'F';
            c.next();
        } else if (o == 'd') {
            x.dotted = true;
            c.next();
        } else if (o == 'n') {
            numberoptions(c, x);
        } else {
            c.fail(c.col, "Only legal characters here are \" \",\"D\",\"F\",\"n\"!");
        }
    }
    return x;
}

// ---- First pass ----------------------------------------------------------

// The symbols allowed between the notes of an xtuplet, up to the next
// note's letter.
void fpbetween(const FirstPassContext& ctx, Cursor& c, bool afterfirst) {
    // The readers called here work from ctx, so c has to share its reading position with the
    // cursors they take; after each one the loop goes on from where that reader stopped. It
    // returns with the note letter still in ch.
    for (;;) {
        c.skipblanks("The source ends inside an xtuplet!");
        const char ch = c.ch;
        switch (ch) {
            case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'r': return;
            case 'G': fpgrace(ctx); break;
            case 'X': fpshift(ctx); break;
            case 'z': fpchordnote(ctx); break;
            case '%':
                if (c.col != 1) c.fail(c.col, "Comment must have \"%\" in column 1!");
                // Moves to the end of the line, so that the next skipblanks goes on past the
                // comment.
                c.col = Line::length;
                break;
            case ']':
                // Within a group "]" is accepted only as the start of "][", which ends one beam
                // and opens the next.
                if (c.peek() != '[') c.fail(c.col, "In xtup, this character is not allowed!");
                fpbeamend(ctx);
                break;
            case 'M': c.fail(c.col, "Macros not yet allowed in xtuplets!");
            case 'o': fpornament(ctx, true); break;
            case '(': case ')': case '{': case '}': case 's': case 't': fpslur(ctx, true); break;
            case 'D': fpdynamic(ctx); break;
            case '?': fparpeggio(ctx, true); break;
            // The coming note has no entry yet, hence the index one past the last.
            case '\\': fptexstring(ctx, ctx.fp.nnl(ctx.fp.ivx) + 1); break;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            case '#': case '-': case 'n': case 'x': case '_': fpfigure(ctx, true, afterfirst); break;
            default: c.fail(c.col, "In xtup, this character is not allowed!");
        }
    }
}

// The options of a later note; true when it counts as two ("D" or "F").
bool fpxtupnote(Cursor& c, bool rest, std::uint32_t& flag) {
    bool twice = false;
    c.next();
    while (c.ch != ' ') {
        const char o = c.ch;
        if (inset(o, "2345678ulc") || (o == 'b' && rest)) {
            c.next();
        } else if (inset(o, "fsn")) {
            // An "i" is accepted only directly after an accidental letter.
            if (c.peek() == 'i') c.next();
            c.next();
        } else if (inset(o, "+-<>")) {
            c.next();
            // The number is optional because a bare sign moves the octave, while a sign with a
            // number gives a shift.
            if (inset(c.ch, "0123456789.")) c.number();
        } else if (o == 'D' || o == 'F') {
            twice = true;
            bitset(flag, kFpXtupDFBit);
            c.next();
        } else if (o == 'd') {
            bitset(flag, kFpXtupDotBit);
            c.next();
        } else {
            // "b" on a note would be read as an octave digit later: refused.
            c.fail(c.col, "Illegal option on xtuplet note!");
        }
    }
    return twice;
}

}  // namespace

// Example: "x5" on a first note with "D" starts at 2; a plain note makes 3 and an "F" note makes
// 5, so two later notes are read.
void fpxtuplet(const FirstPassContext& ctx, Cursor& c, const NoteSymbol& first, int ip, int dur) {
    FirstPassTables& fp = ctx.fp;
    const int ivx = fp.ivx;
    const XtupOptions x = xtupoptions(c);
    if (first.xtupD || x.formD) bitset(fp.fpflag(ivx, ip), kFpXtupDFBit);
    if (x.dotted) bitset(fp.fpflag(ivx, ip), kFpXtupDotBit);
    int counted = first.xtupD || x.formD ? 2 : 1;
    int last = ip;
    while (counted < x.count) {
        fpbetween(ctx, c, last == ip);
        // Kept because reading the options moves the cursor, and the message about a closing rest
        // must point at its letter.
        const int lettercol = c.col;
        const bool rest = c.ch == 'r';
        if (fp.nnl(ivx) >= kFpMaxNotes) c.fail(c.col, ">200 notes in line of music. Use smaller blocks!");
        last = ++fp.nnl(ivx);
        fp.nodur(ivx, last) = 0;
        fp.isrest(ivx, last) = rest;
        fp.wholebar(ivx, last) = false;
        // Cleared first, since fpxtupnote only sets bits.
        fp.fpflag(ivx, last) = 0;
        counted += fpxtupnote(c, rest, fp.fpflag(ivx, last)) ? 2 : 1;
        // A plain "X" or a group shift's start before this note is settled by it.
        fp.pshiftpending = false;
        fp.grpstartpending = false;
        if (rest && counted >= x.count) c.fail(lettercol, "Sorry, QTV cannot end an xtuplet with a rest!");
    }
    // With a count of 1 the loop never runs and last is still ip, so the first note keeps the
    // duration.
    fp.nodur(ivx, last) = dur;
}

// ---- Second pass ---------------------------------------------------------

namespace {

// Signed values are stored with 16 added, so that they are positive: "n-3+0.5" gives 13 for the
// vertical shift and, counted in tenths, 21 for the horizontal one. Separate bits record that a
// shift or slope was given at all.
void recordoptions(const SecondPassContext& ctx, const XtupOptions& x, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    Io& io = ctx.io;
    std::uint32_t& rest = sm.flgrest(ivx, ip);
    bitset(rest, kXtupStartBit);
    if (x.formD) bitset(sm.flgacc(ivx, ip), kXtupDBit);
    if (x.formF) bitset(sm.flgacc(ivx, ip), kXtupFBit);
    if (x.dotted) bitset(sm.flgacc(ivx, ip), kXtupDotBit);
    if (x.nonumber) bitset(sm.flgbeam(ivx, ip), kXtupNoNumberBit);
    if (x.flip) bitset(rest, kXtupFlipBit);
    if (x.nshifts >= 1) {
        bitset(rest, kXtupVShiftBit);
        setbits(io, rest, kXtupVShiftField, nint(x.shift[0]) + 16);
    }
    if (x.nshifts >= 2) {
        bitset(rest, kXtupHShiftBit);
        setbits(io, rest, kXtupHShiftField, nint(10.0 * x.shift[1]) + 16);
    }
    if (x.slope) {
        bitset(sm.flgstem(ivx, ip), kXtupSlopeBit);
        setbits(io, sm.flgstem(ivx, ip), kXtupSlopeField, nint(x.slopev) + 16);
    }
    if (x.alt) setbits(io, sm.flgacc(ivx, ip), kXtupAltField, x.altnumber);
}

// Does not repeat the first pass's tests; a symbol that pass would have refused ends in the
// internal stop.
void spbetween(const SecondPassContext& ctx, Cursor& c) {
    for (;;) {
        c.skipblanks("The source ends inside an xtuplet!");
        switch (c.ch) {
            case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'r': return;
            case 'G': spgrace(ctx); break;
            case 'X': spshift(ctx); break;
            case 'z': spchordnote(ctx); break;
            case '%': spcomment(ctx); break;
            case ']': spbeamend(ctx); break;
            case 'o': spornament(ctx); break;
            case 'D': spdynamic(ctx); break;
            case '?': sparpeggio(ctx); break;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            case '#': case '-': case 'n': case 'x': case '_': spfigure(ctx); break;
            case '(': case ')': case '{': case '}': case 's': case 't': spslur(ctx); break;
            case '\\': sptexstring(ctx, nextnote(ctx.sm, ctx.sm.ivx)); break;
            default: internalstop(std::string("symbol not expected in an xtuplet: ") + c.ch);
        }
    }
}

// A later note's options into the note's flag words and its level.
struct LaterNote {
    // A copy of the context, but its score model is a reference, so writes reach the shared model.
    SecondPassContext ctx;
    Cursor& c;
    int ivx;
    int ip;
    bool rest;
    bool twice = false;
    // Makes a sign followed by a digit a shift of the accidental instead of an octave change.
    bool accseen = false;
    // -1 means no octave digit, and the level is then found from the previous note.
    int octdigit = -1;
    int levshift = 0;
    int octadj = 0;

    ScoreModel& sm() { return ctx.sm; }

    // Steps of 0.05 counted from -5.35, so no shift is 107 and +0.5 is 117.
    int horizcode(double h) { return static_cast<int>(nint(20.0 * (h + 5.35))); }

    // A sign has three meanings, tried in this order: the height of a rest, a shift of an
    // accidental already read, or an octave change.
    void sign() {
        const double sg = c.ch == '-' ? -1.0 : 1.0;
        if (rest) {
            c.next();
            // 100 is added to a height given in the source, so "+4" is stored as 104 and "-4" as
            // 96, apart from the defaults 0 and 2.
            sm().notelev(ivx, ip) = 100 + static_cast<int>(nint(sg * c.number()));
            return;
        }
        if (accseen && isdigitc(c.peek())) {
            c.next();
            std::uint32_t& acc = sm().flgacc(ivx, ip);
            // The vertical shift is stored with 32 added. A second sign right behind it is the
            // horizontal shift: "s+3-0.5" stores 35 and 97.
            setbits(ctx.io, acc, kAccVShiftField, nint(sg * c.number() + 32.0));
            if (!inset(c.ch, "+-")) return;
            const double hs = c.ch == '-' ? -1.0 : 1.0;
            c.next();
            setbits(ctx.io, acc, kAccHShiftField, horizcode(hs * c.number()));
            return;
        }
        // After an octave digit a sign changes that octave; without one it moves the reference
        // level by seven steps. A digit has to come before the signs meant to adjust it, because
        // levshift is not used once a digit is given.
        if (octdigit >= 0)
            octadj += static_cast<int>(sg);
        else
            levshift += c.ch == '-' ? -7 : 7;
        c.next();
    }

    void option() {
        std::uint32_t& acc = sm().flgacc(ivx, ip);
        const char o = c.ch;
        // Cases that read a number return at once, as number() has already moved on; the
        // single-character options break and share the advance at the end.
        switch (o) {
            case '+':
            case '-': sign(); return;
            case '<':
            case '>': {
                const double sg = o == '<' ? -1.0 : 1.0;
                c.next();
                setbits(ctx.io, acc, kAccHShiftField, horizcode(sg * c.number()));
                return;
            }
            case 'f':
            case 's':
            case 'n': {
                const int code = o == 'f' ? 1 : o == 's' ? 2 : 3;
                // The first accidental letter stores its code; another one only sets the double
                // bit, so "ff" keeps code 1.
                if (readbits(acc, kAccCodeField) == 0)
                    setbits(ctx.io, acc, kAccField, code);
                else
                    bitset(acc, kAccDoubleBit);
                accseen = true;
                break;
            }
            case 'i': bitset(acc, kAccOptIBit); break;
            case 'c':
                bitset(sm().flgrest(ivx, ip), kOptCBit);
                bitset(sm().flgorn(ivx, ip), kOrnOptCBit);
                break;
            case 'u':
            case 'l': {
                std::uint32_t& beam = sm().flgbeam(ivx, ip);
                bitset(beam, kStemForcedBit);
                // The bit is cleared explicitly so that the last of "u" and "l" decides.
                o == 'u' ? bitset(beam, kStemUpBit) : bitclear(beam, kStemUpBit);
                break;
            }
            case 'e':
                bitset(sm().flgchd(ivx, ip), kMainLeftBit);
                bitset(sm().flgrest(ivx, ip), kLeftOffBit);
                break;
            case 'r':
                bitset(sm().flgchd(ivx, ip), kMainRightBit);
                bitset(sm().flgrest(ivx, ip), kRightOffBit);
                break;
            case 'D':
            case 'F':
                bitset(acc, kXtupDBit);
                if (o == 'F') bitset(acc, kXtupFBit);
                twice = true;
                break;
            case 'd': bitset(acc, kXtupDotBit); break;
            case 'b':
                if (rest) {
                    bitset(sm().flgbeam(ivx, ip), kBlankRestBit);
                    break;
                }
                [[fallthrough]];
            default:
                if (!isdigitc(o)) internalstop(std::string("Illegal option on xtuplet note: ") + o);
                octdigit = o - '0';
        }
        c.next();
    }
};

// Repeated ornaments go on to the later notes of an xtuplet, with a new
// trill entry for a repeated trill.
void repeatornaments(const SecondPassContext& ctx, int ivx, int ip) {
    // Takes the bits from the note just before, so they pass along the group note by note. They
    // are added with "or", which keeps whatever symbols ahead of this note have already stored at
    // its index.
    ScoreModel& sm = ctx.sm;
    if (!sm.ornrepeat) return;
    const std::uint32_t w = sm.flgorn(ivx, ip - 1) & kXtupOrnRepeatMask;
    sm.flgorn(ivx, ip) |= w;
    if ((bittest(w, kOrnTrillBit) || bittest(w, kOrnTrill2Bit)) && sm.ntrl > 0) {
        addtrill(sm, ivx, ip, sm.trilllen(sm.ntrl));
    }
}

}  // namespace

// The caller has stored dur on entry ip and advances the bar time by dur after the return, so
// nothing here moves ivtime.
void spxtuplet(const SecondPassContext& ctx, Cursor& c, int ip, int dur) {
    ScoreModel& sm = ctx.sm;
    const int ivx = sm.ivx;
    const XtupOptions x = xtupoptions(c);
    recordoptions(ctx, x, ivx, ip);
    sm.notedur(ivx, ip) = 0;
    // Read after recordoptions, so the bit covers a "D" given on the note itself as well as one
    // after the "x".
    int counted = bittest(sm.flgacc(ivx, ip), kXtupDBit) ? 2 : 1;
    int last = ip;
    // Keeps the group's start time, duration and progress in the score model while the symbols
    // between its notes are read; the progress is brought up to date before each such stretch.
    sm.xtupreader = XtupletReader{true, sm.ivtime(ivx), dur, x.count, counted};
    while (counted < x.count) {
        sm.xtupreader.read = counted;
        spbetween(ctx, c);
        if (sm.nn(ivx) >= kMaxNotes) listfull(ctx.io, "notes in one voice");
        last = ++sm.nn(ivx);
        const bool rest = c.ch == 'r';
        if (sm.infbeam) bitset(sm.flgchd(ivx, last), kInForcedBeamBit);
        repeatornaments(ctx, ivx, last);
        LaterNote n{ctx, c, ivx, last, rest};
        // Kept because the options overwrite ch before the level is worked out.
        const char letter = c.ch;
        if (rest) {
            bitset(sm.flgrest(ivx, last), kRestBit);
            // Default height, set before the options so that a sign on the rest can replace it.
            sm.notelev(ivx, last) = ivx > sm.nstaff ? 2 : 0;
        }
        c.next();
        while (c.ch != ' ') n.option();
        counted += n.twice ? 2 : 1;
        if (!rest) {
            // "c4+" gives the letter c in octave 5; "c+" gives the c nearest to seven steps above
            // the previous note.
            const int level = n.octdigit >= 0 ? levelof(letter, n.octdigit + n.octadj, sm.itransp)
                                              : nearestlevel(letter, sm.levprev + n.levshift, sm.itransp);
            sm.notelev(ivx, last) = level;
            // Rests leave levprev alone, so the next note is placed from the last sounding one.
            sm.levprev = level;
        }
        spslurnote(ctx);
        sm.notedur(ivx, last) = 0;
    }
    sm.xtupreader.on = false;
    // Whatever looks back at the previous note's duration, such as a pair mark after the group,
    // finds the full value here. With a count of 1 this restores the value zeroed above.
    sm.notedur(ivx, last) = dur;
}

}  // namespace qtv
