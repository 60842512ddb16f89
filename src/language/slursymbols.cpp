#include "slursymbols.h"

#include <cmath>
#include <string_view>

#include "../source/format.h"
#include "cursor.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

namespace {

bool isid(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// ---- First pass ------------------------------------------------------------

struct MarkCheck {
    Cursor& c;
    bool tie;        // a "t" mark
    bool font;       // slurs drawn with the slur fonts
    bool inxtup;
    int lettercol;
    int numbers = 0; // signed numbers read so far

    const char* horizmessage() const {
        return inxtup ? "Slur horiz shift must be in the range (-6.3,6.3)!"
                      : "Slur horiz shift must be in range (-6.3,6.3)!";
    }

    // A character that is not an option: an ID, allowed only right after
    // the letter.
    void id() {
        if (!isid(c.ch)) c.fail(c.col, "Illegal character in slur symbol!");
        if (c.col - lettercol > 1) c.fail(c.col, "Slur ID must be second character in slur symbol!");
        if (tie && font) c.fail(c.col, "Slur ID not allowed on non-postscript tie!");
        c.next();
    }

    // "p" and a sign and "s" or "t": the postscript adjustment switches.
    void adjustswitch() {
        if (font) c.fail(c.col, "Must use postscript slurs (\"Ap\") to use this option!");
        c.next();
        if (c.ch != '+' && c.ch != '-') c.fail(c.col, "Expected \"+\" or \"-\" here!");
        c.next();
        if (c.ch != 's' && c.ch != 't') c.fail(c.col, "Expected \"s\" or \"t\" here!");
        c.next();
    }

    // "s" and one or two signed numbers: the adjustment at a line break.
    void linebreakoption() {
        if (font) c.fail(c.col, "May not use linebreak slur options with font-based slurs!");
        c.next();
        if (c.ch != '+' && c.ch != '-') c.fail(c.col, "This character must be \"+\" or \"-\"!");
        c.next();
        if (nint(c.number()) > 30) c.fail(c.col - 1, "Magnitude of slur height adjustment cannot exceed 30!");
        if (c.ch != '+' && c.ch != '-') return;
        c.next();
        if (c.number() > 6.3) c.fail(c.col, horizmessage());
    }

    // The signed numbers: height, horizontal shift, then mid-height with
    // an optional curve form.
    void signednumber() {
        if (font && tie) c.fail(c.col, "\"+|-\" for slur height only allowed in \"s\"-slurs!");
        c.next();
        double v = c.number();
        ++numbers;
        if (numbers == 1) {
            if (nint(v) > 30) c.fail(c.col, "Magnitude of slur height adjustment cannot exceed 30!");
            return;
        }
        if (numbers == 2) {
            if (v > 6.3) c.fail(c.col, horizmessage());
            return;
        }
        if (v > 31.0) c.fail(c.col, "Slur midheight must be in the range (-31,31)!");
        if (c.ch != ':') return;
        for (int j = 1; j <= 2; ++j) {
            c.next();
            if (std::fabs((c.ch - '0') - 3.5) > 3.6) c.fail(c.col, "Slur curve parameter must be in range (0,7)!");
        }
        c.next();
    }

    void option() {
        const char ch = c.ch;
        if (tie && ch == 't') c.fail(c.col, "Cannot use \"t\" as an option on a tie!");
        if (!inset(ch, "udltb+-fnhHps")) {
            id();
        } else if (ch == 'H') {
            // Right after the letter "H" is taken on any mark; an "HH" counts
            // as one option.
            if (c.col - lettercol > 1 && !font && tie) c.fail(c.col, "Cannot reshape postscript ties this way!");
            if (c.peek() == 'H') c.next();
            c.next();
        } else if ((ch == 'f' || ch == 'h') && !font && tie) {
            c.fail(c.col, "Cannot reshape postscript ties this way!");
        } else if (ch == 'p') {
            adjustswitch();
        } else if (ch == 's') {
            linebreakoption();
        } else if (ch == '+' || ch == '-') {
            signednumber();
        } else {
            c.next();
        }
    }
};

// ---- Second pass -----------------------------------------------------------

void putfield(Io& io, std::uint32_t& w, BitField f, long v) { setbits(io, w, f, v); }

// The level a mark takes from its note: 0 for a rest.
int notelevelof(const ScoreModel& sm, int ivx, int ip) {
    return bittest(sm.flgrest(ivx, ip), kRestBit) ? 0 : sm.notelev(ivx, ip);
}

// The chord entry of the current note read last, 0 when the note has none.
int lastchordnote(const ScoreModel& sm, int ivx, int ip) {
    if (sm.nchd < 1) return 0;
    std::uint32_t w = sm.crdnote(sm.nchd);
    bool mine = readfield(w, kCrdIpField) == ip && readfield(w, kCrdVoiceField) == ivx;
    return mine ? sm.nchd : 0;
}

struct MarkReader {
    SecondPassContext ctx;
    Cursor& c;
    int k;           // the entry being filled
    int numbers = 0; // signed numbers read
    int sopts = 0;   // "s" options read
    long vert = 0;   // tenths and levels of the first two numbers
    long horiz = 0;

    std::uint32_t& ent() { return ctx.sm.slurent(k); }
    std::uint32_t& pos() { return ctx.sm.slurpos(k); }
    std::uint32_t& shape() { return ctx.sm.slurshape(k); }

    void shapecode(long code) {
        bitset(shape(), kShapeSetBit);
        putfield(ctx.io, shape(), kShapeValueField, code + 32);
    }

    double signedvalue() {
        double sign = c.ch == '-' ? -1.0 : 1.0;
        c.next();
        return sign * c.number();
    }

    void number() {
        double v = signedvalue();
        ++numbers;
        if (numbers == 1) {
            vert = nint(v);
        } else if (numbers == 2) {
            long t = static_cast<long>(std::fabs(v) * 10.0 + 0.5);
            horiz = v < 0 ? -t : t;
        } else {
            shapecode(nint(v));
            if (c.ch != ':') return;
            c.next();
            int d1 = c.ch - '0';
            c.next();
            int d2 = c.ch - '0';
            c.next();
            bitset(shape(), kShapeCurveBit);
            putfield(ctx.io, shape(), kShapeDigit1Field, d1);
            putfield(ctx.io, shape(), kShapeDigit2Field, d2);
        }
    }

    void linebreakoption() {
        c.next();
        ++sopts;
        std::uint32_t& w = ctx.sm.slurtie(k);
        const BitField vert = sopts == 1 ? kSlurTieVert1Field : kSlurTieVert2Field;
        const BitField horiz = sopts == 1 ? kSlurTieHoriz1Field : kSlurTieHoriz2Field;
        putfield(ctx.io, w, vert, nint(signedvalue()) + 32);
        if (c.ch == '+' || c.ch == '-') putfield(ctx.io, w, horiz, nint(10.0 * signedvalue()) + 64);
    }

    void adjustswitch() {
        c.next();
        const bool on = c.ch == '+';
        c.next();
        const int base = c.ch == 's' ? 0 : 2;
        bitset(pos(), kSlurAdjustBit + base + (on ? 0 : 1));
        c.next();
    }

    // One option, leaving the cursor on the character after it.
    void option() {
        const char ch = c.ch;
        switch (ch) {
            case 'u': bitset(ent(), kSlurForcedBit), bitset(ent(), kSlurUpBit); break;
            case 'l':
            case 'd': bitset(ent(), kSlurForcedBit), bitclear(ent(), kSlurUpBit); break;
            case 't': bitset(pos(), kSlurTieOptBit); break;
            case 'b': bitset(pos(), kSlurDottedBit); break;
            case '+':
            case '-': number(); return;
            case 'f': shapecode(1); break;
            // The two forms that only postscript slurs can draw mean nothing
            // to the slur fonts.
            case 'n':
                if (ctx.ws.psslurs) shapecode(2);
                break;
            case 'x':
                if (ctx.ws.psslurs) shapecode(3);
                break;
            case 'h': shapecode(4); break;
            case 'H':
                if (c.peek() == 'H') {
                    c.next();
                    shapecode(6);
                } else {
                    shapecode(5);
                }
                break;
            case 'p': adjustswitch(); return;
            case 's': linebreakoption(); return;
            default: break;
        }
        c.next();
    }
};

// The entry k is a start mark unless the nearest earlier entry with the
// same ID, staff and voice is an open start mark, which it then ends.
void pairmark(ScoreModel& sm, int k) {
    const std::uint32_t key = fieldmask(kSlurIdField) | fieldmask(kSlurStaffField) | fieldmask(kSlurVoiceField);
    for (int j = k - 1; j >= 1; --j) {
        if ((sm.slurent(j) & key) != (sm.slurent(k) & key)) continue;
        if (!bittest(sm.slurent(j), kSlurStartBit)) break;
        return;
    }
    bitset(sm.slurent(k), kSlurStartBit);
}

int newentry(ScoreModel& sm) {
    sm.slurent.append();
    sm.slurpos.append();
    sm.slurshape.append();
    sm.slurtie.append();
    return ++sm.nslurent;
}

}  // namespace

void fpslur(const FirstPassContext& ctx, bool inxtup) {
    Cursor c = fpcursor(ctx);
    // A mark for the note just read needs one in this voice of the block.
    if (!inset(c.ch, "({") && ctx.fp.nnl(ctx.fp.ivx) == 0)
        c.fail(c.col, "Slur or tie mark before the first note of the voice!");
    MarkCheck m{c, c.ch == 't', ctx.opt.fontslur, inxtup, c.col};
    c.next();
    while (c.ch != ' ') m.option();
}

void spslur(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Io& io = ctx.io;
    Cursor c = spcursor(ctx);
    const char letter = sm.ch;
    const bool ps = ctx.ws.psslurs;
    const int ivx = sm.ivx;
    const bool before = letter == '(' || letter == '{';
    const int ip = before ? sm.nn(ivx) + 1 : sm.nn(ivx);
    bitset(sm.flgbeam(ivx, ip), kSlurBit);
    if (letter == 't') bitset(sm.flgbeam(ivx, ip), kTieBit);

    const int k = newentry(sm);
    if (letter == '{' || letter == '}') bitset(sm.slurpos(k), kSlurTieOptBit);
    setbits(io, sm.slurent(k), kSlurStaffField, sm.iv);
    setbits(io, sm.slurent(k), kSlurVoiceField, ivx > sm.nstaff ? 1 : 0);
    setbits(io, sm.slurent(k), kSlurIpField, ip);

    c.next();
    // "n" is an option the first pass accepts in both forms, so it never
    // becomes an ID (with the fonts it draws nothing).
    const std::string_view options = ps ? "uldtb+-hfnHps " : "uldtb+-hfn ";
    int id = letter == 't' ? kSlurTieId : kSlurPlainId;
    // With font slurs a "t" mark has no ID, and an "H" right after the
    // letter is always the shape.
    const bool idchar = !inset(sm.ch, options) && !(!ps && (letter == 't' || sm.ch == 'H'));
    if (idchar) {
        id = static_cast<unsigned char>(sm.ch);
        if (letter == 't') bitset(sm.slurpos(k), kSlurTieOptBit);
        c.next();
    }
    setbits(io, sm.slurent(k), kSlurIdField, id);
    pairmark(sm, k);

    if (ps && bittest(sm.slurent(k), kSlurStartBit)) {
        long d = nint(ctx.ws.slurcurvature);
        if (d != 0) {
            bitset(sm.slurshape(k), kShapeSetBit);
            setbits(io, sm.slurshape(k), kShapeValueField, (d == -1 ? 1 : d + 3) + 32);
        }
    }

    MarkReader r{ctx, c, k};
    while (sm.ch != ' ') r.option();
    setbits(io, sm.slurpos(k), kSlurVertField, r.vert + 32);
    setbits(io, sm.slurpos(k), kSlurHorizField, r.horiz + 64);

    if (before) {
        sm.slurpending.push_back(k);
        return;
    }
    if (ip < 1) return;
    if (int j = lastchordnote(sm, ivx, ip); j > 0) {
        std::uint32_t w = sm.crdnote(j);
        bitset(sm.slurpos(k), kSlurChordBit);
        if (bittest(w, kCrdLeftBit)) bitset(sm.slurpos(k), kSlurChordLeftBit);
        if (bittest(w, kCrdRightBit)) bitset(sm.slurpos(k), kSlurChordRightBit);
        setbits(io, sm.slurpos(k), kSlurLevelField, readfield(w, kCrdLevelField));
    } else {
        setbits(io, sm.slurpos(k), kSlurLevelField, notelevelof(sm, ivx, ip));
    }
}

void spslurnote(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    if (sm.slurpending.empty()) return;
    const int level = notelevelof(sm, sm.ivx, sm.nn(sm.ivx));
    for (int k : sm.slurpending) setbits(ctx.io, sm.slurpos(k), kSlurLevelField, level);
    sm.slurpending.clear();
}

void spslurchordnote(const SecondPassContext& ctx, int level) {
    ScoreModel& sm = ctx.sm;
    const int ivx = sm.ivx;
    const int ip = sm.nn(ivx);
    if (sm.slurpending.empty()) return;
    bitclear(sm.flgbeam(ivx, ip + 1), kSlurBit);
    bitset(sm.flgbeam(ivx, ip), kSlurBit);
    for (int k : sm.slurpending) {
        setbits(ctx.io, sm.slurpos(k), kSlurLevelField, level);
        bitset(sm.slurpos(k), kSlurChordBit);
        setbits(ctx.io, sm.slurent(k), kSlurIpField, ip);
    }
    sm.slurpending.clear();
}

}  // namespace qtv
