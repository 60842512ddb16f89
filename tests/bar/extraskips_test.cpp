// The extra-skip list of a bar: a skip at the time of the last one keeps the
// larger width, a new time adds an entry and grows the running totals; the
// section form adds to the skip at a section's start and refuses any other
// time.
#include "bar/extraskips.h"

#include <gtest/gtest.h>

#include <sstream>

#include "include/runstop.h"

namespace {

TEST(ExtraSkips, PlainKeepsTheLargerWidthAtOneTime) {
    qtv::BarState bs;
    double sum = 0.0, space = 0.0;
    qtv::addask(bs, 8.0, 5.0, 2.0, sum, space);
    qtv::addask(bs, 8.0005, 3.0, 1.0, sum, space);  // narrower at the same time: nothing
    ASSERT_EQ(bs.extraskip.count(), 1);
    EXPECT_DOUBLE_EQ(bs.extraskip(1).width, 5.0);
    qtv::addask(bs, 8.0, 7.0, 3.0, sum, space);     // wider: replaces the entry
    ASSERT_EQ(bs.extraskip.count(), 1);
    EXPECT_DOUBLE_EQ(bs.extraskip(1).width, 7.0);
    EXPECT_DOUBLE_EQ(bs.extraskip(1).space, 3.0);
    qtv::addask(bs, 16.0, 4.0, 1.5, sum, space);
    ASSERT_EQ(bs.extraskip.count(), 2);
    EXPECT_DOUBLE_EQ(bs.extraskip(2).time, 16.0);
    EXPECT_DOUBLE_EQ(sum, 9.0);   // 5 + 4: the totals grow with new entries only
    EXPECT_DOUBLE_EQ(space, 3.5);
}

TEST(ExtraSkips, SectionFormAddsAtASectionStart) {
    qtv::BarState bs;
    bs.nsect = 2;
    bs.secstart(1) = 0.0;
    bs.secstart(2) = 32.0;
    qtv::Io io;
    std::ostringstream con;
    io.out = &con;
    qtv::addasksection(io, bs, 16.0, 16.0, 2.5);
    qtv::addasksection(io, bs, 32.0, 0.0, 2.5);
    ASSERT_EQ(bs.extraskip.count(), 1);
    EXPECT_DOUBLE_EQ(bs.extraskip(1).time, 32.0);
    EXPECT_DOUBLE_EQ(bs.extraskip(1).width, 5.0);
    EXPECT_THROW(qtv::addasksection(io, bs, 10.0, 0.0, 1.0), qtv::RunStop);
    EXPECT_EQ(con.str(), " You should note BEEE here in addask!\n");
}

}  // namespace
