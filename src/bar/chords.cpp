#include "chords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../decor/marks.h"
#include "../decor/ornaments.h"
#include "../language/model.h"
#include "../midi/recorder.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "accidentals.h"
#include "barmidi.h"
#include "barnotes.h"
#include "beamwriters.h"
#include "notes.h"
#include "texline.h"

namespace qtv {

namespace {

constexpr int kLevels = 88;           // slots of the chord's level table
constexpr double kNoBigForm = 1.0e6;  // accwidth with option "As": the big form never fits
constexpr int kMaxOrders = 5041;      // orders of the accidentals tried at most

// Outline of an accidental, in note-head widths across and levels up from its
// note: band j runs from level[j] to level[j + 1] at x[j].
struct Outline {
    std::vector<double> level;
    std::vector<double> x;
};

struct Shape {
    Outline right;  // fitted against what stands to its right
    Outline left;   // what it leaves for the accidentals further left
};

const Shape& shapeof(int code) {
    static const Shape flat{{{-1.4, 0.96, 3.15}, {-0.05, -0.75}}, {{-1.4, 3.15}, {-1.0}}};
    static const Shape sharp{{{-2.9, -1.04, 1.64, 2.9}, {-0.38, -0.2, -0.38}},
                             {{-2.9, -1.64, 1.04, 2.9}, {-1.02, -1.2, -1.02}}};
    static const Shape natural{{{-3.0, 1.48, 3.0}, {-0.34, -0.8}}, {{-3.0, -1.48, 3.0}, {-0.6, -1.04}}};
    static const Shape dflat{{{-1.4, 0.96, 3.15}, {-0.05, -0.75}}, {{-1.4, 3.15}, {-1.65}}};
    static const Shape dsharp{{{-1.2, 1.2}, {-0.15}}, {{-1.2, 1.2}, {-1.2}}};
    switch (code) {
        case 1: return flat;
        case 2: return sharp;
        case 5: return dflat;
        case 6: return dsharp;
        default: return natural;  // a natural, or a code that has no macro
    }
}

bool crdof(const ScoreModel& sm, int k, int ivx, int ip) {
    const std::uint32_t w = sm.crdnote(k);
    return readfield(w, kCrdIpField) == ip && readfield(w, kCrdVoiceField) == ivx;
}

int crdlevel(const ScoreModel& sm, int k) { return readfield(sm.crdnote(k), kCrdLevelField); }

// The first chord-note record of the main note; stops the run when there is
// none, which would mean the model is inconsistent.
int firstchordnote(const BarContext& ctx, int ivx, int ip) {
    for (int k = 1; k <= ctx.sm.nchd; ++k)
        if (crdof(ctx.sm, k, ivx, ip)) return k;
    conraw(ctx.io, "");
    conmsg(ctx.io, "Failed to find first chord note. Send source to Dr. Rix!");
    throw RunStop{1, ""};
}

int lastchordnote(const ScoreModel& sm, int first, int ivx, int ip) {
    int k = first;
    while (k < sm.nchd && crdof(sm, k + 1, ivx, ip)) ++k;
    return k;
}

struct ProfilePoint {
    double x;
    double level;
    int owner;  // -1 or -2 for note heads, else the accidental's list entry
};

// One accidental of the chord: entry 0 of the list is the main note's when it
// has one; k is 0 for the main note, else the chord-note record.
struct ChordAcc {
    int k = 0;
    int level = 0;
    int code = 0;
    int rank = 0;
    bool optA = false;
};

struct ChordLayout {
    ChordLayout(const BarContext& r, int v, int p, int m) : ctx(r), ivx(v), ip(p), mode(m) {}
    BarContext ctx;
    int ivx;
    int ip;
    int mode;
    int first = 0;
    int last = 0;
    bool ao = false;  // the main note's "Ao": no automatic arrangement
    std::vector<ChordAcc> accs;
    int accmax = -1000;
    int accmin = 1000;
    std::vector<ProfilePoint> heads;  // the note profile before any accidental
    double leftmost = 1000.0;
    int result = 0;

    ScoreModel& sm() { return ctx.sm; }

    int field(const ChordAcc& a) {
        if (a.k == 0) return readfield(sm().flgacc(ivx, ip), kAccHShiftField);
        return readfield(sm().crdshift(a.k), kCrdAccHShiftField);
    }
    void setfield(const ChordAcc& a, int f) {
        if (a.k == 0)
            setbits(ctx.io, sm().flgacc(ivx, ip), kAccHShiftField, f);
        else
            setbits(ctx.io, sm().crdshift(a.k), kCrdAccHShiftField, f);
    }

    // The accidentals ranked from the top: a new one is ranked below those
    // above it and moves those at or below it one rank down.
    void rank(ChordAcc& a) {
        int above = 0;
        for (ChordAcc& b : accs) {
            if (b.level > a.level)
                ++above;
            else
                ++b.rank;
        }
        a.rank = above + 1;
    }

    void collect() {
        const std::uint32_t fa = sm().flgacc(ivx, ip);
        ao = bittest(fa, kAccAoBit);
        const int mainlev = sm().notelev(ivx, ip);
        const int maincode = readfield(fa, kAccCodeField);
        if (maincode != 0) {
            accs.push_back({0, mainlev, maincode, 1, bittest(fa, kAccAShiftBit)});
            accmax = accmin = mainlev;
        }
        for (int k = first; k <= last; ++k) {
            const std::uint32_t w = sm().crdnote(k);
            if (!bittest(w, kCrdAccBit)) continue;
            ChordAcc a{k, crdlevel(sm(), k), readfield(w, kCrdAccCodeField), 0, bittest(w, kCrdOptABit)};
            accmax = std::max(accmax, a.level);
            accmin = std::min(accmin, a.level);
            if (!ao) rank(a);
            accs.push_back(a);
        }
        // Eight or more accidentals stop the arrangement; their ranks would
        // not fit the field.
        if (!ao)
            for (const ChordAcc& a : accs)
                if (a.k != 0 && a.rank < (1 << kCrdRankField.width)) setbits(ctx.io, sm().crdshift(a.k), kCrdRankField, a.rank);
    }

    // Heads set off to the left stand in the way of the accidentals.
    void buildheads() {
        heads = {{0.0, -1000.0, -1}, {0.0, 1000.0, -1}};
        if (!bittest(sm().flgrest(ivx, ip), kLeftOffBit)) return;
        const std::uint32_t fa = sm().flgacc(ivx, ip);
        const int mainlev = sm().notelev(ivx, ip);
        auto addhead = [&](int L) {
            auto at = std::find_if(heads.begin(), heads.end(), [&](const ProfilePoint& p) { return p.level > L - 1; });
            heads.insert(at, {{-1.2, L - 1.0, -2}, {0.0, L + 1.0, -1}});
        };
        if (bittest(sm().flgchd(ivx, ip), kMainLeftBit) || bittest(fa, kShowHigherBit)) addhead(mainlev);
        for (int k = first; k <= last; ++k) {
            if (!bittest(sm().crdnote(k), kCrdLeftBit)) continue;
            // The chord note exchanged with the main note is drawn at the main
            // note's place, which is entered above.
            if (bittest(fa, kShowHigherBit) && crdlevel(sm(), k) == mainlev + 1) continue;
            addhead(crdlevel(sm(), k));
        }
    }

    // Where the accidental at level y with this right outline can stand: as
    // far right as the profile allows. pushedby is the owner that stopped it.
    static double place(const std::vector<ProfilePoint>& prof, const Outline& o, double y, int& pushedby) {
        double x = 0.0;
        pushedby = -1;
        for (std::size_t j = 0; j + 1 < o.level.size(); ++j) {
            const double lo = y + o.level[j], hi = y + o.level[j + 1];
            for (std::size_t i = 0; i + 1 < prof.size(); ++i) {
                if (!(prof[i].level < hi && prof[i + 1].level > lo)) continue;
                if (prof[i].x - o.x[j] < x) {
                    x = prof[i].x - o.x[j];
                    pushedby = prof[i].owner;
                }
            }
        }
        return x;
    }

    // The profile from the accidental's lowest to its highest level becomes
    // its left outline, moved left by x; above it the profile goes on as it
    // was.
    void cover(std::vector<ProfilePoint>& prof, const Outline& o, double y, double x, int owner) {
        const double lo = y + o.level.front(), hi = y + o.level.back();
        auto firstin = std::find_if(prof.begin(), prof.end(), [&](const ProfilePoint& p) { return p.level >= lo; });
        if (firstin == prof.begin() || firstin == prof.end()) {
            conmsg(ctx.io, "Oops2!");
            throw RunStop{1, ""};
        }
        auto above = std::find_if(prof.begin(), prof.end(), [&](const ProfilePoint& p) { return p.level > hi; });
        if (above == prof.begin() || above == prof.end()) {
            conmsg(ctx.io, "Ugh0! in crdaccs8");
            throw RunStop{1, ""};
        }
        const ProfilePoint athi = *(above - 1);  // the band that holds the highest level
        std::vector<ProfilePoint> mid;
        for (std::size_t j = 0; j + 1 < o.level.size(); ++j) mid.push_back({x + o.x[j], y + o.level[j], owner});
        mid.push_back({athi.x, hi, athi.owner});
        const auto lopos = firstin - prof.begin();
        prof.erase(firstin, above);
        prof.insert(prof.begin() + lopos, mid.begin(), mid.end());
    }

    // Fits the accidentals in the given order (positions in accs) and returns
    // the cost, the sum of the squared shifts; an order that breaks the
    // column rules costs 1000. The final call stores the shifts or, when
    // measuring, the leftmost place.
    double crdaccs8(const std::vector<int>& order, bool final) {
        std::vector<ProfilePoint> prof = heads;
        double cost = 0.0;
        for (std::size_t n = 0; n < order.size(); ++n) {
            ChordAcc& a = accs[static_cast<std::size_t>(order[n])];
            const Shape& s = shapeof(a.code);
            int pushedby = -1;
            double x = place(prof, s.right, a.level, pushedby);
            if (!final && !ao && std::fabs(x) > 0.0001) {
                if (a.level == accmax && pushedby == -1) return 1000.0;
                if (pushedby >= 0 && accs[static_cast<std::size_t>(pushedby)].rank != a.rank - 1) return 1000.0;
            }
            cost += x * x;
            if (final && std::fabs(x) > 0.0001) storeshift(a, x);
            if (n + 1 < order.size()) cover(prof, s.left, a.level, x, order[n]);
        }
        return cost;
    }

    void storeshift(const ChordAcc& a, double x) {
        if (a.optA) x += (field(a) - kAccShiftZero) * 0.05;
        if (mode == kChordMeasure) {
            leftmost = std::min(leftmost, x);
            return;
        }
        if (x >= -5.35) {
            setfield(a, static_cast<int>(nint(20.0 * (x + 5.35))));
            return;
        }
        conraw(ctx.io, "");
        lograw(ctx.io, "");
        logmsg(ctx.io, "WARNING: auto-generated accidental shift too big for QTV, ignoring");
    }

    // Shifts given in the source: without "A" they place the accidentals by
    // hand; with "A" on some, the others are placed automatically and the
    // "A" ones moved from their automatic place. True when done by hand.
    bool manual() {
        bool any = false, anyA = false;
        int most = 0;
        for (const ChordAcc& a : accs) {
            const int f = field(a);
            if (f == 0) continue;
            most = any ? std::max(most, kAccShiftZero - f) : kAccShiftZero - f;
            any = true;
            anyA = anyA || a.optA;
        }
        if (!any) return false;
        if (!anyA && !ao) {
            result = most;
            return true;
        }
        if (anyA)
            for (const ChordAcc& a : accs)
                if (!a.optA) setfield(a, 0);
        return false;
    }

    bool secondaway(const ChordAcc& a, const ChordAcc& b) { return std::abs(a.level - b.level) == 1; }

    void accarrange() {
        buildheads();
        if (manual()) return;
        const int n = static_cast<int>(accs.size());
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
        if (ao) {
            crdaccs8(order, true);
        } else if (n == 3 && wellseparated()) {
            crdaccs8(topbottommiddle(), true);
        } else {
            searchorders(order);
        }
        if (mode == kChordMeasure) result = static_cast<int>(nint(-20.0 * leftmost));
    }

    int byrank(int r) {
        for (std::size_t i = 0; i < accs.size(); ++i)
            if (accs[i].rank == r) return static_cast<int>(i);
        return 0;
    }
    bool wellseparated() {
        const ChordAcc& top = accs[static_cast<std::size_t>(byrank(1))];
        const ChordAcc& mid = accs[static_cast<std::size_t>(byrank(2))];
        const ChordAcc& bot = accs[static_cast<std::size_t>(byrank(3))];
        return !secondaway(mid, top) && !secondaway(mid, bot);
    }
    std::vector<int> topbottommiddle() { return {byrank(1), byrank(3), byrank(2)}; }

    // Every order in lexicographic sequence from the list order; the
    // cheapest is fitted again as the final one.
    void searchorders(std::vector<int> order) {
        std::vector<int> best = order;
        double bestcost = 100000.0;
        for (int tried = 1;; ++tried) {
            const double c = crdaccs8(order, false);
            if (c < bestcost) {
                bestcost = c;
                best = order;
            }
            if (!std::next_permutation(order.begin(), order.end())) break;
            if (tried >= kMaxOrders) {
                conmsg(ctx.io, "Should not BEEEEEE here!");
                throw RunStop{1, ""};
            }
        }
        crdaccs8(best, true);
    }
};

// Heads a second apart go to both sides of the stem: with the stem up the
// upper head of each second goes right, with the stem down the lower one
// goes left. When that head is the main note, which carries the stem, the
// main note and the chord note change places instead.
void setseconds(const BarContext& ctx, int ivx, int ip, int first, int last, char stem) {
    ScoreModel& sm = ctx.sm;
    if (bittest(sm.flgrest(ivx, ip), kRightOffBit) || bittest(sm.flgrest(ivx, ip), kLeftOffBit)) return;
    Range<int, 0, kLevels + 1> table;  // chord note at each level, -1 the main note
    const int mainlev = sm.notelev(ivx, ip);
    auto enter = [&](int L, int who) {
        if (L >= 1 && L <= kLevels) table(L) = who;
    };
    enter(mainlev, -1);
    for (int k = first; k <= last; ++k) enter(crdlevel(sm, k), k);
    auto pair = [&](int L) { return table(L) != 0 && table(L + 1) != 0; };
    if (stem == 'u') {
        bool found = false;
        for (int L = 1; L < kLevels; ++L) {
            if (!pair(L)) continue;
            found = true;
            if (table(L + 1) == -1) {
                bitset(sm.crdnote(table(L)), kCrdRightBit);
                bitset(sm.flgacc(ivx, ip), kShowLowerBit);
            } else {
                bitset(sm.crdnote(table(L + 1)), kCrdRightBit);
            }
            ++L;  // the next second starts two levels higher
        }
        if (found) bitset(sm.flgrest(ivx, ip), kRightOffBit);
    } else {
        bool found = false;
        for (int L = kLevels - 1; L >= 1; --L) {
            if (!pair(L)) continue;
            found = true;
            if (table(L) == -1) {
                bitset(sm.crdnote(table(L + 1)), kCrdLeftBit);
                bitset(sm.flgacc(ivx, ip), kShowHigherBit);
            } else {
                bitset(sm.crdnote(table(L)), kCrdLeftBit);
            }
            --L;
        }
        if (found) bitset(sm.flgrest(ivx, ip), kLeftOffBit);
    }
}

}  // namespace

int chordprep(const BarContext& ctx, int ivx, int ip, char stem, int mode) {
    ScoreModel& sm = ctx.sm;
    ChordLayout cl(ctx, ivx, ip, mode);
    cl.first = firstchordnote(ctx, ivx, ip);
    cl.last = lastchordnote(sm, cl.first, ivx, ip);
    sm.chdlowlev = sm.chdhighlev = sm.notelev(ivx, ip);
    for (int k = cl.first; k <= cl.last; ++k) {
        sm.chdlowlev = std::min(sm.chdlowlev, crdlevel(sm, k));
        sm.chdhighlev = std::max(sm.chdhighlev, crdlevel(sm, k));
    }
    cl.collect();
    setseconds(ctx, ivx, ip, cl.first, cl.last, stem);
    if (!cl.accs.empty()) cl.accarrange();
    return cl.result;
}

void preparechordaccidentals(const BarContext& ctx, int ivx, int ip) {
    const int cb = ctx.bm.curbeam(ivx);
    char stem = ' ';
    if (ctx.bs.inbeam(ivx) && cb <= nbeamsof(ctx, ivx)) stem = ctx.bm.beamdir(ivx, cb);
    if (stem != 'u' && stem != 'l') stem = stemdirof(ctx, staffof(ctx.io, ctx.sm, ivx), ivx, ip);
    chordprep(ctx, ivx, ip, stem, kChordWrite);
}

namespace {

// The head of a chord note: zero width, or set off to the left or right.
std::string chordhead(const ScoreModel& sm, int ivx, int ip, int k, int dur) {
    if (dur == 128) return "\\zbreve";
    const std::uint32_t w = sm.crdnote(k);
    std::string h = "\\";
    h += bittest(w, kCrdLeftBit) ? 'l' : bittest(w, kCrdRightBit) ? 'r' : 'z';
    h += dur < 32 ? 'q' : dur < 64 ? 'h' : 'w';
    const bool xdot = bittest(sm.flgacc(ivx, ip), kXtupDotBit);
    if (!hasdots(dur) && !xdot) return h;
    h += bittest(sm.flgbeam(ivx, ip), kDoubleDotBit) && !xdot ? "pp" : "p";
    return h;
}

}  // namespace

void writechordnotes(const BarContext& ctx, int ivx, int ip, int dur) {
    ScoreModel& sm = ctx.sm;
    const int first = firstchordnote(ctx, ivx, ip);
    const int last = lastchordnote(sm, first, ivx, ip);
    const int iv = staffof(ctx.io, ctx.sm, ivx);
    const int mid = notemid(ctx, iv, ivx, ip);
    const int mainlev = sm.notelev(ivx, ip);
    const std::uint32_t fa = sm.flgacc(ivx, ip);
    const bool midi = ctx.bs.setup.midion;
    const int track = midi ? miditrack(ctx.midi, iv, ivx > sm.nstaff ? 2 : 1) : -1;
    // The chord sounds in the key of its main note, the old one before a
    // key change later in the block.
    const int key = track >= 0 ? midinotekey(ctx, ivx, ip) : 0;
    if (track >= 0) midichordbegin(ctx.midi);
    for (int k = first; k <= last; ++k) {
        const std::uint32_t w = sm.crdnote(k);
        const int pitch = crdlevel(sm, k);
        int level = pitch;
        if ((bittest(fa, kShowHigherBit) && pitch == mainlev + 1) || (bittest(fa, kShowLowerBit) && pitch == mainlev - 1))
            level = mainlev;
        writechorddots(ctx, ivx, ip, k, level, dur);
        writechordornaments(ctx, ivx, ip, k, dur);
        std::string text;
        if (bittest(w, kCrdAccBit) && !bittest(w, kCrdOptIBit)) {
            std::uint32_t word = readbits(w, kCrdAccCodeField);
            if (ctx.bs.accwidth != kNoBigForm) word |= 1u << kAccBigBit;
            const std::uint32_t cs = sm.crdshift(k);
            accmacro(ctx.io, ctx.bs.lastoct, readfield(cs, kCrdAccHShiftField) - kAccShiftZero,
                     readfield(cs, kCrdAccVShiftField), text, word, pitch, mid, bittest(w, kCrdOptCBit));
        }
        text += chordhead(sm, ivx, ip, k, dur);
        text += paddednote(ctx.bs.lastoct, level, mid);
        if (bittest(w, kCrdArpBit)) writearp(ctx, ivx, ip, level);
        addtexstr(ctx.tex, text);
        if (track >= 0) midichordnote(ctx.io, ctx.midi, track, pitch, readfield(w, kCrdAccCodeField), key);
    }
    if (track >= 0) midichordend(ctx.midi);
}

}  // namespace qtv
