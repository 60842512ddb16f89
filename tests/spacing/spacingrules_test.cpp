// The spacing rules both passes share: square-root and flattened space, the
// xtuplet share, the note factor of a step, and a system's free width and
// points per unit. Expected values are worked out by hand from the rules.
#include "spacing/spacingrules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TEST(SpacingRules, UnitSpaceIsSquareRootOfHalfTheDuration) {
    EXPECT_NEAR(qtv::unitspace(16), 2.828, 0.001);
    EXPECT_NEAR(qtv::unitspace(8), 2.0, 1e-12);
    EXPECT_NEAR(qtv::unitspace(4), 1.414, 0.001);
    EXPECT_NEAR(qtv::flatspace(16, 0.0, 1.0), qtv::unitspace(16), 1e-12);
    // Half flattened with scale 2: 2 x sqrt(2.828).
    EXPECT_NEAR(qtv::flatspace(16, 0.5, 2.0), 2.0 * std::sqrt(std::sqrt(8.0)), 1e-12);
}

// Each row: the voice's durations (an xtuplet's notes 0 but the last, which
// holds the total), the notes marked doubled and dotted, and each note's
// share.
TEST(SpacingRules, XtupletShare) {
    struct Row {
        std::vector<int> dur;
        std::vector<int> doubled, dotted;
        std::vector<double> share;
    };
    const std::vector<Row> rows = {
        {{8, 16}, {}, {}, {8, 16}},                 // plain notes keep their durations
        {{0, 0, 12}, {}, {}, {4, 4, 4}},            // a triplet shares its total
        {{0, 0, 12}, {2}, {}, {3, 6, 3}},           // a doubled note counts twice
        {{0, 0, 12}, {}, {1}, {6, 2, 4}},           // a dotted note takes half from the next
        {{8, 0, 0, 12, 4}, {}, {}, {8, 4, 4, 4, 4}},  // the share starts after the last plain note
        {{0, 0}, {}, {}, {-1, -1}},                 // no last note: no share
    };
    for (const Row& r : rows) {
        const int n = static_cast<int>(r.dur.size());
        std::vector<std::uint32_t> flags(r.dur.size(), 0);
        for (int i : r.doubled) qtv::bitset(flags[static_cast<std::size_t>(i - 1)], qtv::kXtupDBit);
        for (int i : r.dotted) qtv::bitset(flags[static_cast<std::size_t>(i - 1)], qtv::kXtupDotBit);
        auto dur = [&](int i) { return r.dur[static_cast<std::size_t>(i - 1)]; };
        auto flg = [&](int i) { return flags[static_cast<std::size_t>(i - 1)]; };
        for (int ip = 1; ip <= n; ++ip)
            EXPECT_NEAR(qtv::xtupletshare(ip, n, dur, flg), r.share[static_cast<std::size_t>(ip - 1)], 1e-12)
                << "row with " << n << " notes, note " << ip;
    }
}

// A half note and two quarters in another voice, starting at 0, 8 and 16
// (with a whole-bar note at 0 in a third voice).
TEST(SpacingRules, NoteFactorTakesTheShortestNoteStillSounding) {
    const std::vector<double> time = {0, 0, 8, 16};
    const std::vector<double> dur = {32, 16, 8, 8};
    auto t = [&](int i) { return time[static_cast<std::size_t>(i - 1)]; };
    auto d = [&](int i) { return dur[static_cast<std::size_t>(i - 1)]; };
    // From 0 for 8: the half (16) and the whole (32) still sound; 8 / 16.
    EXPECT_DOUBLE_EQ(qtv::notefactor(t, d, 4, 1, 8.0), 0.5);
    // From 8 for 8: a note ending exactly at the step's end still counts,
    // so the quarter starting at 8 is the shortest; 8 / 8.
    EXPECT_DOUBLE_EQ(qtv::notefactor(t, d, 4, 3, 8.0), 1.0);
    // From 8 for 4: the same quarter; 4 / 8.
    EXPECT_DOUBLE_EQ(qtv::notefactor(t, d, 4, 3, 4.0), 0.5);
    // From 16 for 16: the half and the first quarter have ended, the second
    // quarter ends before the step does, only the whole note is left; 16 / 32.
    EXPECT_DOUBLE_EQ(qtv::notefactor(t, d, 4, 4, 16.0), 0.5);
}

// A bass quarter at 0 and 16 under treble eighths at 0, 8, 16 and 24: the
// list in time order is (0,16) (0,8) (8,8) (16,16) (16,8) (24,8).
TEST(SpacingRules, EndedNotesAreSkippedWithoutChangingTheFactor) {
    const std::vector<double> time = {0, 0, 8, 16, 16, 24};
    const std::vector<double> dur = {16, 8, 8, 16, 8, 8};
    auto t = [&](int i) { return time[static_cast<std::size_t>(i - 1)]; };
    auto d = [&](int i) { return dur[static_cast<std::size_t>(i - 1)]; };
    // At 8 nothing has ended half a unit before: the first entry sounds on.
    EXPECT_EQ(qtv::stillsounding(t, d, 6, 1, 8.0), 1);
    // At 16 the first quarter ends exactly there and still stands; at 24
    // the first three have ended, and the second quarter sounds on.
    EXPECT_EQ(qtv::stillsounding(t, d, 6, 1, 16.0), 1);
    EXPECT_EQ(qtv::stillsounding(t, d, 6, 1, 24.0), 4);
    // A note ending less than half a unit before is kept.
    const std::vector<double> near = {0, 0};
    const std::vector<double> neardur = {15.75, 16};
    auto tn = [&](int i) { return near[static_cast<std::size_t>(i - 1)]; };
    auto dn = [&](int i) { return neardur[static_cast<std::size_t>(i - 1)]; };
    EXPECT_EQ(qtv::stillsounding(tn, dn, 2, 1, 16.0), 1);
    // The factor from the skipped-to entry is the factor from the start:
    // from 8, 16 and 24 for 8 each, the eighth starting there is the
    // shortest note still sounding at the step's end (8 / 8), though the
    // quarter at 0 still sounds at 16 and the one at 16 at 24.
    for (int k : {3, 4, 6}) {
        int from = qtv::stillsounding(t, d, 6, 1, t(k));
        EXPECT_DOUBLE_EQ(qtv::notefactor(t, d, 6, k, 8.0, from), qtv::notefactor(t, d, 6, k, 8.0)) << k;
        EXPECT_DOUBLE_EQ(qtv::notefactor(t, d, 6, k, 8.0, from), 1.0) << k;
    }
    // The list ends: every entry has ended.
    EXPECT_EQ(qtv::stillsounding(t, d, 6, 1, 40.0), 7);
}

TEST(SpacingRules, FreeWidthAndPointsPerUnit) {
    // 450pt less 10% indentation, fixed space 1.0 x size 20, 0.4pt at 4 bars.
    EXPECT_DOUBLE_EQ(qtv::freewidth(450.0, 0.1, 20.0, 1.0, 4), 405.0 - 21.6);
    // Allowance 2 at 4 bars, 100 units of notes, 8 units given out already.
    EXPECT_DOUBLE_EQ(qtv::pointsperunit(383.4, 2.0, 4, 100.0, -8.0), 383.4 / 100.0);
}

}  // namespace
