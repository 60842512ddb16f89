// The second pass's bar-level symbols: meter, clef, key and transposition,
// repeats, voltas, width and horizontal shifts.
#include <algorithm>
#include <string>

#include "../source/messages.h"
#include "../source/numbers.h"
#include "barsymbols.h"
#include "model.h"
#include "notereader.h"
#include "spsymbols.h"

namespace qtv {

// A meter change is accepted only while staff 1 is being read and has no note in this block;
// otherwise the run ends. The symbol holds two number pairs, and only the first enters the bar
// length.
void spmeter(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    if (sm.nn(1) > 0 || sm.iv != 1) {
        conmsg(ctx.io, "You entered \"m\" not at beginning of block");
        abortrun();
    }
    readmeterpair(sm.line, sm.col, sm.mtrnum, sm.mtrden);
    readmeterpair(sm.line, sm.col, sm.mtrnumpr, sm.mtrdenpr);
    // The pairs are read by column, so the current character is reloaded here before other readers
    // rely on it.
    sm.ch = sm.line(sm.col);
    sm.lenbar = sm.mtrnum * durvalue(ctx.io, sm.mtrden, 'x');
    sm.lenpickup = 0;
    sm.lenbarsav = sm.lenbar;
    spmidimeter(ctx);
}

namespace {

// The note at which a clef change on staff iv is typeset: the first note, in
// the first voices from staff 1 down, that starts at the change's time.
void markclefnote(const SecondPassContext& ctx, int iv, int t) {
    ScoreModel& sm = ctx.sm;
    for (int v = 1; v < iv; ++v) {
        int start = 0;
        for (int ip = 1; ip <= sm.nn(v); ++ip) {
            // The match is exact: with t = 32 and durations 16, 16, 32 the starts are 0, 16, 32
            // and the third note is marked. If t falls inside a note, this voice has no match and
            // the next one is tried.
            if (start == t) {
                bitset(sm.flgbeam(v, ip), kClefAtTimeBit);
                return;
            }
            start += sm.notedur(v, ip);
        }
    }
    // No earlier voice has a note starting at t, so the staff's own next note takes the mark. For
    // staff 1 the loop above is empty and this is the usual case.
    bitset(sm.flgbeam(iv, nextnote(sm, iv)), kClefAtTimeBit);
}

}  // namespace

void spclef(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    c.next();
    const char cl = c.ch;
    const int iv = sm.iv;
    int k = sm.nclefch(iv);
    // Before the first note of the staff the current entry is overwritten, so two clefs in a row
    // there leave only the second; after a note a new entry is added.
    if (sm.nn(iv) > 0) k = ++sm.nclefch(iv);
    sm.clefchtime.grow(iv, k);
    sm.clefchmid.grow(iv, k);
    sm.clefchtime(iv, k) = sm.ivtime(iv);
    sm.clefchmid(iv, k) = clefmidlevel(cl);
    std::uint32_t& w = sm.flgbeam(iv, nextnote(sm, iv));
    bitset(w, kClefChangeBit);
    setbits(ctx.io, w, kClefNumberField, std::min(clefnumber(cl), 7));
    markclefnote(ctx, iv, sm.ivtime(iv));
}

void spkey(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    int p = 0, q = 0;
    readkeysymbol(c, p, q);
    if (p == 0) {
        sm.keysigold = sm.keysig;
        bitset(sm.flgchd(sm.ivx, nextnote(sm, sm.ivx)), kKeyChangeBit);
        // A plain change is shifted by the offset of an earlier transposition: with header key 0
        // and a transposing symbol with q = 2 the offset is 2, and a later q = -1 gives key 1.
        sm.keysig = q + sm.keyoffset;
        spmidikey(ctx);
        return;
    }
    sm.keysig = q;
    sm.keyoffset = sm.keysig - ctx.hdr.keysig;
    sm.itransp = p;
}

void sprepeat(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    const int ip = nextnote(sm, 1);
    for (c.next(); c.ch != ' '; c.next()) {
        switch (c.ch) {
            case 'l': bitset(sm.flgbeam(1, ip), kLeftRepeatBit); break;
            case 'r': bitset(sm.flgbeam(1, ip), kRightRepeatBit); break;
            case 'd': bitset(sm.flgbeam(1, ip), kDoubleBarBit); break;
            case 'D': bitset(sm.flgbeam(1, ip), kHeavyBarBit); break;
            case 'b': bitset(sm.flgbeam(1, ip), kBarOptBBit); break;
            case 'z': bitset(sm.flgorn(1, ip), kLineEndBarBit); break;
            default: break;
        }
        // The last character other than "l" wins: "lr" leaves "r", while "l" alone leaves the
        // earlier value.
        if (c.ch != 'l') sm.endsymnext = c.ch;
    }
}

void spvolta(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    std::uint32_t& w = sm.flgbeam(1, nextnote(sm, 1));
    bool intext = false;
    int len = 0;
    for (c.next(); c.ch != ' '; c.next()) {
        // These letters close a volta and never enter its text; the first other character opens a
        // new one. So "b2" ends a boxed volta and starts another with the text "2".
        if (c.ch == 'b' || c.ch == 'x') {
            bitset(w, kVoltaEndBit);
            if (c.ch == 'b') bitset(w, kVoltaBoxBit);
            continue;
        }
        if (!intext) {
            intext = true;
            ++sm.nvolta;
            sm.voltatext.grow(sm.nvolta);
            sm.voltatext(sm.nvolta) = Text<kVoltaTextLen>{};
            bitset(w, kVoltaStartBit);
        }
        // Characters beyond the capacity are read but dropped.
        if (len < kVoltaTextLen) sm.voltatext(sm.nvolta)(++len) = c.ch;
    }
}

void spwidth(const SecondPassContext& ctx) {
    Cursor c = spcursor(ctx);
    c.next();
    // The number is read only to move the cursor past it.
    c.number();
}

void spshift(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    ShiftSymbol x = readshiftsymbol(c);
    if (x.P) return;
    const int ivx = sm.ivx;
    const int next = nextnote(sm, ivx);
    // Without the points unit the amount counts in steps of 0.3 times the music size: 1.5 at size
    // 20 gives 9 points.
    const double pts = x.points ? x.amount : x.amount * 0.3 * ctx.hdr.musicsize;
    if (x.colon && !x.hasnumber) {
        bitset(sm.flgrest(ivx, sm.nn(ivx) > 0 ? sm.nn(ivx) : 1), kGrpShiftEndBit);
        sm.grpshift = false;
        return;
    }
    if (x.S || x.colon) {
        sm.ushift(ivx, newusershift(sm, ivx)) = pts;
        if (x.S) {
            bitset(sm.flgrest(ivx, next), kUShiftBit);
        } else {
            sm.grpshift = true;
            bitset(sm.flgrest(ivx, next), kGrpShiftStartBit);
        }
        return;
    }
    ++sm.npshift;
    sm.pshift.grow(sm.npshift);
    sm.pshifttime.grow(sm.npshift);
    sm.pshift(sm.npshift) = pts;
    const XtupletReader& xt = sm.xtupreader;
    // Inside an xtuplet the time is interpolated: start 32, duration 16, 3 notes and 1 read give
    // about 37.33. The cast keeps the fraction, and the count test prevents division by zero.
    sm.pshifttime(sm.npshift) =
        xt.on && xt.count > 0 ? xt.start + static_cast<double>(xt.dur) * xt.read / xt.count : sm.ivtime(ivx);
    bitset(sm.flgorn(ivx, next), kPendingPShiftBit);
}

}  // namespace qtv
