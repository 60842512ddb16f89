#include "ornamentsymbols.h"

#include <algorithm>
#include <string>

#include "../source/format.h"
#include "../source/messages.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

namespace {

// A shift's level field holds -32..31; the first pass keeps it inside.
constexpr int kMaxOrnVShift = 31;
// The breath mark's horizontal field holds -12.8..12.7 in tenths.
constexpr int kMaxBreathHShift = 127;

bool isdigitc(char ch) { return ch >= '0' && ch <= '9'; }

// ---- First pass ------------------------------------------------------------

// ":" that turns repeated ornaments on: a blank must follow, and they must
// not be on already.
void fprepeaton(Cursor& c, FirstPassTables& fp, const char* blankmsg) {
    const int col = c.col;
    c.next();
    if (c.ch != ' ') c.fail(c.col, blankmsg);
    if (fp.ornrepeat) c.fail(col, "Turned on repeated ornaments but already on!");
    fp.ornrepeat = true;
}

// A vertical shift read by the first pass must fit its field.
void fpvshift(Cursor& c, double v, const char* msg) {
    if (nint(v) > kMaxOrnVShift) c.fail(c.col, msg);
}

// What follows the letter and its continuation: an optional vertical shift
// with an optional horizontal one, then an optional ":". A trill accepts a
// ":" after its shifts; every other ornament refuses to shift and repeat.
void fpornamenttail(Cursor& c, FirstPassTables& fp, bool trill, bool breath) {
    if (!inset(c.ch, "+- :")) c.fail(c.col, "Illegal character in ornament symbol!");
    if (c.ch == '+' || c.ch == '-') {
        c.next();
        // A missing shift is reported one column past the character that
        // stands in its place.
        if (!isdigitc(c.ch)) c.fail(std::min(c.col + 1, Line::length), "There should be an integer here!");
        fpvshift(c, c.number(),
                 breath ? "Vertical shift of a breath or caesura mark must be from -31 to 31!"
                        : "Vertical shift of an ornament must be from -31 to 31!");
        if (c.ch == ':' && !trill) c.fail(c.col, "Cannot shift AND repeat an ornament!");
        if (c.ch == '+' || c.ch == '-') {
            c.next();
            if (!inset(c.ch, ".0123456789")) c.fail(c.col, "There should be a number here!");
            const double h = c.number();
            if (breath && nint(10.0 * h) > kMaxBreathHShift)
                c.fail(c.col, "Horizontal shift of a breath or caesura mark must be from -12.7 to 12.7!");
        }
    }
    if (c.ch == ':')
        fprepeaton(c, fp, trill ? "Expected blank after \":\"!" : "\":\" must be followed by blank in \"o: \"!");
}

void fpsegno(Cursor& c, FirstPassTables& fp, int lettercol) {
    if (fp.segnoseen) c.fail(lettercol, "Sorry, only one \"segno\" per input block!");
    if (fp.ivx != 1) c.fail(lettercol, "segno can only be in voice 1!");
    fp.segnoseen = true;
    while (c.ch == '-' || isdigitc(c.ch)) c.next();
    if (c.ch != ' ') c.fail(c.col, "Illegal character in segno ornament symbol!");
}

}  // namespace

void fpornament(const FirstPassContext& ctx, bool inxtup) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (fp.nnl(fp.ivx) == 0) c.fail(c.col, "\"o\" must be in same input block, after affected note!");
    c.next();
    const char letter = c.ch;
    const int lettercol = c.col;
    if (inxtup && (letter == 'f' || letter == 'g')) c.fail(c.col, "Fermata or segno not allowed in xtuplet!");
    if (!inset(letter, "(stmgx+Tupf._)e:>^bc")) c.fail(c.col, "Illegal ornament!");
    c.next();
    switch (letter) {
        case ':':
            if (c.ch != ' ') c.fail(c.col, "Expected blank after \"o:\"!");
            if (!fp.ornrepeat) c.fail(lettercol, "Turned off repeated ornaments before they were on!");
            fp.ornrepeat = false;
            return;
        case 'g': fpsegno(c, fp, lettercol); return;
        case 'T':
            // "t" for the second form, then the trill's length.
            if (c.ch == 't') c.next();
            if (inset(c.ch, "0123456789.")) c.number();
            fpornamenttail(c, fp, true, false);
            return;
        case 'f':
            if (!inset(c.ch, " d+-:")) c.fail(c.col, "Illegal character after \"f\" in fermata ornament symbol!");
            if (c.ch == 'd') c.next();
            break;
        case 'e':
            if (!inset(c.ch, "sfn?")) c.fail(c.col, "Illegal character after \"e\" in edit. accid. symbol!");
            c.next();
            if (c.ch == '?') c.next();
            break;
        default: break;
    }
    fpornamenttail(c, fp, false, letter == 'b' || letter == 'c');
}

void fparpeggio(const FirstPassContext& ctx, bool inxtup) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (fp.nnl(fp.ivx) == 0) c.fail(c.col, "\"?\" must be in same input block, after affected note!");
    c.next();
    if (c.ch == ' ') return;
    if (c.ch != '-') c.fail(c.col, inxtup ? "Expecting \"-\"" : "Expecting \"-\"!");
    c.next();
    if (!inset(c.ch, "0123456789.")) c.fail(c.col, inxtup ? "Expecting number" : "Expecting number!");
    c.number();
}

// ---- Second pass -----------------------------------------------------------

namespace {

// A signed number after its sign (ch on the sign); ch is left after it.
double signednumberat(Cursor& c) {
    const double sg = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    return sg * c.number();
}

// "ob" and "oc": an entry of the breath list with its optional shifts.
void spbreath(const SecondPassContext& ctx, Cursor& c, char letter, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    Io& io = ctx.io;
    const int k = addbreath(sm);
    std::uint32_t& w = sm.brcsw(k);
    setbits(io, w, kBrcVoiceField, ivx);
    setbits(io, w, kBrcIpField, ip);
    if (letter == 'b') bitset(w, kBrcBreathBit);
    bitset(sm.flgorn(ivx, ip), kBcMarkBit);
    c.next();
    if (c.ch == '+' || c.ch == '-') {
        setbits(io, w, kBrcVShiftField, nint(signednumberat(c) + kBrcVZero));
        if (c.ch == '+' || c.ch == '-') setbits(io, w, kBrcHShiftField, nint(10.0 * signednumberat(c)) + kBrcHZero);
    }
    // A repeat mark after a breath mark repeats no ornament, but it turns
    // repeated ornaments on as it did in the first pass.
    if (c.ch == ':') {
        sm.ornsticky(ivx) = 0;
        sm.ornrepeat = true;
    }
}

// The segno's horizontal offset: the digits after the letter, negative with
// a "-"; ch is left on the blank that ends the symbol.
double segnooffset(Cursor& c) {
    bool negative = false;
    while (c.ch == '-') {
        negative = true;
        c.next();
    }
    int v = 0;
    while (isdigitc(c.ch)) {
        v = 10 * v + (c.ch - '0');
        c.next();
    }
    while (c.ch == '-' || isdigitc(c.ch)) c.next();
    return negative ? -v : v;
}

// The ornament that a letter (with its continuation, ch after the letter)
// stands for: sets its bit in w and returns the bit number that a shift
// entry names; a trill also gets its entry.
int ornamentbit(const SecondPassContext& ctx, Cursor& c, char letter, std::uint32_t& w, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    int b = 0;
    switch (letter) {
        case '(': b = kOrnLParenBit; break;
        case 's': b = kOrnMtrBit; break;
        case 't': b = kOrnShakeBit; break;
        case 'm': b = kOrnMordentBit; break;
        case 'x': b = kOrnXtrBit; break;
        case '+': b = kOrnPtrBit; break;
        case 'u': b = kOrnUpzBit; break;
        case 'p': b = kOrnUppzBit; break;
        case '.': b = kOrnPzBit; break;
        case '_': b = kOrnStBit; break;
        case ')': b = kOrnRParenBit; break;
        case '>': b = kOrnUsfBit; break;
        case '^': b = kOrnUsfzBit; break;
        case 'g':
            b = kOrnSegnoBit;
            sm.segnoshift = segnooffset(c);
            break;
        case 'f':
            b = kOrnFermataBit;
            if (c.ch == 'd') {
                b = kOrnFermataBelowBit;
                c.next();
            }
            break;
        case 'T': {
            const int k = addtrill(sm, ivx, ip, 1.0);
            b = kOrnTrillBit;
            if (c.ch == 't') {
                b = kOrnTrill2Bit;
                c.next();
            }
            if (inset(c.ch, "0123456789.")) sm.trilllen(k) = c.number();
            break;
        }
        case 'e': {
            b = c.ch == 's' ? kOrnEdSharpBit : c.ch == 'f' ? kOrnEdFlatBit : c.ch == 'n' ? kOrnEdNaturalBit : kOrnEdQueryBit;
            c.next();
            if (c.ch == '?') {
                // "es?" and the like: the bracketed form, named by the
                // accidental's bit + 6 in a shift entry.
                bitset(w, kOrnEdQueryBit);
                if (b != kOrnEdQueryBit) {
                    bitset(w, b);
                    b += kOrnShQueryOffset;
                }
                c.next();
                return b;
            }
            break;
        }
        default: internalstop(std::string("ornament letter not expected in the second pass: ") + letter);
    }
    bitset(w, b);
    return b;
}

// "+n" or "-n", with "+m" or "-m" after it: the ornament's entry in the
// shifted-ornament list (ch on the first sign).
void spornamentshift(const SecondPassContext& ctx, Cursor& c, std::uint32_t& w, int code, int ivx, int ip, int level) {
    ScoreModel& sm = ctx.sm;
    Io& io = ctx.io;
    bitset(w, kOrnShiftedBit);
    const int k = addornshift(sm);
    std::uint32_t& e = sm.ornshw(k);
    setbits(io, e, kOrnShIpField, ip);
    setbits(io, e, kOrnShVoiceField, ivx);
    setbits(io, e, kOrnShLevelField, level);
    setbits(io, e, kOrnShCodeField, code);
    setbits(io, e, kOrnShVShiftField, nint(signednumberat(c)) + 32);
    if (c.ch != '+' && c.ch != '-') return;
    bitset(e, kOrnShHShiftBit);
    sm.ornshx(k) = static_cast<double>(nint(signednumberat(c)));
}

}  // namespace

void spornament(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    const int ivx = sm.ivx;
    const int ip = sm.nn(ivx);
    if (ip < 1) internalstop("ornament without a note");
    c.next();
    const char letter = c.ch;
    if (letter == 'b' || letter == 'c') {
        spbreath(ctx, c, letter, ivx, ip);
        return;
    }
    bitset(sm.flgorn(ivx, ip), kOrnamentedBit);
    // An ornament written after a chord note belongs to it; the segno
    // belongs to the time of the note and stays on the main note.
    const bool onchord = bittest(sm.flgchd(ivx, ip), kChordBit) && letter != 'g';
    std::uint32_t& target = onchord ? sm.crdorn(sm.nchd) : sm.flgorn(ivx, ip);
    const int level = onchord ? readfield(sm.crdnote(sm.nchd), kCrdLevelField) : sm.notelev(ivx, ip);
    std::uint32_t w = target & fieldmask(kOrnLettersField);
    c.next();
    int code = 0;
    if (letter == ':') {
        w |= sm.ornsticky(ivx) & kOrnRepeatOffMask;
        sm.ornrepeat = false;
    } else {
        code = ornamentbit(ctx, c, letter, w, ivx, ip);
    }
    if (!inset(c.ch, "+- :")) {
        conmsg(ctx.io, std::string("Unexpected character at end of ornament: ") + c.ch);
        abortrun();
    }
    if (c.ch == '+' || c.ch == '-') spornamentshift(ctx, c, w, code, ivx, ip, level);
    if (c.ch == ':') {
        sm.ornsticky(ivx) = w;
        sm.ornrepeat = true;
    }
    target |= w;
}

void sparpeggio(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    const int ivx = sm.ivx;
    const int ip = sm.nn(ivx);
    if (ip < 1) internalstop("arpeggio mark without a note");
    if (bittest(sm.flgchd(ivx, ip), kChordBit))
        bitset(sm.crdnote(sm.nchd), kCrdArpBit);
    else
        bitset(sm.flgorn(ivx, ip), kArpeggioBit);
    c.next();
    if (c.ch != '-') return;
    c.next();
    addarpshift(sm, ivx, ip, c.number());
}

}  // namespace qtv
