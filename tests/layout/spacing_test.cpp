// The horizontal spacing model: increments, runs and their factors, the
// spacing entries of a bar, xtuplet shares, and the justification and
// flattening of a system.
#include "layout/spacing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "include/runstop.h"
#include "layouttestutil.h"

namespace {

using layouttest::bar;
using layouttest::freshlayout;

struct Entry {
    int count;
    double dur, fac;
};

void expectentries(const qtv::Layout& lay, int ibar, const std::vector<Entry>& want) {
    int e1 = lay.ientry(ibar), e2 = lay.ientry(ibar + 1) - 1;
    ASSERT_EQ(e2 - e1 + 1, static_cast<int>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lay.spcount(e1 + static_cast<int>(i)), want[i].count);
        EXPECT_NEAR(lay.spdur(e1 + static_cast<int>(i)), want[i].dur, 1e-9);
        EXPECT_NEAR(lay.spfac(e1 + static_cast<int>(i)), want[i].fac, 1e-9);
    }
}

// Each row: the voices of a bar of lenbar units, the summed run spaces, the
// bar's entries and its shortest factor-1 duration, all worked out by hand.
TEST(Spacing, MeasureBar) {
    struct Row {
        const char* what;
        std::unique_ptr<qtv::BarNotes> notes;
        int lenbar;
        double units;
        std::vector<Entry> entries;
        double shortdur;
    };
    Row rows[] = {
        // One run of four increments of 16: 4 x sqrt(8).
        {"four quarters", bar({{16, 16, 16, 16}}), 64, 4 * std::sqrt(8.0), {{4, 16, 1.0}}, 16},
        // Coinciding starts give zero increments that the run absorbs; an
        // eighth sounds through every increment, so all factors are 1.
        {"quarters against eighths", bar({{16, 16, 16, 16}, {8, 8, 8, 8, 8, 8, 8, 8}}), 64, 16.0, {{8, 8, 1.0}}, 8},
        // The whole note starts no increment after time 0.
        {"whole note against quarters", bar({{64}, {16, 16, 16, 16}}), 64, 4 * std::sqrt(8.0), {{4, 16, 1.0}}, 16},
        // Columns at 0, 16 and 24 in 2/4: the middle increment of 8 has both
        // sounding notes lasting 16 through it, factor 0.5, space sqrt(0.5 x 4).
        {"dotted quarter and eighth against quarters", bar({{24, 8}, {16, 16}}), 32,
         std::sqrt(8.0) + std::sqrt(2.0) + 2.0, {{1, 16, 1.0}, {1, 8, 0.5}, {1, 8, 1.0}}, 8},
        // Half note then eight sixteenths: two runs.
        {"half and sixteenths", bar({{32, 4, 4, 4, 4, 4, 4, 4, 4}}), 64, 4.0 + 8 * std::sqrt(2.0),
         {{1, 32, 1.0}, {8, 4, 1.0}}, 4},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        layouttest::Sink sink;
        auto lay = freshlayout();
        double units = qtv::measurebar(sink.io, *lay, *r.notes, 1, r.lenbar);
        EXPECT_NEAR(units, r.units, 1e-9);
        expectentries(*lay, 1, r.entries);
        EXPECT_NEAR(lay->shortdur(1), r.shortdur, 1e-9);
    }
}

TEST(Spacing, EntriesOfSuccessiveBarsAreKeptApart) {
    layouttest::Sink sink;
    auto lay = freshlayout();
    qtv::measurebar(sink.io, *lay, *bar({{16, 16, 16, 16}}), 1, 64);
    qtv::measurebar(sink.io, *lay, *bar({{16, 16, 16, 16}}), 2, 64);
    // Bar 2 gets its own entry even though bar 1 has the same one.
    expectentries(*lay, 2, {{4, 16, 1.0}});
    // Runs of 2 eighths, 1 half, 2 eighths: within a bar a repeated
    // (duration, factor) adds to the existing count.
    qtv::measurebar(sink.io, *lay, *bar({{8, 8, 32, 8, 8}}), 3, 64);
    expectentries(*lay, 3, {{4, 8, 1.0}, {1, 32, 1.0}});
    EXPECT_EQ(lay->ientry(4), 5);
}

// A triplet of eighths (total 16 on its last note) shares 16/3 to each note;
// a doubled note raises the divisor to 4 and takes two shares.
TEST(Spacing, XtupletShares) {
    auto plain = bar({{0, 0, 16, 16, 32}});
    for (int ip = 1; ip <= 3; ++ip) EXPECT_NEAR(qtv::fnote1(*plain, 1, ip), 16.0 / 3.0, 1e-12);
    EXPECT_EQ(qtv::fnote1(*plain, 1, 4), 16.0);

    auto doubled = bar({{0, 0, 16}});
    doubled->flags(1, 2) = 1u << 18;
    EXPECT_NEAR(qtv::fnote1(*doubled, 1, 1), 4.0, 1e-12);
    EXPECT_NEAR(qtv::fnote1(*doubled, 1, 2), 8.0, 1e-12);
    EXPECT_NEAR(qtv::fnote1(*doubled, 1, 3), 4.0, 1e-12);

    // A dotted note takes half as much again, the note after it half.
    auto dotted = bar({{16, 0, 16}});
    dotted->flags(1, 2) = 1u << 27;
    EXPECT_NEAR(qtv::fnote1(*dotted, 1, 2), 12.0, 1e-12);
    EXPECT_NEAR(qtv::fnote1(*dotted, 1, 3), 4.0, 1e-12);
}

TEST(Spacing, XtupletWithoutItsTotalStopsTheRun) {
    layouttest::Sink sink;
    auto lay = freshlayout();
    try {
        qtv::measurebar(sink.io, *lay, *bar({{0, 0}}), 1, 64);
        FAIL() << "no stop";
    } catch (const qtv::RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
    }
    EXPECT_EQ(sink.out.str(), " Program error in fnote, send source to Dr. Rix\n");
}

// A system of n bars of a half note and eight sixteenths, one staff at size
// 20 on a 524 pt line, no key.
std::unique_ptr<qtv::Layout> halfandsixteenths(int n) {
    layouttest::Sink sink;
    auto lay = freshlayout();
    lay->nsyst = 1;
    for (int b = 1; b <= n; ++b)
        lay->barwidth(b) = 1.0 + qtv::measurebar(sink.io, *lay, *bar({{32, 4, 4, 4, 4, 4, 4, 4, 4}}), b, 64);
    lay->ibarcnt = n;
    return lay;
}

TEST(Spacing, RoomySystemKeepsSquareRootSpacing) {
    layouttest::Sink sink;
    auto lay = halfandsixteenths(2);
    qtv::justifysystem(sink.io, *lay, 1, 1, 2, 0.0);
    const qtv::SystemLayout& s = lay->sys(1);
    // F = 2/20 + 0.8 + 4.5/20 (last system) + 0.72 (first system) = 1.845;
    // A = 524 - 1.845 x 20 - 0.4 x 2 = 486.3; W = U - 2 bar allowances
    // = 2 x (4 + 8 sqrt 2); points per unit = A / (2 + W).
    double w = 2 * (4.0 + 8 * std::sqrt(2.0));
    EXPECT_NEAR(s.fixspace, 1.845, 1e-9);
    EXPECT_NEAR(s.unittotal, w, 1e-9);
    EXPECT_EQ(s.flatexp, 0.0);
    EXPECT_EQ(s.flatscale, 1.0);
    EXPECT_NEAR(s.ppu, 486.3 / (2.0 + w), 1e-9);
    EXPECT_EQ(s.nbars, 2);
    EXPECT_EQ(s.firstbar, 1);
    EXPECT_EQ(sink.out.str(), "");
}

// Six such bars leave the sixteenths 7.0 pt at square-root spacing, less
// than the minimum 7.8 pt ((0.3 + 1) x 0.3 x 20); complete flattening would
// give 8.7 pt, so the exponent is solved for: afterwards a sixteenth gets
// exactly the minimum space.
TEST(Spacing, CrowdedSystemIsFlattenedUntilTheShortestNoteFits) {
    layouttest::Sink sink;
    auto lay = halfandsixteenths(6);
    qtv::justifysystem(sink.io, *lay, 1, 1, 6, 0.0);
    const qtv::SystemLayout& s = lay->sys(1);
    EXPECT_GT(s.flatexp, 0.0);
    EXPECT_LE(s.flatexp, 0.9);
    EXPECT_NEAR(s.flatscale, std::pow(qtv::unitspace(32), s.flatexp), 1e-9);
    EXPECT_NEAR(s.ppu * qtv::flatspace(4, s.flatexp, s.flatscale), 7.8, 0.01);
    EXPECT_EQ(sink.out.str(), "");
}

// A "W" request of 2 in an earlier bar raises the minimum to (2 + 1) x 6 pt,
// beyond what complete flattening gives: the exponent is capped at 0.9.
TEST(Spacing, UnreachableMinimumSpaceCapsTheExponent) {
    layouttest::Sink sink;
    auto lay = halfandsixteenths(6);
    lay->barminspace(1) = 2.0;
    qtv::justifysystem(sink.io, *lay, 1, 1, 6, 0.0);
    EXPECT_EQ(lay->sys(1).flatexp, 0.9);
    EXPECT_NEAR(lay->sys(1).flatscale, std::pow(4.0, 0.9), 1e-9);
}

// A request after the system's last bar does not count for it.
TEST(Spacing, LaterMinimumSpaceRequestIsNotSeen) {
    layouttest::Sink sink;
    auto lay = halfandsixteenths(6);
    auto plain = halfandsixteenths(6);
    lay->barminspace(6) = 2.0;
    qtv::justifysystem(sink.io, *lay, 1, 1, 5, 0.0);
    qtv::justifysystem(sink.io, *plain, 1, 1, 5, 0.0);
    EXPECT_EQ(lay->sys(1).flatexp, plain->sys(1).flatexp);
    EXPECT_LT(lay->sys(1).flatexp, 0.9);
}

TEST(Spacing, FindeonkFailureFallsBackToSquareRootSpacing) {
    layouttest::Sink sink;
    auto lay = freshlayout();
    qtv::measurebar(sink.io, *lay, *bar({{16, 16, 16, 16}}), 1, 64);
    // Every note as long as the longest: the derivative vanishes.
    qtv::FlatProblem fp{1, 1, 10.0, 1.0, 16.0, 16.0, 0.3};
    double e = -1.0, scale = -1.0;
    qtv::findeonk(sink.io, *lay, fp, e, scale);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(sink.out.str(), " Error in findeonk.  Please send source to Dr. Rix\n");
}

// Fixed space of key signatures: the key in force at the system start, and
// for a change inside the system the largest of the new, the old and their
// difference; a change at a bar start before the system's last bar gives
// back one extra unit.
TEST(Spacing, KeySignaturesAndMeterChangesAddFixedSpace) {
    layouttest::Sink sink;
    auto lay = halfandsixteenths(4);
    lay->nsyst = 3;
    lay->startkey = -2;
    lay->nkeychange = 2;
    lay->keychbar.grow(2);
    lay->keychinbar.grow(2);
    lay->keychkey.grow(2);
    lay->keychbar(1) = 2;  // at the end of bar 2: inside system 2
    lay->keychinbar(1) = false;
    lay->keychkey(1) = 3;
    lay->keychbar(2) = 4;  // inside bar 4
    lay->keychinbar(2) = true;
    lay->keychkey(2) = 1;
    lay->mtrchgbar(3) = true;
    lay->barfixspace(3) = 10.0;
    // System 2 = bars 2..3, neither first nor last system.
    qtv::justifysystem(sink.io, *lay, 2, 2, 3, 0.0);
    // 0.1 + 0.8 + 0.28 x 2 + 0.28 x 5 (change -2 to 3) + 0.72 + 10/20.
    EXPECT_NEAR(lay->sys(2).fixspace, 0.1 + 0.8 + 0.56 + 1.4 + 0.72 + 0.5, 1e-9);
    // X = 0.5 - 1.0: A = 524 - F x 20 - 0.8, ppu = A / (2 + W + X).
    double f = lay->sys(2).fixspace;
    EXPECT_NEAR(lay->sys(2).ppu, (524.0 - f * 20.0 - 0.8) / (2.0 + lay->sys(2).unittotal - 0.5), 1e-9);
    // System 3 = bar 4 holds the change inside the bar, from the key 3.
    qtv::justifysystem(sink.io, *lay, 3, 4, 4, 0.0);
    EXPECT_NEAR(lay->sys(3).fixspace, 0.1 + 0.8 + 0.84 + 0.28 * 3 + 4.5 / 20, 1e-9);
}

}  // namespace
