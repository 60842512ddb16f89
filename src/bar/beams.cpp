#include "beams.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>

#include "../language/model.h"
#include "../source/messages.h"
#include "notes.h"

namespace qtv {

namespace {

// One run of consecutive slots of a beat pattern; a starred pattern joins
// only eighths (or a quarter's worth of shorter notes).
struct Pattern {
    int a;
    int b;
    bool star;

    // The pattern's slots as bits, slot 0 the lowest.
    constexpr std::uint64_t slots() const { return (~0ULL >> (63 - (b - a))) << a; }
};

constexpr Pattern kPatterns16[] = {
    {0, 15, true}, {0, 11, true}, {4, 15, true}, {0, 7, false},  {8, 15, false},  {0, 5, false},
    {2, 7, false}, {8, 13, false}, {10, 15, false}, {0, 3, false},  {4, 7, false},  {8, 11, false},
    {12, 15, false}, {0, 2, false}, {1, 3, false},  {4, 6, false},  {5, 7, false},  {8, 10, false},
    {9, 11, false}, {12, 14, false}, {13, 15, false}, {0, 1, false}, {2, 3, false}, {4, 5, false},
    {6, 7, false}, {8, 9, false},  {10, 11, false}, {12, 13, false}, {14, 15, false}};

constexpr Pattern kPatterns24[] = {
    {0, 23, true},   {0, 15, true},   {8, 23, true},   {0, 11, true},   {4, 15, true},
    {8, 19, true},   {12, 23, true},  {0, 7, false},   {8, 15, false},  {16, 23, false},
    {0, 5, false},   {2, 7, false},   {8, 13, false},  {10, 15, false}, {16, 21, false},
    {18, 23, false}, {0, 3, false},   {2, 5, false},   {4, 7, false},   {8, 11, false},
    {10, 13, false}, {12, 15, false}, {16, 19, false}, {18, 21, false}, {20, 23, false},
    {0, 2, false},   {1, 3, false},   {4, 6, false},   {5, 7, false},   {8, 10, false},
    {9, 11, false},  {12, 14, false}, {13, 15, false}, {16, 18, false}, {17, 19, false},
    {20, 22, false}, {21, 23, false}, {0, 1, false},   {2, 3, false},   {4, 5, false},
    {6, 7, false},   {8, 9, false},   {10, 11, false}, {12, 13, false}, {14, 15, false},
    {16, 17, false}, {18, 19, false}, {20, 21, false}, {22, 23, false}};

constexpr Pattern kPatterns12[] = {{0, 11, false}, {0, 7, false}, {4, 11, false}, {0, 3, false},
                                   {4, 7, false},  {8, 11, false}, {0, 1, false}, {2, 3, false},
                                   {4, 5, false},  {6, 7, false},  {8, 9, false}, {10, 11, false}};

struct PatternTable {
    const Pattern* p;
    int n;
};

PatternTable patternsfor(int beamslots) {
    if (beamslots == 24) return {kPatterns24, static_cast<int>(std::size(kPatterns24))};
    if (beamslots == 12) return {kPatterns12, static_cast<int>(std::size(kPatterns12))};
    return {kPatterns16, static_cast<int>(std::size(kPatterns16))};
}

constexpr int kSlots = 48;        // slots 0..47 of one group
constexpr int kGroupEntries = 48;  // entries one group may hold

template <std::size_t N>
constexpr bool withinslots(const Pattern (&table)[N]) {
    for (const Pattern& p : table)
        if (p.a < 0 || p.b < p.a || p.b > kSlots - 1) return false;
    return true;
}
static_assert(withinslots(kPatterns16) && withinslots(kPatterns24) && withinslots(kPatterns12),
              "every beat pattern lies within a group's slots");

// Mean level of the non-rest notes against the middle line at the first note.
char autodir(const BarContext& ctx, const BarClock& clk, int ivx, int first, int nlev, double sumlev) {
    if (nlev == 0) return 'l';
    int mid = midlineat(ctx, clk, staffof(ctx.io, ctx.sm, ivx), ivx, first);
    return stemdirlev(sumlev / nlev, mid, ctx.sm.midlinedown);
}

char flipped(char dir) { return dir == 'u' ? 'l' : 'u'; }

// Multiplicity shared by the notes of an xtuplet of n notes (nd doubled)
// lasting d time units.
int xtupmult(int n, int nd, int d) {
    return static_cast<int>(0.952 * std::log2(n + nd) - std::log2(d / 2.0) + 13.429) - 10;
}

// Beam fields of the notes of the xtuplet ipx..ip that lasts d units.
void xtupfields(const BarContext& ctx, int ivx, int ipx, int ip, int d) {
    ScoreModel& sm = ctx.sm;
    int nd = 0;
    for (int k = ipx; k <= ip; ++k)
        if (bittest(sm.flgacc(ivx, k), kXtupDBit)) ++nd;
    int m = xtupmult(ip - ipx + 1, nd, d);
    for (int k = ipx; k <= ip; ++k) {
        int field = m + 8;
        if (bittest(sm.flgacc(ivx, k), kXtupDBit)) --field;
        if (bittest(sm.flgacc(ivx, k), kXtupFBit) ||
            (k > 1 && bittest(sm.flgacc(ivx, k - 1), kXtupFBit)))
            ++field;
        setbits(ctx.io, sm.flgstem(ivx, k), kBeamField, field);
    }
}

// The largest power of two in a duration d > 0, as log2int gives it; below
// 8192 the two agree, and it is counted in integers.
int durlog2(int d) {
    if (d >= 8192) return log2int(d);
    return std::bit_width(static_cast<unsigned>(d)) - 1;
}

// Sets the beam fields of notes first..last: as forced by "[m", by
// duration, or shared within an xtuplet. A note with a forced number of
// beams takes no part in an xtuplet's count.
void setbeamfields(const BarContext& ctx, int ivx, int first, int last) {
    ScoreModel& sm = ctx.sm;
    int ipx = 0;  // note that opened the xtuplet being walked, 0 outside
    for (int ip = first; ip <= last; ++ip) {
        std::uint32_t fb = sm.flgbeam(ivx, ip);
        int d = sm.notedur(ivx, ip);
        if (bittest(fb, kFbMultBit)) {
            setbits(ctx.io, sm.flgstem(ivx, ip), kBeamField, readbits(fb, kFbMultField) + 8);
        } else if (ipx == 0 && d > 0) {
            setbits(ctx.io, sm.flgstem(ivx, ip), kBeamField, 12 - durlog2(d));
        } else if (ipx == 0) {
            ipx = ip;
        } else if (d > 0) {
            xtupfields(ctx, ivx, ipx, ip, d);
            ipx = 0;
        }
    }
}

// Puts beam ib into its place among the voice's beams by first note and
// returns that place.
int insertbeam(BeamState& bm, int ivx, int ib, int first, int last) {
    int j = ib;
    while (j > 1 && bm.beamfirst(ivx, j - 1) >= first) {
        bm.beamfirst(ivx, j) = bm.beamfirst(ivx, j - 1);
        bm.beamlast(ivx, j) = bm.beamlast(ivx, j - 1);
        bm.beamdir(ivx, j) = bm.beamdir(ivx, j - 1);
        --j;
    }
    bm.beamfirst(ivx, j) = first;
    bm.beamlast(ivx, j) = last;
    return j;
}

// Raises the voice's beam count.
int newbeam(const BarContext& ctx, int ivx) { return ++ctx.bm.nbeams(ivx); }

// The note of the voice that starts at bar time s, from note from on; 0 if none.
int notestartingat(const BarClock& clk, int ivx, int from, double s) {
    for (int ip = from; ip <= clk.nnotes(ivx); ++ip)
        if (std::fabs(clk.start(ivx, ip) - s) < 0.001) return ip;
    return 0;
}

int noteendingat(const BarClock& clk, int ivx, int from, double e) {
    for (int ip = from; ip <= clk.nnotes(ivx); ++ip)
        if (std::fabs(clk.start(ivx, ip) + clk.sound(ivx, ip) - e) < 0.001) return ip;
    return 0;
}

// A forced beam that starts on a rest hands its height and slope numbers to
// every note of the beam.
void copyforcednumbers(ScoreModel& sm, int ivx, int first, int last) {
    constexpr std::uint32_t chdmask = fieldmask(kFbHeightField) | fieldmask(kFbSlopeField);
    constexpr std::uint32_t beammask = fieldmask(kFbThirdField);
    for (int ip = first + 1; ip <= last; ++ip) {
        sm.flgchd(ivx, ip) = (sm.flgchd(ivx, ip) & ~chdmask) | (sm.flgchd(ivx, first) & chdmask);
        sm.flgbeam(ivx, ip) = (sm.flgbeam(ivx, ip) & ~beammask) | (sm.flgbeam(ivx, first) & beammask);
    }
}

// Drops the voice's first nused forced beams; the later ones move down.
void dropforcedbeams(ScoreModel& sm, int ivx, int nused) {
    int n = sm.nfbeam(ivx);
    for (int k = nused + 1; k <= n; ++k) {
        sm.fbstart(ivx, k - nused) = sm.fbstart(ivx, k);
        sm.fbend(ivx, k - nused) = sm.fbend(ivx, k);
        sm.fbkind(ivx, k - nused) = sm.fbkind(ivx, k);
    }
    sm.nfbeam(ivx) = n - nused;
}

// One group's worth of automatic-beam marks: which slots are covered by
// beamable notes (a set of slot bits, so that a pattern is matched at once),
// and which slots start and end a note (its index, 0 none).
struct SlotMarks {
    std::bitset<kSlots> covered;
    Range<int, 0, kSlots - 1> startip;
    Range<int, 0, kSlots - 1> endip;

    // The slots a..b; none when b < a.
    static std::bitset<kSlots> span(int a, int b) {
        if (b < a) return {};
        if (a < 0) tableindexstop(a, 0, kSlots - 1);
        if (b > kSlots - 1) tableindexstop(b, 0, kSlots - 1);
        return std::bitset<kSlots>((~0ULL >> (63 - (b - a))) << a);
    }
    void cover(int a, int b) { covered |= span(a, b); }
    bool coveredall(const Pattern& p) const {
        std::bitset<kSlots> m(p.slots());
        return (covered & m) == m;
    }
    bool any() const { return covered.any(); }
    // Slots a..b are no longer covered. Their note marks stay as they are:
    // a pattern reads the marks only of slots that are all covered, and a
    // cleared slot is never covered again within the group.
    void clear(int a, int b) { covered &= ~span(a, b); }
};

bool beamablenote(const ScoreModel& sm, int ivx, int ip) {
    return !isrest(sm, ivx, ip) && !bittest(sm.flgbeam(ivx, ip), kOptABit);
}

inline void addentry(BeamEntryList& el, const ScoreModel& sm, int ivx, int ip, int t, int u) {
    ++el.n;
    el.u(el.n) = u;
    el.t(el.n) = t;
    el.ip(el.n) = ip;
    el.beamable(el.n) = u < 16 && beamablenote(sm, ivx, ip);
}

void buildentries(const ScoreModel& sm, const BarClock& clk, int ivx, BeamEntryList& el) {
    el.n = 0;
    int t = 0;
    int pending64 = 0;  // a 64th at an even time waiting for its partner
    int nnotes = clk.nnotes(ivx);
    for (int ip = 1; ip <= nnotes; ++ip) {
        el.notestart(ip) = t;
        int d = sm.notedur(ivx, ip);
        if (d == 0) continue;
        if (d == 1 && pending64 == 0 && t % 2 == 0) {
            pending64 = ip;
        } else if (d == 1 && t % 2 != 0 && pending64 == 0 && el.n > 0) {
            el.u(el.n) += 1;
        } else if (pending64 != 0) {
            addentry(el, sm, ivx, pending64, t - 1, d + 1);
            pending64 = 0;
        } else {
            addentry(el, sm, ivx, ip, t, d);
        }
        t += d;
    }
    if (pending64 != 0) addentry(el, sm, ivx, pending64, t - 1, 1);
}

// Marks the slots of the group G0..G1 covered by beamable entries from entry
// k on; returns the first entry left for the next group, or -1 when the
// marks would leave the group's slot tables.
int markgroup(const BeamEntryList& el, int k, int g0, int g1, SlotMarks& marks) {
    int taken = 0;
    for (; k <= el.n; ++k) {
        int t = el.t(k);
        int u = el.u(k);
        if (t + u - 2 >= g1) break;
        if (++taken > kGroupEntries) return -1;
        bool prev = k > 1 && el.beamable(k - 1);
        bool next = k < el.n && el.beamable(k + 1);
        if (!el.beamable(k) || !(prev || next)) continue;
        int a = (t - g0) / 2;
        int b = (t + u - 2 - g0) / 2;
        if (a < 0 || b > kSlots - 1) return -1;
        marks.startip(a) = el.ip(k);
        marks.endip(b) = el.ip(k);
        marks.cover(a, b);
    }
    return k;
}

void clearforcedslots(const BeamState& bm, int g, int beamslots, SlotMarks& marks) {
    int off = (g - 1) * beamslots;
    for (int k = 1; k <= bm.nfbused; ++k) {
        int a = std::max(bm.fbusedstart(k) / 2 - off, 0);
        int b = std::min(bm.fbusedend(k) / 2 - 1 - off, beamslots - 1);
        if (a <= b) marks.clear(a, b);
    }
}

// The eighths-only rule of a starred pattern over notes first..last. Returns
// the last note of the beam, or 0 when the pattern is rejected; cut is set
// when the beam is cut back to the pattern's first quarter.
int starredlast(const BarContext& ctx, int ivx, int first, int last, int span, bool& cut) {
    const ScoreModel& sm = ctx.sm;
    cut = false;
    bool alleighths = true;
    for (int ip = first; ip <= last; ++ip)
        if (sm.notedur(ivx, ip) != 8) alleighths = false;
    if (alleighths) return last;
    if (span != 16) return 0;
    int sum = 0;
    for (int ip = first; ip <= last; ++ip) {
        sum += sm.notedur(ivx, ip);
        if (sum == 16) {
            cut = true;
            return ip;
        }
        if (sum > 16) return 0;
    }
    conmsg(ctx.io, "Problem in findbeam, please call Dr. Rix");
    return 0;
}

// Tries the meter's patterns on one group's marks, recording each beam found.
void matchgroup(const BarContext& ctx, const BarClock& clk, int ivx, const BeamEntryList& el, int beamslots,
                SlotMarks& marks) {
    PatternTable pt = patternsfor(beamslots);
    for (int i = 0; i < pt.n; ++i) {
        const Pattern& p = pt.p[i];
        if (!marks.coveredall(p)) continue;
        int first = marks.startip(p.a);
        int last = marks.endip(p.b);
        if (first == 0 || last == 0 || first == last) continue;
        int b = p.b;
        if (p.star) {
            bool cut = false;
            last = starredlast(ctx, ivx, first, last, p.b - p.a + 1, cut);
            if (last == 0) continue;
            if (cut) b = p.a + 7;
        }
        if ((el.notestart(last) + ctx.sm.notedur(ivx, last)) % 2 != 0 && last < clk.nnotes(ivx))
            ++last;
        int ib = newbeam(ctx, ivx);
        beamplan(ctx, clk, ivx, ib, first, last, 0);
        marks.clear(p.a, b);
        if (!marks.any()) return;
    }
}

}  // namespace

int beamslotsofcode(int groupcode) {
    if (groupcode == 2) return 24;
    if (groupcode == 3) return 12;
    return 16;
}

char stemdirlev(double level, int mid, bool midlinedown) {
    double d = level - mid;
    if (d < -0.001) return 'u';
    if (d > 0.001) return 'l';
    return (mid == 23 && midlinedown) ? 'u' : 'l';
}

int clefchangemidat(const BarContext& ctx, const BarClock& clk, int iv, int ivx, int ip) {
    return ncmid(ctx.io, ctx.sm, iv, clk.start(ivx, ip));
}

namespace {

// The stem a note has whatever its pitch: forced by the note, or the
// voice's side of a two-voice staff; 0 when the pitch decides.
char fixedstem(const ScoreModel& sm, int iv, int ivx, int ip) {
    std::uint32_t fb = sm.flgbeam(ivx, ip);
    if (bittest(fb, kStemForcedBit)) return bittest(fb, kStemUpBit) ? 'u' : 'l';
    if (sm.nvmx(iv) == 2) return ivx > sm.nstaff ? 'u' : 'l';
    return 0;
}

}  // namespace

char stemdiron(const BarContext& ctx, int iv, int ivx, int ip, int mid) {
    char fixed = fixedstem(ctx.sm, iv, ivx, ip);
    return fixed != 0 ? fixed : stemdirlev(ctx.sm.notelev(ivx, ip), mid, ctx.sm.midlinedown);
}

char stemdir(const BarContext& ctx, const BarClock& clk, int ivx, int ip) {
    int iv = staffof(ctx.io, ctx.sm, ivx);
    char fixed = fixedstem(ctx.sm, iv, ivx, ip);
    if (fixed != 0) return fixed;
    return stemdirlev(ctx.sm.notelev(ivx, ip), midlineat(ctx, clk, iv, ivx, ip), ctx.sm.midlinedown);
}

void beamplan(const BarContext& ctx, const BarClock& clk, int ivx, int ib, int first, int last, int ifb) {
    ScoreModel& sm = ctx.sm;
    int j = insertbeam(ctx.bm, ivx, ib, first, last);
    setbeamfields(ctx, ivx, first, last);
    int nlev = 0;
    double sumlev = 0.0;
    for (int ip = first; ip <= last; ++ip) {
        if (isrest(sm, ivx, ip)) continue;
        ++nlev;
        sumlev += sm.notelev(ivx, ip);
    }
    char dir;
    char kind = ifb > 0 ? sm.fbkind(ivx, ifb) : 'x';
    int iv = staffof(ctx.io, sm, ivx);
    if (kind == 'f')
        dir = flipped(autodir(ctx, clk, ivx, first, nlev, sumlev));
    else if (kind != 'x')
        dir = kind;
    else if (sm.nvmx(iv) == 2)
        dir = ivx > sm.nstaff ? 'u' : 'l';
    else
        dir = autodir(ctx, clk, ivx, first, nlev, sumlev);
    ctx.bm.beamdir(ivx, j) = dir;
}

void forcedbeams(const BarContext& ctx, const BarClock& clk, int ivx, double barstart) {
    ScoreModel& sm = ctx.sm;
    BeamState& bm = ctx.bm;
    double barend = barstart + ctx.bs.setup.lenbar;
    int nused = 0;
    while (nused < sm.nfbeam(ivx) && sm.fbstart(ivx, nused + 1) < barend - 0.001) {
        int ifb = ++nused;
        int s = static_cast<int>(sm.fbstart(ivx, ifb) - barstart + 0.001);
        int e = static_cast<int>(sm.fbend(ivx, ifb) - barstart + 0.001);
        // The beam's slots stay out of the automatic beams even when it is
        // not drawn.
        ++bm.nfbused;
        bm.fbusedstart.grow(bm.nfbused);
        bm.fbusedend.grow(bm.nfbused);
        bm.fbusedstart(bm.nfbused) = s;
        bm.fbusedend(bm.nfbused) = e;
        int first = notestartingat(clk, ivx, 1, s);
        int last = first > 0 ? noteendingat(clk, ivx, first, e) : 0;
        if (first == 0 || last == 0) {
            conraw(ctx.io, "");
            logmsg(ctx.io, "Timing problem w/ forced beams");
            continue;
        }
        // A repeated beam that falls on one quarter or longer note alone has
        // nothing to draw.
        if (first == last && sm.notedur(ivx, first) >= 16) continue;
        beamplan(ctx, clk, ivx, newbeam(ctx, ivx), first, last, ifb);
        if (isrest(sm, ivx, first)) copyforcednumbers(sm, ivx, first, last);
    }
    dropforcedbeams(sm, ivx, nused);
}

void findbeam(const BarContext& ctx, const BarClock& clk, int ivx, int beamgroups, int beamslots) {
    BeamEntryList& el = ctx.bm.entries;
    buildentries(ctx.sm, clk, ivx, el);
    // Only a beamable entry next to another one marks any slot.
    bool pair = false;
    for (int k = 1; k < el.n && !pair; ++k) pair = el.beamable(k) && el.beamable(k + 1);
    if (!pair) return;
    int len = ctx.bs.setup.lenbar / beamgroups;
    int k = 1;
    for (int g = 1; g <= beamgroups; ++g) {
        SlotMarks marks;
        k = markgroup(el, k, (g - 1) * len, g * len, marks);
        if (k < 0) return;
        if (!marks.any()) continue;
        clearforcedslots(ctx.bm, g, beamslots, marks);
        matchgroup(ctx, clk, ivx, el, beamslots, marks);
    }
}

void beamvoice(const BarContext& ctx, const BarClock& clk, int ivx, double barstart, int beamgroups,
               int groupcode) {
    int beamslots = beamslotsofcode(groupcode);
    ctx.bm.nbeams(ivx) = 0;
    ctx.bm.nbeamclear(ivx) = 0;
    ctx.bm.hasbeamclear(ivx) = false;
    ctx.bm.ibeamclear(ivx) = 0;
    ctx.bm.nfbused = 0;
    forcedbeams(ctx, clk, ivx, barstart);
    findbeam(ctx, clk, ivx, std::max(beamgroups, 1), beamslots);
}

}  // namespace qtv
