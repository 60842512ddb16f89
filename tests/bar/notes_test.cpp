// Single notes and rests: macro by duration, stems, dots, pitch codes,
// rest lifts and the automatic rest height of two-voice staves.
#include "bar/notes.h"

#include <gtest/gtest.h>

namespace qtv {
namespace {

constexpr std::uint32_t b(int n) { return std::uint32_t{1} << n; }

TEST(NoteMacro, ByDurationStemAndDots) {
    struct Row {
        int dur, level;
        char stem;
        std::uint32_t flgbeam, flgacc, flgorn;
        int lastoct;
        const char* macro;
    };
    const Row rows[] = {
        {16, 29, 'u', 0, 0, 0, 0, "\\qu c"},          // quarter middle C, padded letter
        {24, 28, 'u', 0, 0, 0, 0, "\\qup b"},         // dotted quarter
        {24, 35, 'l', 0, 0, 0, 0, "\\qlp{'b}"},       // dotted quarter, octave mark
        {28, 29, 'u', b(3), 0, 0, 0, "\\qupp c"},     // double dot
        {24, 29, 'u', 0, 0, b(13), 0, "\\qum c{c}"},  // "m" dot form names the pitch again
        {24, 35, 'u', 0, 0, b(13), 0, "\\qum{'b}{'b}"},
        {1, 29, 'u', 0, 0, 0, 0, "\\ccccu c"},
        {2, 29, 'l', 0, 0, 0, 0, "\\cccl c"},
        {4, 29, 'u', 0, 0, 0, 0, "\\ccu c"},
        {8, 36, 'l', 0, 0, 0, 0, "\\cl{'c}"},
        {12, 29, 'u', 0, 0, 0, 0, "\\cup c"},
        {6, 29, 'u', 0, 0, 0, 0, "\\ccup c"},
        {3, 29, 'u', 0, 0, 0, 0, "\\cccup c"},
        {32, 29, 'u', 0, 0, 0, 0, "\\hu c"},
        {48, 29, 'l', 0, 0, 0, 0, "\\hlp c"},
        {64, 29, 'u', 0, 0, 0, 0, "\\wh c"},          // no stem letter
        {96, 29, 'u', 0, 0, 0, 0, "\\whp c"},
        {128, 29, 'u', 0, 0, 0, 0, "\\breve c"},
        {192, 29, 'u', 0, 0, 0, 0, "\\brevep c"},
        {16, 30, 'u', 0, b(30), 0, 0, "\\qu c"},      // shown one step lower
        {16, 28, 'u', 0, b(31), 0, 0, "\\qu c"},      // shown one step higher
        {16, 22, 'u', 0, 0, 0, -2, "\\qu{'c}"},       // lastoct from the caller
    };
    for (const Row& r : rows) {
        int lastoct = r.lastoct;
        NoteInput n{r.dur, r.level, 35, r.stem, r.flgbeam, r.flgacc, r.flgorn};
        EXPECT_EQ(notemacro(lastoct, n), r.macro) << r.dur << " " << r.level;
    }
}

TEST(NoteMacro, BassStaffUsesUpperCase) {
    int lastoct = -2;
    EXPECT_EQ(notemacro(lastoct, NoteInput{16, 22, 23, 'u', 0, 0, 0}), "\\qu{'C}");
    EXPECT_EQ(notemacro(lastoct, NoteInput{16, 24, 23, 'u', 0, 0, 0}), "\\qu E");
}

TEST(RestMacro, ByDurationAndOffset) {
    struct Row {
        int dur, code;
        std::uint32_t flgbeam;
        const char* macro;
    };
    const Row rows[] = {
        {16, 0, 0, "\\qp"},
        {8, 0, 0, "\\ds"},
        {4, 0, 0, "\\qs"},
        {2, 0, 0, "\\hs"},
        {1, 0, 0, "\\qqs"},
        {12, 0, 0, "\\dsp"},
        {24, 0, 0, "\\qpp"},
        {28, 0, 0, "\\qppp"},                                 // double-dotted quarter
        {12, 103, 0, "\\raise3\\internote\\hbox{\\dsp}"},    // dotted: boxed
        {16, 2, 0, "\\raise2\\internote\\qp"},               // upper voice default
        {16, -4, 0, "\\lower4\\internote\\qp"},              // lower voice default
        {16, 110, 0, "\\raise10\\internote\\qp"},
        {32, 0, 0, "\\hpause"},
        {48, 0, 0, "\\hpausep"},
        {56, 0, 0, "\\hpausepp"},
        {64, 0, 0, "\\pause"},
        {96, 0, 0, "\\pausep"},
        {128, 0, 0, "\\PAuse"},
        {64, 0, b(19), "\\pausc"},                           // whole-bar rest
        {48, 0, b(19), "\\pausc"},                           // whole-bar rest in 3/4 counts as 64
        {64, 104, b(19), "\\liftpause2"},
        {32, 2, 0, "\\lifthpause1"},
        {48, 106, 0, "\\lifthpausep3"},
        {64, -4, 0, "\\liftpause{-2}"},
        {128, 2, 0, "\\liftPAuse1"},
        {192, 2, 0, "\\liftPAusep1"},
        {64, 80, 0, "\\liftpause{-10}"},                     // offset -20
        {16, 0, b(29), "\\sk"},                              // blank rest
    };
    for (const Row& r : rows) EXPECT_EQ(restmacro(r.dur, r.code, r.flgbeam), r.macro) << r.dur << " " << r.code;
}

TEST(AutoRestPos, UpperAndLowerVoices) {
    struct Row {
        bool upper;
        int r, o, k, pos;
    };
    const Row rows[] = {
        // Lower quarter rest, own next note at 2, upper note on the top line:
        // 2 - 7 = -5, within 8 - 7 - 3, odd so -6.
        {false, 2, 8, 5, -6},
        // Lower quarter rest limited by the upper voice's note at 4: 4-7-3 = -6.
        {false, 6, 4, 5, -6},
        // Lower quarter rest on a low own note: +2 below the bottom line.
        {false, 0, 50, 5, -6},
        // Upper quarter rest pushed up by the lower voice's note at 4: 4-1+3 = 6.
        {true, 0, 4, 5, 6},
        // Upper quarter rest high up: one less, and no evening above the staff.
        {true, 10, -50, 5, 8},
        // Upper eighth rest: 7 - 2 = 5, odd inside the staff so 4.
        {true, 7, -50, 4, 4},
        // Upper rest well above the staff keeps an odd position.
        {true, 11, -50, 4, 9},
    };
    for (const Row& r : rows) EXPECT_EQ(autorestpos(r.upper, r.r, r.o, r.k), r.pos) << r.upper << r.r << r.o;
}

TEST(Durations, PowersOfTwoAndLog2) {
    EXPECT_EQ(log2int(16), 4);
    EXPECT_EQ(log2int(24), 4);
    EXPECT_EQ(log2int(1), 0);
    EXPECT_FALSE(hasdots(64));
    EXPECT_TRUE(hasdots(48));
}

// Whole numbers take their highest bit, everything else the logarithm with
// its allowance; both must agree where they meet, just below and at each
// power of two, and for fractions and large values.
TEST(Durations, Log2OfWholeNumbersAndFractions) {
    struct Row {
        double n;
        int expected;
    };
    const Row rows[] = {{2, 1},     {3, 1},     {7, 2},       {8, 3},       {255, 7},       {256, 8},
                        {4095, 11}, {4096, 12}, {16383, 14},  {0.5, 0},    {2.5, 1},       {7.99995, 3},
                        {0.75, 0},  {1.5, 0},   {1e6, 19}};
    for (const Row& r : rows) EXPECT_EQ(log2int(r.n), r.expected) << r.n;
}

}  // namespace
}  // namespace qtv
