#include "timeline.h"

#include <cmath>
#include <utility>

#include "../language/model.h"
#include "../source/messages.h"
#include "../spacing/spacingrules.h"
#include "beamwriters.h"
#include "barmidi.h"

namespace qtv {

namespace {

constexpr double kTol = 0.001;
constexpr double kNever = 1000.0;

// Kept out of line, so that the lookups of the timeline build no message
// text on their way.
[[noreturn]] [[gnu::noinline, gnu::cold]] void notimeentry(int ivx, int ip) {
    internalstop("note " + std::to_string(ip) + " of voice " + std::to_string(ivx) + " is not in the bar's timeline");
}

}  // namespace

int TimelineClock::nnotes(int ivx) const { return ctx_.bs.nnotesbar(ivx); }

int TimelineClock::entry(int ivx, int ip) const {
    int k = readfield(std::as_const(ctx_.sm).flgchd(ivx, ip), kTimeEntryField);
    if (k < 1 || k > ctx_.bs.ntimed) notimeentry(ivx, ip);
    return k;
}

double TimelineClock::start(int ivx, int ip) const { return ctx_.bs.ttime(entry(ivx, ip)); }
double TimelineClock::sound(int ivx, int ip) const { return ctx_.bs.tdur(entry(ivx, ip)); }
double TimelineClock::xpos(int ivx, int ip) const { return ctx_.bs.xpos(ip, ivx); }

double TimelineClock::colwidth(int ivx, int ip) const {
    const BarState& bs = ctx_.bs;
    int k = entry(ivx, ip);
    for (int ib = 1; ib <= bs.nsect; ++ib)
        if (k >= bs.secfirst(ib) && k <= bs.seclast(ib)) return bs.secwidth(ib);
    internalstop("note " + std::to_string(ip) + " of voice " + std::to_string(ivx) + " is in no spacing section");
}

double fnote(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    double f = xtupletshare(
        ip, kNoteSlots, [&](int i) { return sm.notedur(ivx, i); }, [&](int i) { return sm.flgacc(ivx, i); });
    if (f < 0.0) fnotestop(ctx.io);
    return f;
}

double columnwidth(const BarSetup& setup, double step, double ratio) {
    // The system's flattened square-root spacing, taken at the shortest
    // sounding duration and scaled back to the column step.
    return flatspace(step / ratio, setup.flatexp, setup.flatscale) * ratio;
}

namespace {

// A voice's place in the merge. The table of cursors starts zeroed (the
// state of a voice before its first note), and the cursor of a voice with
// notes in the bar is set up as its first note is listed.
struct VoiceCursor {
    int next;       // index of the voice's next note
    int nnotes;     // the voice's notes in the bar
    int prevdur;    // duration of the note listed last
    int autofb;     // automatic forced beam made for the open xtuplet
    bool xtupopen;
    double time;    // the next note's start time
    double xtupat;  // the open xtuplet's start, block time
};

[[noreturn]] [[gnu::noinline, gnu::cold]] void toomanynotes(Io& io) {
    conmsg(io, "More than " + std::to_string(kMaxTimed) + " notes in one bar, counting all voices");
    abortrun();
}

// True when block time t lies inside one of the voice's forced beams.
bool inforcedbeam(const ScoreModel& sm, int ivx, double t) {
    for (int i = 1; i <= sm.nfbeam(ivx); ++i)
        if (t > sm.fbstart(ivx, i) - kTol && t < sm.fbend(ivx, i) - kTol) return true;
    return false;
}

// Inserts a forced beam of automatic direction starting at block time t,
// keeping the voice's list sorted by start; returns its index.
int insertautobeam(const BarContext& ctx, int ivx, double t) {
    ScoreModel& sm = ctx.sm;
    int at = sm.nfbeam(ivx) + 1;
    growforcedbeams(sm, ivx, at);
    while (at > 1 && sm.fbstart(ivx, at - 1) > t) {
        sm.fbstart(ivx, at) = sm.fbstart(ivx, at - 1);
        sm.fbend(ivx, at) = sm.fbend(ivx, at - 1);
        sm.fbkind(ivx, at) = sm.fbkind(ivx, at - 1);
        --at;
    }
    sm.fbstart(ivx, at) = t;
    sm.fbend(ivx, at) = t;
    sm.fbkind(ivx, at) = 'x';
    ++sm.nfbeam(ivx);
    return at;
}

// Opens or closes the voice's xtuplet at the note just listed, of
// duration d (0 inside an xtuplet).
void trackxtuplet(const BarContext& ctx, VoiceCursor& vc, int ivx, int d, double t) {
    ScoreModel& sm = ctx.sm;
    BarState& bs = ctx.bs;
    if (d == 0 && !vc.xtupopen) {
        vc.xtupopen = true;
        vc.xtupat = bs.barstart + t;
        vc.autofb = 0;
        if (bs.nxtup < kMaxTimed) bs.xtupstart(++bs.nxtup) = t;
        if (!inforcedbeam(sm, ivx, vc.xtupat)) vc.autofb = insertautobeam(ctx, ivx, vc.xtupat);
    } else if (d != 0 && vc.xtupopen) {
        vc.xtupopen = false;
        if (vc.autofb > 0) sm.fbend(ivx, vc.autofb) = vc.xtupat + d;
    }
}

// A continued forced beam forces a section break at its column: the
// column's first entry is marked.
void markcontinuedbeam(const BarContext& ctx, int k) {
    BarState& bs = ctx.bs;
    int first = k;
    while (first > 1 && std::fabs(bs.ttime(first - 1) - bs.ttime(k)) < kTol) --first;
    bitset(ctx.sm.flgrest(bs.tvoice(first), bs.tnote(first)), kContinuedBeamBit);
}

// Lists note ip of voice ivx at time t as the next entry and returns its
// sounding duration. The entry before learns its column step, and the
// note learns its entry; only a note in or after an xtuplet has more to do.
// It runs once for every note, and is inlined into the merge.
[[gnu::always_inline]] inline double listnote(const BarContext& ctx, VoiceCursor& vc, int ivx, int ip, double t) {
    BarState& bs = ctx.bs;
    ScoreModel& sm = ctx.sm;
    if (bs.ntimed >= kMaxTimed) toomanynotes(ctx.io);
    int k = ++bs.ntimed;
    int d = std::as_const(sm).notedur(ivx, ip);
    // A note with a duration of its own after one that has its own too
    // sounds for that duration; only an xtuplet's notes share theirs.
    double f = d > 0 && (ip == 1 || vc.prevdur != 0) ? d : fnote(ctx, ivx, ip);
    vc.prevdur = d;
    bs.tvoice(k) = ivx;
    bs.tnote(k) = ip;
    bs.ttime(k) = t;
    bs.tdur(k) = f;
    if (k > 1) bs.dtcol(k - 1) = t - bs.ttime(k - 1);
    std::uint32_t w = std::as_const(sm).flgrest(ivx, ip);
    if (bittest(w, kFbStartJBit) || bittest(w, kFbAfterJBit)) markcontinuedbeam(ctx, k);
    setbits(ctx.io, sm.flgchd(ivx, ip), kTimeEntryField, k);
    if (d == 0 || vc.xtupopen) trackxtuplet(ctx, vc, ivx, d, t);
    return f;
}

}  // namespace

void buildtimelist(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    ScoreModel& sm = ctx.sm;
    const BarSetup& su = bs.setup;
    bs.ntimed = 0;
    bs.nxtup = 0;
    bs.barstart = static_cast<double>(su.lenregular) * su.ibar + su.lenpickup -
                  (su.lenpickup > 0 ? su.lenregular : 0) - su.lenbar;
    // The voices with notes in the bar, in staff order, each with its
    // cursor: the merge below looks only at these.
    Table<int, kBarVoices> voiceof;
    Table<VoiceCursor, kBarVoices> cur;
    int nactive = 0;
    eachvoice(sm, [&](int, int ivx) {
        int before = bs.setup.ibar > 1 ? sm.ipbarend(ivx, bs.setup.ibar - 1) : 0;
        bs.nnotesbar(ivx) = sm.ipbarend(ivx, bs.setup.ibar) - before;
        bs.nlisted(ivx) = 0;
        if (bs.nnotesbar(ivx) < 1) return;
        VoiceCursor& vc = cur(++nactive);
        voiceof(nactive) = ivx;
        vc.nnotes = bs.nnotesbar(ivx);
        double d = listnote(ctx, vc, ivx, 1, 0.0);
        bool fills = std::fabs(d - su.lenbar) < kTol || vc.nnotes == 1;
        vc.next = 2;
        vc.time = fills ? kNever : d;
    });
    // The next note is the earliest of the voices' next notes; of notes
    // that start together, the voice that comes first in staff order.
    for (;;) {
        int best = 0;
        double besttime = kNever;
        for (int j = 1; j <= nactive; ++j) {
            double t = cur(j).time;
            if (t < besttime - kTol) {
                best = j;
                besttime = t;
            }
        }
        if (best == 0) break;
        VoiceCursor& vc = cur(best);
        int ivx = voiceof(best);
        int ip = vc.next;
        double d = listnote(ctx, vc, ivx, ip, besttime);
        ++vc.next;
        vc.time = ip >= vc.nnotes ? kNever : vc.time + d;
    }
    for (int j = 1; j <= nactive; ++j) bs.nlisted(voiceof(j)) = cur(j).next - 1;
    // The last column's step is its note's own length.
    if (bs.ntimed > 0) bs.dtcol(bs.ntimed) = bs.tdur(bs.ntimed);
}

namespace {

// Whether entry j's note forces a new section to start at its column.
bool forcesbreak(const BarContext& ctx, int j, bool& clef) {
    const ScoreModel& sm = ctx.sm;
    int ivx = ctx.bs.tvoice(j), ip = ctx.bs.tnote(j);
    std::uint32_t fb = sm.flgbeam(ivx, ip);
    clef = bittest(fb, kClefAtTimeBit);
    if (clef || bittest(sm.flgrest(ivx, ip), kContinuedBeamBit)) return true;
    if (ivx != 1) return false;
    constexpr std::uint32_t barmarks =
        bitmask(kLeftRepeatBit) | bitmask(kRightRepeatBit) | bitmask(kDoubleBarBit) | bitmask(kHeavyBarBit);
    return (fb & barmarks) != 0 || bittest(sm.flgorn(ivx, ip), kOrnSegnoBit) ||
           bittest(sm.flgchd(ivx, ip), kKeyChangeBit);
}

// Checks the entries of the column first..last for a forced break. A clef
// change found inside the column is moved to the column's first note, so
// that the clef starts the new section.
bool columnbreaks(const BarContext& ctx, int first, int last) {
    bool brk = false;
    for (int j = first; j <= last; ++j) {
        bool clef = false;
        if (!forcesbreak(ctx, j, clef)) continue;
        brk = true;
        if (clef && j != first) {
            bitclear(ctx.sm.flgbeam(ctx.bs.tvoice(j), ctx.bs.tnote(j)), kClefAtTimeBit);
            bitset(ctx.sm.flgbeam(ctx.bs.tvoice(first), ctx.bs.tnote(first)), kClefAtTimeBit);
        }
    }
    return brk;
}

}  // namespace

void cutsections(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    bs.nsect = 0;
    int first = 1;
    int sounding = 1;  // entries before it have ended
    while (first <= bs.ntimed) {
        // The column: entries that start together end where dtcol > 0.
        int last = first;
        while (last < bs.ntimed && bs.dtcol(last) < kTol) ++last;
        double step = bs.dtcol(last);
        sounding = stillsounding(bs.ttime, bs.tdur, bs.ntimed, sounding, bs.ttime(first));
        double ratio = step >= kTol ? notefactor(bs.ttime, bs.tdur, bs.ntimed, first, step, sounding) : 1.0;
        bool brk = first > 1 && columnbreaks(ctx, first, last);
        bool joins = bs.nsect > 0 && !brk && std::fabs(step - bs.secstep(bs.nsect)) < kTol &&
                     std::fabs(ratio - bs.secratio(bs.nsect)) < kTol;
        if (joins) {
            bs.seclast(bs.nsect) = last;
        } else {
            ++bs.nsect;
            bs.secfirst(bs.nsect) = first;
            bs.seclast(bs.nsect) = last;
            bs.secstart(bs.nsect) = bs.ttime(first);
            bs.secstep(bs.nsect) = step;
            bs.secratio(bs.nsect) = ratio;
        }
        first = last + 1;
    }
}

void placecolumns(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    double x = 0.0;
    double w = 0.0;
    int i = 1;
    for (int k = 1; k <= bs.ntimed; ++k) {
        if (k == bs.secfirst(i))
            w = bs.secwidth(i) = columnwidth(bs.setup, bs.secstep(i), bs.secratio(i));
        else if (bs.dtcol(k - 1) > kTol)
            x += w;
        bs.xpos(bs.tnote(k), bs.tvoice(k)) = x;
        if (k == bs.seclast(i)) {
            x += w;
            ++i;
        }
    }
}

void bartimeline(const BarContext& ctx) {
    if (ctx.bs.setup.midion) midibarstartcall(ctx);
    ctx.bs.wholerest.fill(false);
    buildtimelist(ctx);
    cutsections(ctx);
    placecolumns(ctx);
    eachvoice(ctx.sm, [&](int, int ivx) { groupbeams(ctx, ivx); });
}

}  // namespace qtv
