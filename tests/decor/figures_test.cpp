// The figured-bass stack: items four levels apart from the lifted base,
// small accidentals one level below their figure, an accidental alone
// ending the stack, continuation lengths, empty places, and the shift in
// note spacings around a figure away from the pen. Every expected piece
// is worked out by hand from those rules.
#include "decor/figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

TEST(FigurePieces, Stacks) {
    struct Row {
        const char* text;
        double voff;
        Pieces expected;
    };
    const Row rows[] = {
        {"6", 0, {"\\Figu0{6}"}},
        {"6#4", 0, {"\\Figu0{6}", "\\Figu3{\\fsmsh}", "\\Figu4{4}"}},
        {"7_#", 0, {"\\Figu0{7}", "\\Figu7{\\sharpfig}"}},
        {"-6n", 0, {"\\Figu{-1}{\\fsmfl}", "\\Figu0{6}", "\\Figu3{\\natfig}"}},
        {"n5-", 0, {"\\Figu{-1}{\\fsmna}", "\\Figu0{5}", "\\Figu3{\\flatfig}"}},
        // A continuation's length runs over digits and points; a ":" after
        // it only separates, a blank ends the stack.
        {"04:6", 0, {"\\Cont0{4}", "\\Figu4{6}"}},
        {"04", 0, {"\\Cont0{4}"}},
        {"01.5", 0, {"\\Cont0{1.5}"}},
        {"604", 0, {"\\Figu0{6}", "\\Cont4{4}"}},
        {"6_4", 0, {"\\Figu0{6}", "\\Figu8{4}"}},
        // Ten characters without a blank are read to the last, and a sharp
        // there stands alone.
        {"123456789#", 0,
         {"\\Figu0{1}", "\\Figu4{2}", "\\Figu8{3}", "\\Figu{12}{4}", "\\Figu{16}{5}", "\\Figu{20}{6}",
          "\\Figu{24}{7}", "\\Figu{28}{8}", "\\Figu{32}{9}", "\\Figu{35}{\\sharpfig}"}},
        // A vertical offset moves the base down from 0.
        {"6#", 3, {"\\Figu{-3}{6}", "\\Figu0{\\sharpfig}"}},
    };
    for (const Row& r : rows) EXPECT_EQ(qtv::figurepieces(qtv::Text<10>(r.text), r.voff, 0.0), r.expected) << r.text;
}

TEST(FigurePieces, ShiftWidths) {
    // x note spacings before the pen: moved by -x, then back by x, two
    // decimals in the narrowest field (the leading zero dropped when full).
    struct Row {
        double x;
        const char* in;
        const char* back;
    };
    const Row rows[] = {
        {0.5, "\\off{-.50\\noteskip}", "\\off{.50\\noteskip}"},
        {-0.5, "\\off{.50\\noteskip}", "\\off{-.50\\noteskip}"},
        {1.5, "\\off{-1.50\\noteskip}", "\\off{1.50\\noteskip}"},
        {-12.0, "\\off{12.00\\noteskip}", "\\off{-12.00\\noteskip}"},
        {0.25, "\\off{-.25\\noteskip}", "\\off{.25\\noteskip}"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(qtv::figurepieces(qtv::Text<10>("6"), 0, r.x), (Pieces{r.in, "\\Figu0{6}", r.back})) << r.x;
    }
    // Within a ten-thousandth of the column the figure is not shifted.
    EXPECT_EQ(qtv::figurepieces(qtv::Text<10>("6"), 0, 0.00005), Pieces{"\\Figu0{6}"});
}

}  // namespace
