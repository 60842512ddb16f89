// The note tables keep, per voice, how far they were written, so that
// clearing and renumbering touch only that part; what lies above the mark
// must always read as the default.
#include "include/table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Notes = qtv::FilledTable2<int, 3, 10>;

std::vector<int> row(const Notes& t, int i) {
    std::vector<int> v;
    for (int j = 1; j <= 10; ++j) v.push_back(t(i, j));
    return v;
}

TEST(FilledTable, ShiftMovesTheFilledPartAndLeavesDefaultsBehind) {
    Notes t;
    for (int j = 1; j <= 6; ++j) t(2, j) = 10 * j;
    t(2, 8) = 80;  // a gap inside the filled part moves with it
    t(1, 1) = 5;
    EXPECT_EQ(t.filled(2), 8);
    t.shiftrow(2, 3);
    EXPECT_EQ(row(t, 2), (std::vector<int>{40, 50, 60, 0, 80, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.filled(2), 5);
    EXPECT_EQ(row(t, 1), (std::vector<int>{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    t.shiftrow(2, 7);  // past the mark: the row is empty
    EXPECT_EQ(row(t, 2), std::vector<int>(10, 0));
    EXPECT_EQ(t.filled(2), 0);
}

TEST(FilledTable, ClearEmptiesOneRowAndFillMarksEveryRowFull) {
    Notes t;
    t(3, 10) = 1;
    t(1, 4) = 2;
    t.clearrow(3);
    EXPECT_EQ(row(t, 3), std::vector<int>(10, 0));
    EXPECT_EQ(t(1, 4), 2);
    t.fill(7);
    EXPECT_EQ(t.filled(2), 10);
    t.shiftrow(2, 9);
    EXPECT_EQ(row(t, 2), (std::vector<int>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Tables of one shape shifted together, each filled to a different mark
// (one not at all), end as if each had been shifted alone, marks included.
TEST(FilledTable, ShiftTogetherMatchesShiftingEachAlone) {
    using Flags = qtv::FilledTable2<unsigned, 3, 10>;
    for (int d : {0, 1, 3, 6, 9}) {
        Notes a, a1;
        Flags b, b1;
        Notes c, c1;
        for (int j = 1; j <= 7; ++j) a(2, j) = a1(2, j) = j;
        b(2, 3) = b1(2, 3) = 30u;
        a(1, 2) = a1(1, 2) = 12;  // another row stays as it is
        a.shiftrowwith(2, d, b, c);
        a1.shiftrow(2, d);
        b1.shiftrow(2, d);
        c1.shiftrow(2, d);
        EXPECT_EQ(row(a, 2), row(a1, 2)) << d;
        EXPECT_EQ(row(a, 1), row(a1, 1)) << d;
        EXPECT_EQ(row(c, 2), row(c1, 2)) << d;
        const Flags& bc = b;
        const Flags& bc1 = b1;
        for (int j = 1; j <= 10; ++j) EXPECT_EQ(bc(2, j), bc1(2, j)) << d << " " << j;
        EXPECT_EQ(a.filled(2), a1.filled(2)) << d;
        EXPECT_EQ(b.filled(2), b1.filled(2)) << d;
        EXPECT_EQ(c.filled(2), c1.filled(2)) << d;
    }
    Notes a;
    Flags b;
    b(1, 1) = 1u;
    EXPECT_THROW(a.shiftrowwith(1, -1, b), qtv::RunStop);
}

TEST(FilledTable, IndexesAreChecked) {
    Notes t;
    EXPECT_THROW(t(4, 1), qtv::RunStop);
    EXPECT_THROW(t(1, 11), qtv::RunStop);
    EXPECT_THROW(t.clearrow(0), qtv::RunStop);
    t(1, 1) = 1;
    EXPECT_THROW(t.shiftrow(1, -1), qtv::RunStop);
}

TEST(FilledTable, ShiftDownMovesAOneRowTable) {
    qtv::Table<int, 5> t;
    for (int j = 1; j <= 5; ++j) t(j) = j;
    t.shiftdown(2);
    std::vector<int> v;
    for (int j = 1; j <= 5; ++j) v.push_back(t(j));
    EXPECT_EQ(v, (std::vector<int>{3, 4, 5, 0, 0}));
    t.shiftdown(9);  // more than the table holds: all defaults
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(t(j), 0);
    EXPECT_THROW(t.shiftdown(-1), qtv::RunStop);
}

}  // namespace
