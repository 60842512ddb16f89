// A fixed-width line hands out a column range in place; the range is checked
// at both ends as the copying reads are.
#include "include/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextField, ViewIsTheColumnsInPlaceAndChecked) {
    qtv::Text<8> t("ab  c");
    EXPECT_EQ(t.view(1, 5), "ab  c");
    EXPECT_EQ(t.view(4, 8), " c   ");  // the padding is part of the field
    EXPECT_EQ(t.view(2, 2), t.sub(2, 2));
    EXPECT_TRUE(t.view(3, 2).empty());
    EXPECT_TRUE(t.view(1, 0).empty());  // nothing read yet
    EXPECT_THROW(t.view(0, 3), qtv::RunStop);
    EXPECT_THROW(t.view(6, 9), qtv::RunStop);
}

}  // namespace
