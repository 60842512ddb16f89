// The space in front of a note back to the previous note of its voice,
// summed over the spacing sections it crosses at plain square-root spacing
// (f(8) = 2, f(16) = 2.828), and the stop when no section holds the
// previous note.
#include "decor/spacebefore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bar/bartest.h"

namespace qtvtest {
namespace {

// Sections: from 0 in steps of 8, from 16 in steps of 16. The voice's
// second note starts at 32, its first lasts 24, so the previous note
// starts at 8: one column of 16 back to 16, then one of 8 back to 8.
BarFixture& sections(BarFixture& f) {
    qtv::BarState& bs = f.run->bs;
    bs.nsect = 2;
    bs.secstart(1) = 0.0;
    bs.secstep(1) = 8.0;
    bs.secstart(2) = 16.0;
    bs.secstep(2) = 16.0;
    bs.ttime(3) = 32.0;
    f.run->sm.notedur(1, 1) = 24;
    return f;
}

TEST(SpaceBefore, ColumnsBackToThePreviousNote) {
    BarFixture f(1);
    sections(f);
    EXPECT_NEAR(qtv::eskb4(*f.run, 2, 1, 3, 2, 1.5, -1), 2.0 + std::sqrt(8.0), 1e-9);
    // The bar's first note, and a note at a mid-bar repeat, get the
    // after-rule space.
    EXPECT_EQ(qtv::eskb4(*f.run, 1, 1, 3, 2, 1.5, -1), 1.5);
    EXPECT_EQ(qtv::eskb4(*f.run, 2, 1, 3, 2, 1.5, 32), 1.5);
}

TEST(SpaceBefore, NoSectionHoldsThePreviousNote) {
    BarFixture f(1);
    sections(f);
    f.run->sm.notedur(1, 1) = 40;  // would start at -8
    try {
        qtv::eskb4(*f.run, 2, 1, 3, 2, 1.5, -1);
        ADD_FAILURE() << "no stop";
    } catch (const qtv::RunStop& s) {
        EXPECT_EQ(s.status, 1);
    }
    EXPECT_EQ(f.console.str(), " Problem in eskb4.  Send files to Dr. Rix\n");
}

}  // namespace
}  // namespace qtvtest
