/*
 * Builds the macro of a note or rest drawn on its own and settles two vertical matters around it:
 * how deep the figures must drop and where a rest of a two-voice staff stands. Levels are compared
 * with the middle line in force at the note's time, so the bar's timeline has to exist first.
 * Pitches share lastoct with the other writers, and figdrop gathers the largest depth seen.
 */
#include "barnotes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "beamwriters.h"
#include "notes.h"
#include "timeline.h"

namespace qtv {

namespace {

constexpr double kTol = 0.001;

// Duration a rest is drawn with: a whole-bar rest counts as a whole note.
int restdur(const ScoreModel& sm, int ivx, int ip) {
    return bittest(sm.flgbeam(ivx, ip), kWholeBarRestBit) ? 64 : sm.notedur(ivx, ip);
}

// The other voice's note sounding at time t of the bar, 0 when none.
int soundingat(const BarContext& ctx, int ovx, double t) {
    double t0 = 0.0;
    for (int q = 1; q <= ctx.bs.nnotesbar(ovx); ++q) {
        double d = fnote(ctx, ovx, q);
        // The tolerance gives a time on a boundary to the later note: with two notes of length 16,
        // t = 16 finds the second, and so does 15.9995 after rounding.
        if (t > t0 - kTol && t < t0 + d - kTol) return q;
        t0 += d;
    }
    return 0;
}

// Position of the voice's next non-rest note in the bar, else its nearest
// earlier one; false when the voice has no note in the bar.
bool ownposition(const BarContext& ctx, int iv, int ivx, int ip, int& r) {
    for (int q = ip + 1; q <= ctx.bs.nnotesbar(ivx); ++q)
        if (!isrest(ctx.sm, ivx, q)) return r = staffpos(ctx, iv, ivx, q), true;
    for (int q = ip - 1; q >= 1; --q)
        if (!isrest(ctx.sm, ivx, q)) return r = staffpos(ctx, iv, ivx, q), true;
    return false;
}

}  // namespace

int notemid(const BarContext& ctx, int iv, int ivx, int ip) {
    if (ctx.sm.nclefch(iv) == 1) return ctx.sm.clefchmid.first(iv);  // one middle line at every time
    int k = readfield(ctx.sm.flgchd(ivx, ip), kTimeEntryField);
    double t = k >= 1 && k <= ctx.bs.ntimed ? ctx.bs.ttime(k) : 0.0;
    return ncmid(ctx.io, ctx.sm, iv, t);
}

int staffpos(const BarContext& ctx, int iv, int ivx, int ip) { return ctx.sm.notelev(ivx, ip) - notemid(ctx, iv, ivx, ip) + 4; }

std::string singlenote(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int dur, int& lastoct) {
    const ScoreModel& sm = ctx.sm;
    // A rest has no pitch code, so lastoct stays as it was.
    if (isrest(sm, ivx, ip)) return restmacro(dur, sm.notelev(ivx, ip), sm.flgbeam(ivx, ip));
    NoteInput n;
    n.dur = dur;
    n.level = sm.notelev(ivx, ip);
    int iv = staffof(ctx.io, sm, ivx);
    n.mid = midlineat(ctx, clk, iv, ivx, ip);
    n.stem = stemdiron(ctx, iv, ivx, ip, n.mid);
    n.flgbeam = sm.flgbeam(ivx, ip);
    n.flgacc = sm.flgacc(ivx, ip);
    n.flgorn = sm.flgorn(ivx, ip);
    return notemacro(lastoct, n);
}

void writesinglenote(const BarContext& ctx, int ivx, int ip) {
    TimelineClock clk(ctx);
    ctx.bs.notestr = singlenote(ctx, clk, ivx, ip, ctx.sm.notedur(ivx, ip), ctx.bs.lastoct);
    notefiguredepth(ctx, clk, ivx, ip);
}

void notefiguredepth(const BarContext& ctx, const BarClock& clk, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    if (ivx != 1 || !ctx.ws.lay.figures || !sm.figflag(ip) || isrest(sm, ivx, ip)) return;
    double lowest = sm.notelev(ivx, ip);
    if (sm.notedur(ivx, ip) < 64 && stemdir(ctx, clk, ivx, ip) == 'l') {
        double stem = kFullStem;
        std::uint32_t st = sm.flgstem(ivx, ip);
        // A field of 2 shortens the stem by 0.5 x 3 = 1.5 levels.
        if (bittest(st, kStemShortBit)) stem -= 0.5 * (readfield(st, kStemShortField) + 1);
        lowest -= stem;
    }
    int mid = midat(ctx, clk, ivx, ip);
    // Here mid - 4 is the bottom line: a lowest point on it asks for a drop of 5, one 2 levels
    // below it for 7. The maximum keeps an earlier, deeper note in force.
    ctx.ws.figdrop = std::max(ctx.ws.figdrop, static_cast<int>(nint(mid - 4 - lowest + 5.01)));
}

void autoresthgt(const BarContext& ctx, int iv, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    // The caller must pass a rest, since that is not tested here. Level codes of 51 and more keep
    // their place, which also stops a rest already moved to position -49 or higher from being
    // moved again.
    if (!ctx.bs.autorest || sm.nvmx(iv) != 2 || bittest(sm.flgbeam(ivx, ip), kBlankRestBit) ||
        sm.notelev(ivx, ip) >= 51 || ctx.bm.xtupflag(ivx))
        return;
    int r = 0;
    if (!ownposition(ctx, iv, ivx, ip, r)) return;
    bool upper = ivx > sm.nstaff;
    int dir = upper ? 1 : -1;
    int ovx = upper ? sm.ivmx(iv, 1) : sm.ivmx(iv, 2);
    int k = readfield(sm.flgchd(ivx, ip), kTimeEntryField);
    double t = k >= 1 && k <= ctx.bs.ntimed ? ctx.bs.ttime(k) : 0.0;
    int q = soundingat(ctx, ovx, t);
    // With no note of the other voice sounding, its position is taken as 50 on the far side, below
    // for an upper voice and above for a lower one, so that it is out of the way.
    int o = -50 * dir;
    if (q > 0 && !isrest(sm, ovx, q)) {
        o = staffpos(ctx, iv, ovx, q);
    } else if (q > 0 && std::fabs(fnote(ctx, ovx, q) - fnote(ctx, ivx, ip)) < kTol) {
        return;  // rests of one length sound together: both keep their places
    }
    // The last argument grows with the rest's length: 16 gives 4 + 1 = 5, a whole-bar rest counted
    // as 64 gives 7.
    int pos = autorestpos(upper, r, o, log2int(restdur(sm, ivx, ip)) + 1);
    sm.notelev(ivx, ip) = pos + 100;
}

}  // namespace qtv
