// The shared TeX-line helpers: the 72-character break rule of the output
// line, integer macro arguments and pitch codes with octave marks.
#include "bar/texline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qtv {
namespace {

TEST(AddTexStr, BreaksBeforeAPieceThatWouldPass72) {
    TexOut tex;
    tex.outputon = true;
    addtexstr(tex, std::string(60, 'a'));
    addtexstr(tex, std::string(12, 'b'));  // exactly 72: stays
    EXPECT_TRUE(tex.body.empty());
    EXPECT_EQ(tex.ltexline, 72);
    addtexstr(tex, "c");  // 73: the line goes out first
    ASSERT_EQ(tex.body.size(), 1u);
    EXPECT_EQ(tex.body[0], std::string(60, 'a') + std::string(12, 'b') + "%");
    EXPECT_EQ(tex.ltexline, 1);
    EXPECT_EQ(tex.texline.trimmed(), "c");
    flushtexline(tex);
    ASSERT_EQ(tex.body.size(), 2u);
    EXPECT_EQ(tex.body[1], "c%");
    EXPECT_EQ(tex.ltexline, 0);
    flushtexline(tex);  // nothing held: nothing written
    EXPECT_EQ(tex.body.size(), 2u);
}

// A measuring run keeps no TeX: the line is not even assembled, and the
// line that output mode then starts from is empty.
TEST(AddTexStr, MeasuringModeAssemblesNothing) {
    TexOut tex;
    addtexstr(tex, std::string(70, 'a'));
    addtexstr(tex, "\\en");
    flushtexline(tex);
    EXPECT_TRUE(tex.body.empty());
    EXPECT_EQ(tex.ltexline, 0);
    EXPECT_EQ(tex.texline.trimmed(), "");
}

TEST(AddTexStr, PieceLongerThanTheBufferGetsItsOwnLine) {
    TexOut tex;
    tex.outputon = true;
    addtexstr(tex, "\\pnotes{2.83}");
    std::string longpiece = "\\zcharnote{16}{\\bigfont\\kern-30pt " + std::string(80, 'x') + "}";
    addtexstr(tex, longpiece);
    addtexstr(tex, "\\en");
    flushtexline(tex);
    std::vector<std::string> want = {"\\pnotes{2.83}%", longpiece + "%", "\\en%"};
    EXPECT_EQ(tex.body, want);
}

TEST(AddTexStr, AnEmptyLineGoesOutAsABarePercentBeforeAnOverlongPiece) {
    // 0 + 75 passes 72: the (empty) line is written first, as "%".
    TexOut tex;
    tex.outputon = true;
    std::string piece(75, 'x');
    addtexstr(tex, piece);
    EXPECT_EQ(tex.ltexline, 75);
    flushtexline(tex);
    EXPECT_EQ(tex.body, (std::vector<std::string>{"%", piece + "%"}));
}

TEST(NumArg, DigitsBareOthersBraced) {
    EXPECT_EQ(numarg(0), "0");
    EXPECT_EQ(numarg(9), "9");
    EXPECT_EQ(numarg(10), "{10}");
    EXPECT_EQ(numarg(-1), "{-1}");
}

TEST(NoteName, OctaveMarksFollowTheLastOctave) {
    struct Row {
        int level, mid;
        const char* code;
        int octafter;
    };
    // One running voice: each row starts from the octave the row before left.
    int lastoct = 0;
    const Row treble[] = {
        {35, 35, "{'b}", 1},  // middle line of the treble staff after a reset
        {36, 35, "c", 1},     // same octave: bare letter
        {29, 35, "{`c}", 0},  // middle C, one octave down
        {28, 35, "b", 0},     // the b below middle C is still octave 0
        {44, 35, "{''d}", 2},
    };
    for (const Row& r : treble) {
        EXPECT_EQ(notename(lastoct, r.level, r.mid), r.code) << r.level;
        EXPECT_EQ(lastoct, r.octafter) << r.level;
    }
    lastoct = startoct(23);
    EXPECT_EQ(lastoct, -2);
    const Row bass[] = {
        {24, 23, "{'E}", -1},  // E3
        {22, 23, "C", -1},     // C3
        {1, 23, "{```C}", -4},
        {8, 23, "{'C}", -3},
    };
    for (const Row& r : bass) {
        EXPECT_EQ(notename(lastoct, r.level, r.mid), r.code) << r.level;
        EXPECT_EQ(lastoct, r.octafter) << r.level;
    }
}

TEST(NoteName, TwoOctavesBelowABassResetGetTwoBackQuotes) {
    int lastoct = -2;
    EXPECT_EQ(notename(lastoct, 1, 23), "{``C}");
}

TEST(PadNote, OnlySingleLettersArePadded) {
    int lastoct = 1;
    EXPECT_EQ(paddednote(lastoct, 36, 35), " c");
    EXPECT_EQ(paddednote(lastoct, 29, 35), "{`c}");
}

}  // namespace
}  // namespace qtv
