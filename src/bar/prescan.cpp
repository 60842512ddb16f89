#include "prescan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "../decor/spacebefore.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "beamwriters.h"
#include "chords.h"
#include "extraskips.h"
#include "notes.h"

namespace qtv {

namespace {

constexpr double kTol = 0.001;

// Widths of what stands in front of a note, in spacing units u.
constexpr double kCautionaryFactor = 1.4;  // option "c" widens the accidental
constexpr double kClefWidth = 2.0;
constexpr double kRightHeadsWidth = 1.0;  // the previous chord's heads set off right
constexpr double kFlagWidth = 0.7;        // the previous note's flag or ")"
constexpr double kDotWidth = 0.7;         // the previous note's dot
constexpr double kRepeatWidth = 0.17;
constexpr double kArpeggioWidth = 1.7;
constexpr double kBaseGap = 0.3;

// The bar-wide times of the section that change the space in front of a
// note: a mid-bar repeat and a mid-bar key change (rounded times, -1 when
// none).
struct SectionTimes {
    int reptime = -1;
    int keytime = -1;
};

SectionTimes sectiontimes(const BarContext& ctx, int ib) {
    const BarState& bs = ctx.bs;
    SectionTimes st;
    for (int k = bs.secfirst(ib); k <= bs.seclast(ib); ++k) {
        if (bs.tvoice(k) != 1) continue;
        int ip = bs.tnote(k);
        std::uint32_t fb = ctx.sm.flgbeam(1, ip);
        bool repeat = bittest(fb, kLeftRepeatBit) || bittest(fb, kRightRepeatBit);
        bool key = bittest(ctx.sm.flgchd(1, ip), kKeyChangeBit);
        if (!repeat && !key) continue;
        int t = static_cast<int>(nint(bs.ttime(k)));
        if (repeat) st.reptime = t;
        if (key) st.keytime = t;
    }
    return st;
}

// The beam of the bar that holds note ip of voice ivx, 0 when none. The
// scan asks it for most notes, and it is inlined there.
[[gnu::always_inline]] inline int beamholding(const BarContext& ctx, int ivx, int ip) {
    const BeamState& bm = ctx.bm;
    for (int ib = 1, n = bm.nbeams(ivx); ib <= n; ++ib)
        if (ip >= bm.beamfirst(ivx, ib) && ip <= bm.beamlast(ivx, ib)) return ib;
    return 0;
}

bool hasaccidental(std::uint32_t fa) { return readbits(fa, kAccField) != 0 && !bittest(fa, kAccOptIBit); }

// The main note or a chord note of the chord carries a printed accidental.
bool chordaccidental(const ScoreModel& sm, int ivx, int ip) {
    if (hasaccidental(sm.flgacc(ivx, ip))) return true;
    for (int k = 1; k <= sm.nchd; ++k) {
        std::uint32_t c = sm.crdnote(k);
        if (readfield(c, kCrdIpField) != ip || readfield(c, kCrdVoiceField) != ivx) continue;
        if (bittest(c, kCrdAccBit) && !bittest(c, kCrdOptIBit)) return true;
    }
    return false;
}

bool chordarpeggio(const ScoreModel& sm, int ivx, int ip) {
    for (int k = 1; k <= sm.nchd; ++k) {
        std::uint32_t c = sm.crdnote(k);
        if (readfield(c, kCrdIpField) == ip && readfield(c, kCrdVoiceField) == ivx && bittest(c, kCrdArpBit))
            return true;
    }
    return false;
}

// What the scan finds in front of one note.
struct Front {
    bool chord = false;
    bool acc = false;      // A: the note's own accidental
    bool accorn = false;   // B: A, or the ornament "("
    bool chordacc = false; // CA
    bool arpeggio = false; // C
    bool grace = false;    // G
    bool prevafter = false;// the grace group belongs to the previous note
    bool clef = false;     // CL
    bool rightheads = false; // R
    bool flag = false;     // F
    bool dot = false;      // D
    bool pshift = false;
    bool leftheads = false;
    int chordspace = 0;    // the chord's accidental room, in twentieths of u

    bool any() const {
        return accorn || chordacc || arpeggio || grace || clef || rightheads || flag || dot || pshift ||
               leftheads;
    }
};

// The previous note of the voice leaves a flag (an unbeamed short note
// with its stem up) or a ")" sticking out to the right. A beam whose first
// note has option "a" does not count as a beam here.
// The previous note's rest word and duration come from the caller.
bool prevflag(const BarContext& ctx, int iv, int ivx, int ip, std::uint32_t prevrest, int d) {
    const ScoreModel& sm = ctx.sm;
    int prev = ip - 1;
    if (bittest(sm.flgorn(ivx, prev), kOrnRParenBit)) return true;
    if (bittest(prevrest, kRestBit)) return false;
    if (d <= kTol || d >= 16 - kTol) return false;
    // The beam is looked at first: it is cheaper than the stem direction.
    int ib = beamholding(ctx, ivx, prev);
    if (ib > 0 && !bittest(sm.flgbeam(ivx, ctx.bm.beamfirst(ivx, ib)), kOptABit)) return false;
    return stemdirof(ctx, iv, ivx, prev) == 'u';
}

Front scanfront(const BarContext& ctx, int iv, int ivx, int ip, bool clefs) {
    const ScoreModel& sm = ctx.sm;
    std::uint32_t fa = sm.flgacc(ivx, ip), fc = sm.flgchd(ivx, ip), fo = sm.flgorn(ivx, ip);
    std::uint32_t fb = sm.flgbeam(ivx, ip), fr = sm.flgrest(ivx, ip);
    Front f;
    f.chord = bittest(fc, kChordBit);
    if (f.chord) {
        int ib = beamholding(ctx, ivx, ip);
        char stem = ib > 0 ? ctx.bm.beamdir(ivx, ib) : stemdirof(ctx, iv, ivx, ip);
        f.chordspace = chordprep(ctx, ivx, ip, stem, kChordMeasure);
        fr = sm.flgrest(ivx, ip);  // the chord layout may have set heads off to a side
        f.chordacc = chordaccidental(sm, ivx, ip);
    }
    f.acc = hasaccidental(fa) && !f.chord;
    f.accorn = f.acc || bittest(fo, kOrnLParenBit);
    f.arpeggio = bittest(fo, kArpeggioBit) || (f.chord && chordarpeggio(sm, ivx, ip));
    bool aftergroup = bittest(fc, kAfterGraceABit) || bittest(fc, kAfterGraceWBit);
    // A note whose own group follows it may still have one in front.
    f.grace = bittest(fb, kGraceBit) && (!aftergroup || gracegroup(sm, ivx, ip, false) > 0);
    if (ip > 1) {
        std::uint32_t pc = sm.flgchd(ivx, ip - 1);
        f.prevafter = bittest(pc, kAfterGraceABit) || bittest(pc, kAfterGraceWBit);
        f.grace = f.grace || f.prevafter;
        std::uint32_t pr = sm.flgrest(ivx, ip - 1);
        int pd = sm.notedur(ivx, ip - 1);
        f.rightheads = bittest(pr, kRightOffBit);
        f.flag = prevflag(ctx, iv, ivx, ip, pr, pd);
        f.dot = pd > 0 && hasdots(pd);
    }
    f.clef = clefs && bittest(fb, kClefChangeBit);
    f.pshift = bittest(fo, kPendingPShiftBit);
    f.leftheads = bittest(fr, kLeftOffBit);
    return f;
}

// The group of note ip that stands in front of it (after false) or follows
// it (after true).
int findgrace(const BarContext& ctx, int ivx, int ip, bool after) {
    int g = gracegroup(ctx.sm, ivx, ip, after);
    if (g > 0) return g;
    conmsg(ctx.io, "Problem finding grace index in makeabar");
    throw RunStop{1, ""};
}

// Width in points of grace group g, and its left shift (the group stands
// in front of the note's accidental, of width a).
double gracewidth(const BarContext& ctx, int g, double u, double a) {
    const ScoreModel& sm = ctx.sm;
    int n = sm.gracen(g);
    auto accof = [&](int i) { return readbits(static_cast<std::uint32_t>(sm.graceacc(i)), kGraceAccField) != 0; };
    double s;
    if (n == 1) {
        s = 1.3333 - (sm.gracemult(g) == 0 ? 0.4 : 0.0);
    } else {
        s = n - 1;
        for (int i = sm.gracefirst(g) + 1; i < sm.gracefirst(g) + n; ++i)
            if (accof(i)) s += 0.4;
    }
    if (sm.gracesp(g) > 0.0) s += sm.gracesp(g);
    ctx.bs.graceshift(g) = u * s + a;
    double w = u * s + 0.2 * u;
    if (accof(sm.gracefirst(g))) w += 0.5 * u;
    return w;
}

// The grace widths in front of the note; g is set to the group measured
// last, whose shift later grows with the accidentals' room.
double gracewidths(const BarContext& ctx, const Front& f, int ivx, int ip, double u, double a, int& g) {
    const ScoreModel& sm = ctx.sm;
    if (!f.prevafter) {
        g = findgrace(ctx, ivx, ip, false);
        return gracewidth(ctx, g, u, a);
    }
    g = findgrace(ctx, ivx, ip - 1, true);
    double w = gracewidth(ctx, g, u, a);
    int next = g + 1;
    if (next <= sm.ngracegrp && sm.gracev(next) == ivx && sm.graceip(next) == ip && !sm.graceafter(next)) {
        g = next;
        w += gracewidth(ctx, g, u, a);
    }
    return w;
}

void scanentry(const BarContext& ctx, int ib, int k, bool clefs, const SectionTimes& st) {
    ScoreModel& sm = ctx.sm;
    BarState& bs = ctx.bs;
    int ivx = bs.tvoice(k), ip = bs.tnote(k);
    int iv = staffof(ctx.io, sm, ivx);
    Front f = scanfront(ctx, iv, ivx, ip, clefs);
    if (!f.any()) return;
    double t = bs.ttime(k);
    int tr = static_cast<int>(nint(t));
    // Whether the note gets extra room depends on the system's spacing.
    ctx.ws.breakbound = true;

    double u = sm.staffsmall(iv) ? bs.setup.headwidthpt : 0.8 * bs.setup.headwidthpt;
    bool withacc = f.accorn || f.chordacc;
    double a = 0.0;
    if (withacc) a = bs.accnorm * u * (bittest(sm.flgorn(ivx, ip), kOrnOptCBit) ? kCautionaryFactor : 1.0);

    int g = 0;
    double graces = f.grace ? gracewidths(ctx, f, ivx, ip, u, a, g) : 0.0;
    double w = graces;
    if (f.clef) {
        w += kClefWidth * u;
        bs.clefshift(ivx) = (withacc ? a : 0.0) + graces;
    }
    if (f.rightheads)
        w += kRightHeadsWidth * u;
    else if (f.flag)
        w += kFlagWidth * u;
    else if (f.dot)
        w += kDotWidth * u;
    if (tr == st.reptime) w += kRepeatWidth * u;
    if (f.arpeggio) w += kArpeggioWidth * u;
    w += kBaseGap * u;

    double afterrule = ctx.ws.lay.barallow;
    double s;
    if (ip == 1 || tr == st.reptime)
        s = afterrule;
    else if (tr == st.keytime)
        s = 0.0;
    else
        s = bs.xpos(ip, ivx) - bs.xpos(ip - 1, ivx);
    if (f.grace && s > kTol && (ip <= 2 || sm.notedur(ivx, ip - 2) > 0)) {
        double e = eskb4(ctx, ip, ivx, k, ib, afterrule, st.reptime);
        if (e != 0.0) s = e;
    }
    if (ip == 1 || tr == st.reptime || tr == st.keytime) w -= u;

    double x = 0.0;
    if (f.chord) {
        x = std::max(f.chordspace * 0.05 * u, f.leftheads ? u : 0.0);
    } else {
        int field = readfield(sm.flgacc(ivx, ip), kAccHShiftField);
        if (f.accorn && field != 0) x = std::max(0, 107 - field) * 0.05 * u;
        if (bittest(sm.flgchd(ivx, ip), kMainLeftBit)) x = std::max(x, u);
    }
    w += x;
    if (g > 0) bs.graceshift(g) += x;
    if (f.clef) bs.clefshift(ivx) += x;

    if (ip > 1 && bittest(sm.flgrest(ivx, ip - 1), kLeftOffBit) && !f.chord) w -= u;

    double avail = s * bs.setup.unitpt;
    if (withacc && avail > w + bs.accwidth * u) {
        if (f.acc) bitset(sm.flgacc(ivx, ip), kAccBigBit);
    } else {
        double need = withacc ? w + a : w;
        if (avail < need) addask(bs, t, need, s, ctx.ws.asksum, ctx.ws.askspace);
    }
    if (f.pshift) addpointshift(ctx, t);
}

}  // namespace

void addpointshift(const BarContext& ctx, double t) {
    const ScoreModel& sm = ctx.sm;
    List<ExtraSkip>& l = ctx.bs.extraskip;
    // The shift recorded at the note's time. Inside an xtuplet the reader
    // records an even share of the group, which a doubled or dotted note
    // moves, so the nearest recorded time stands for the note's.
    double blocktime = t + ctx.bs.barstart;
    int found = 0;
    for (int i = 1; i <= sm.npshift; ++i)
        if (found == 0 || std::fabs(sm.pshifttime(i) - blocktime) < std::fabs(sm.pshifttime(found) - blocktime) - kTol)
            found = i;
    if (found == 0) {
        conmsg(ctx.io, "You should note BEEE here in addask!");
        throw RunStop{1, ""};
    }
    // The shift is fixed space the first pass already counted for the bar,
    // so the system's totals stay as they are.
    if (l.count() > 0 && std::fabs(l(l.count()).time - t) < kTol)
        l(l.count()).width += sm.pshift(found);
    else
        l.append(ExtraSkip{t, sm.pshift(found), 0.0});
}

void prescansection(const BarContext& ctx, int ib, bool clefs) {
    const BarState& bs = ctx.bs;
    SectionTimes st = sectiontimes(ctx, ib);
    for (int k = bs.secfirst(ib); k <= bs.seclast(ib); ++k) scanentry(ctx, ib, k, clefs, st);
}

}  // namespace qtv
