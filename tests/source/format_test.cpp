// Number fields: Iw and Fw.d with rounding halves away from zero, the
// dropped leading zero and asterisks for values that do not fit.
#include "source/format.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, IntegerFields) {
    struct Row {
        long v;
        int w;
        const char* out;
    } rows[] = {{0, 6, "     0"}, {40, 6, "    40"}, {-3, 3, " -3"}, {1234, 3, "***"}, {7, 0, "7"}, {-12, 0, "-12"}};
    for (const auto& r : rows) EXPECT_EQ(qtv::fmti(r.v, r.w), r.out) << r.v;
}

TEST(Format, RealFields) {
    struct Row {
        double v;
        int w, d;
        const char* out;
    } rows[] = {
        {0.5, 2, 1, ".5"},     {0.5, 3, 1, "0.5"},   {0.25, 4, 1, " 0.3"}, {-0.25, 4, 1, "-0.3"},
        {2.5, 0, 0, "3."},     {9.94, 4, 1, " 9.9"}, {9.95, 4, 1, "10.0"}, {123.4, 4, 1, "****"},
        {-0.5, 3, 1, "-.5"},   {0.0, 3, 1, "0.0"},   {1.005, 5, 2, " 1.01"}, {-0.04, 4, 1, " 0.0"},
        {20.5, 0, 1, "20.5"},
        // Digits placed far from the point: leading zeros below one, zeros
        // past the 15 significant digits, a carry into a new digit, a
        // rounding digit beyond the significant ones, a tiny negative.
        {0.000123, 10, 6, "  0.000123"}, {1e17, 0, 0, "100000000000000000."}, {99.96, 5, 1, "100.0"},
        {0.0005, 0, 3, "0.001"},         {-1e-300, 8, 3, "   0.000"},
        // A binary value exactly halfway at the 15th significant digit goes
        // to the even digit (1 + 2^-15 down, 1 + 3 x 2^-15 up, and a carry
        // into a 16th digit); a value just below a decimal half counts as
        // the half.
        {1.000030517578125, 0, 14, "1.00003051757812"}, {1.000091552734375, 0, 14, "1.00009155273438"},
        {999999999999999.5, 0, 0, "1000000000000000."}, {2.675, 0, 2, "2.68"},
    };
    for (const auto& r : rows) EXPECT_EQ(qtv::fmtf(r.v, r.w, r.d), r.out) << r.v << " F" << r.w << "." << r.d;
}

TEST(Format, RoundingHalvesAwayFromZero) {
    EXPECT_EQ(qtv::nint(2.5), 3);
    EXPECT_EQ(qtv::nint(-2.5), -3);
    EXPECT_EQ(qtv::nint(2.49), 2);
    // The largest double below a half, and whole values past 2^52.
    EXPECT_EQ(qtv::nint(0.49999999999999994), 0);
    EXPECT_EQ(qtv::nint(-0.49999999999999994), 0);
    EXPECT_EQ(qtv::nint(-0.5), -1);
    EXPECT_EQ(qtv::nint(4503599627370497.0), 4503599627370497L);
    EXPECT_EQ(qtv::nint(-9007199254740994.0), -9007199254740994L);
}

}  // namespace
