// The second pass's note and rest symbols: the records of the options,
// the level by the octave rule, the duration by the duration rule, and the
// bar accounting.
#include "../include/runstop.h"
#include "beamsymbols.h"
#include "model.h"
#include "notesymbol.h"
#include "slursymbols.h"
#include "xtuplets.h"
#include "spsymbols.h"

namespace qtv {

namespace {

void recordaccidental(const SecondPassContext& ctx, const NoteSymbol& n, std::uint32_t& acc) {
    Io& io = ctx.io;
    if (n.acc != 0) setbits(io, acc, kAccField, n.acc);
    if (n.accdouble) bitset(acc, kAccDoubleBit);
    if (n.accvset) setbits(io, acc, kAccVShiftField, n.accvcode);
    if (n.acchset) setbits(io, acc, kAccHShiftField, n.acchcode);
    if (n.opti) bitset(acc, kAccOptIBit);
    if (n.accAo) bitset(acc, kAccAoBit);
    if (n.accA) bitset(acc, kAccAShiftBit);
    if (n.xtupD) bitset(acc, kXtupDBit);
    if (n.xtupF) bitset(acc, kXtupFBit);
}

void recordflags(const SecondPassContext& ctx, const NoteSymbol& n, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    std::uint32_t& rest = sm.flgrest(ivx, ip);
    std::uint32_t& beam = sm.flgbeam(ivx, ip);
    std::uint32_t& chd = sm.flgchd(ivx, ip);
    std::uint32_t& orn = sm.flgorn(ivx, ip);
    if (n.rest) bitset(rest, kRestBit);
    if (n.ddot) bitset(beam, kDoubleDotBit);
    if (n.dotshift) {
        int k = ++sm.ndotsh(ivx);
        sm.dotshx.grow(ivx, k);
        sm.dotshy.grow(ivx, k);
        sm.dotshx(ivx, k) = n.dotx;
        sm.dotshy(ivx, k) = n.doty;
        bitset(rest, kDotShiftBit);
    }
    recordaccidental(ctx, n, sm.flgacc(ivx, ip));
    if (n.stem != ' ') {
        bitset(beam, kStemForcedBit);
        n.stem == 'u' ? bitset(beam, kStemUpBit) : bitclear(beam, kStemUpBit);
    }
    if (n.opta) bitset(beam, kOptABit);
    if (n.opte) bitset(chd, kMainLeftBit), bitset(rest, kLeftOffBit);
    if (n.optr) bitset(chd, kMainRightBit), bitset(rest, kRightOffBit);
    if (n.optc) bitset(rest, kOptCBit), bitset(orn, kOrnOptCBit);
    if (n.stemshort) {
        bitset(sm.flgstem(ivx, ip), kStemShortBit);
        setbits(ctx.io, sm.flgstem(ivx, ip), kStemShortField, n.stemcode);
    }
    if (n.wholebar) bitset(beam, kWholeBarRestBit);
    if (n.blank) bitset(beam, kBlankRestBit);
    if (n.resto) bitset(rest, kRestOBit);
    if (n.restL) bitset(orn, kRestLBit);
}

// Level by the octave rule: an octave digit places the letter absolutely,
// otherwise it goes within three steps of the previous note.
int notelevel(const ScoreModel& sm, const NoteSymbol& n) {
    if (n.octdigit >= 0) return levelof(n.letter, n.octdigit + n.octadj, sm.itransp);
    return nearestlevel(n.letter, sm.levprev + n.levshift, sm.itransp);
}

int spduration(const SecondPassContext& ctx, const NoteSymbol& n, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    if (n.wholebar) {
        sm.idurcode = wholebardigit(sm.lenbar);
        return sm.lenbar;
    }
    if (n.mbrn > 0) return sm.lenbar;
    switch (sm.pairstate) {
        case 2: return sm.notedur(ivx, ip - 1) / 3;
        case 4: return sm.notedur(ivx, ip - 1) / 2;
        default: break;
    }
    int v = durvalue(ctx.io, sm.idurcode, sm.dotq);
    if (sm.pairstate == 1) return 3 * v / 2;
    if (n.ddot && sm.pairstate == 0) return v * 7 / 6;
    return v;
}

// While a group shift is open, a change of duration ends the group at the
// previous note and starts a new one here with the same shift.
void groupshiftstep(const SecondPassContext& ctx, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    if (!sm.grpshift || ip < 2 || sm.notedur(ivx, ip) == sm.notedur(ivx, ip - 1)) return;
    if (bittest(sm.flgrest(ivx, ip), kGrpShiftStartBit)) return;
    bitset(sm.flgrest(ivx, ip - 1), kGrpShiftEndBit);
    bitset(sm.flgrest(ivx, ip), kGrpShiftStartBit);
    int k = newusershift(sm, ivx);
    sm.ushift(ivx, k) = k > 1 ? sm.ushift(ivx, k - 1) : 0.0;
}

// Flags a note inherits from the one before: sticky stem shortening and
// repeated ornaments (with a new trill entry for a repeated trill).
void inherit(const SecondPassContext& ctx, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    if (ip < 2) return;
    if (sm.stemsticky) {
        std::uint32_t prev = sm.flgstem(ivx, ip - 1);
        bitset(sm.flgstem(ivx, ip), kStemShortBit);
        setbits(ctx.io, sm.flgstem(ivx, ip), kStemShortField, readbits(prev, kStemShortField));
    }
    if (!sm.ornrepeat) return;
    sm.flgorn(ivx, ip) |= sm.ornsticky(ivx);
    if ((bittest(sm.ornsticky(ivx), kOrnTrillBit) || bittest(sm.ornsticky(ivx), kOrnTrill2Bit)) && sm.ntrl > 0) {
        addtrill(sm, ivx, ip, sm.trilllen(sm.ntrl));
    }
}

void spnoteentry(const SecondPassContext& ctx, Cursor& c) {
    ScoreModel& sm = ctx.sm;
    const int ivx = sm.ivx;
    if (sm.nn(ivx) == 0) sm.levprev = sm.levlast(sm.iv, ivx > sm.nstaff ? 2 : 1);
    if (sm.nn(ivx) >= kMaxNotes) listfull(ctx.io, "notes in one voice");
    spbeamrepeatbefore(ctx);
    const int ip = ++sm.nn(ivx);
    const bool rest = c.ch == 'r';
    const bool barerest = rest && c.peek() == ' ';
    if (rest) sm.notelev(ivx, ip) = ivx > sm.nstaff ? 2 : 0;
    inherit(ctx, ivx, ip);
    NoteSymbol n;
    scannote(c, n, sm.ndigits, sm.stemsticky, nullptr, ivx, ip);
    if (barerest && ip > 1 && bittest(sm.flgbeam(ivx, ip - 1), kWholeBarRestBit)) n.wholebar = true;
    sm.dotq = n.dot ? 'd' : 'x';
    if (n.durdigit >= 0) sm.idurcode = n.durdigit;
    if (n.pair != 0) sm.pairstate = n.pair;
    recordflags(ctx, n, ivx, ip);
    if (sm.infbeam) bitset(sm.flgchd(ivx, ip), kInForcedBeamBit);
    if (!rest) {
        sm.notelev(ivx, ip) = notelevel(sm, n);
        sm.levprev = sm.notelev(ivx, ip);
    } else if (n.restoff) {
        sm.notelev(ivx, ip) = 100 + n.restoffset;
    }
    spslurnote(ctx);
    sm.notedur(ivx, ip) = spduration(ctx, n, ivx, ip);
    groupshiftstep(ctx, ivx, ip);
    const int dur = sm.notedur(ivx, ip);
    if (n.xtup) spxtuplet(ctx, c, ip, dur);
    if (n.mbrn > 0) {
        sm.mbrbar = sm.nbarv + 1;
        sm.mbrnbars = n.mbrn;
    }
    baraccount(sm, ivx, dur);
    spbeamrepeatafter(ctx);
}

}  // namespace

void spnote(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    if (sm.pairstate == 1 || sm.pairstate == 3) {
        ++sm.pairstate;
        sm.ndigits = 1;
    } else {
        sm.pairstate = 0;
        sm.ndigits = 0;
    }
    for (;;) {
        spnoteentry(ctx, c);
        if ((sm.pairstate != 1 && sm.pairstate != 3) || c.ch == ' ') return;
        c.next();
        ++sm.pairstate;
        sm.ndigits = 1;
    }
}

// A stand-alone "." lengthens the note before by half; either mark makes
// it the first note of a pair.
void sppairmark(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    const int ivx = sm.ivx;
    const int ip = sm.nn(ivx);
    if (ip == 0) internalstop("pair mark without a note");
    if (sm.ch == '.') {
        int old = sm.notedur(ivx, ip);
        // A forced beam opened right after the note starts where it now ends.
        const int nb = sm.nfbeam(ivx);
        if (nb > 0 && sm.fbstart(ivx, nb) == sm.ivtime(ivx)) sm.fbstart(ivx, nb) += old / 2;
        sm.notedur(ivx, ip) = 3 * old / 2;
        sm.ivtime(ivx) += 3 * old / 2 - old;
        sm.pairstate = 1;
    } else {
        sm.pairstate = 3;
    }
}


}  // namespace qtv
