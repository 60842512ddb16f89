// A block list reads its first entry without counting the list, and that
// read is checked like every other one.
#include "include/table.h"

#include <gtest/gtest.h>

namespace {

TEST(BlockList, FirstEntryIsCheckedLikeTheOthers) {
    qtv::ListRange<int, 1, 3> lists;
    EXPECT_THROW(lists.first(2), qtv::RunStop);  // an empty list has no entry 1
    EXPECT_THROW(lists.first(4), qtv::RunStop);
    lists.grow(2, 3);
    lists(2, 1) = 35;
    lists(2, 3) = 23;
    EXPECT_EQ(lists.first(2), 35);
    EXPECT_EQ(lists.count(2), 3);
    EXPECT_THROW(lists.first(1), qtv::RunStop);
}

}  // namespace
