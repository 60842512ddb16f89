// Ordinary scores with lifted rests, rests at their automatic heights in
// two-voice staves, and three staves with second voices whose note groups
// break over several lines. Each expected line was worked out by hand from
// the pitch-code, rest, rest-height, separator and line-break rules; the
// comments give the reckoning. The lines are compared exactly, line breaks
// included, from the first bar to the end of the piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace qtvtest {
namespace {

using Lines = std::vector<std::string>;

struct ScoreCase {
    const char* name;
    const char* source;
    Lines bars;  // from "% Bar count 1" to the line before "\Endpiece"
};

const ScoreCase kCases[] = {
    // One treble staff (middle line 35, so a note's position is its level
    // minus 31), "AK" turning the automatic rest height on. Voice 1 is the
    // lower voice (index 1), voice 2 the upper one (index 2). Quarter rests
    // use k = 5 (lower height 7, upper depth 1), half rests k = 6 (5 and 4).
    {"autorests",
     "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\n"
     "AK r4 e45 g r | r2 c45 r4 | r0 | r4 e c r //\n"
     "c45 r4 b a | f4 r g2 | e0 | r2 r4 f /\n",
     {
         "% Bar count 1",
         // Lower rest at 0: own next note e5 (7), upper c5 (5) sounds:
         // 7 - 7 = 0, at most 5 - 7 - 3 = -5, odd so -6. Lower rest at 48:
         // own earlier g5 (9), upper a4 (3): 2, at most -7, odd so -8.
         // Upper rest at 16: own next b4 (4), lower e5 (7): 4 - 1 = 3, at
         // least 7 - 1 + 3 = 9; 9 + 1 is not below 10, so 9 stays.
         // 13 + 20 + 7 + 5 + 20 = 65, "\nextvoice" would make 75.
         "\\pnotes{2.83}\\lower6\\internote\\qp\\ql{'e}\\ql g\\lower8\\internote\\qp%",
         "\\nextvoice\\qu{'c}\\raise9\\internote\\qp\\qu b\\qu a\\en%",
         "% Bar count 2",
         "\\xbar",
         // Lower half rest: own c5 (5), upper f4 (1): 0, at most 1 - 5 - 3
         // = -7, -7 + 5 below 0 so it stays odd; lifted by -7/2 = -3.
         // Lower quarter rest at 48: own earlier c5 (5), upper g4 (2): -2,
         // at most 2 - 10 = -8. Upper rest at 16 meets the lower half rest
         // of another length: no constraint, 2 - 1 = 1, odd so 0. The line
         // holds 68 characters, "\qu f" would make 73.
         "\\pnotes{2.83}\\lifthpause{-3}\\sk\\ql{'c}\\lower8\\internote\\qp\\nextvoice%",
         "\\qu f\\qp\\hu g\\en%",
         "% Bar count 3",
         "\\xbar",
         // The lower voice's whole-bar rest keeps its code -4: -4/2 = -2,
         // centred.
         "\\pnotes{5.66}\\nextvoice\\wh e\\en%",
         "\\def\\atnextbar{\\znotes\\centerbar{\\liftpausc{-2}}\\en}%",
         "% Bar count 4",
         "\\xbar",
         // Lower rest at 0 meets the upper half rest: no constraint, own e5
         // (7): 0, even. Lower rest at 48: own earlier c5 (5), upper f4 (1):
         // -2, at most 1 - 10 = -9, below the staff so it stays odd. Upper
         // half rest: own f4 (1), lower quarter rest: 1 - 4 = -3, odd so -4,
         // lifted -2. Upper quarter rest at 32: own f4 (1), lower c5 (5):
         // 0, at least 5 - 1 + 3 = 7, odd so 6.
         "\\pnotes{2.83}\\qp\\ql{'e}\\ql c\\lower9\\internote\\qp\\nextvoice%",
         "\\lifthpause{-2}\\sk\\raise6\\internote\\qp\\qu f\\en%",
     }},
    // Explicit rest offsets Q: short rests raised or lowered by Q half-spaces
    // (boxed when dotted), long ones lifted by Q/2 whole spaces, truncated
    // toward zero; whole-bar rests centred in the "c" form.
    {"liftedrests",
     "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\n"
     "r4+3 r8-2 r1+10 rb1 r2 | r4+4 r2-3d | rp+4 | r0-6 | r2+1 r4+1d r8 /\n",
     {
         "% Bar count 1",
         "\\pnotes{2.83}\\raise3\\internote\\qp\\en%",
         "\\pnotes{2.00}\\lower2\\internote\\ds\\en%",
         // The blank rest takes its column and prints "\sk".
         "\\pnotes{1.41}\\raise10\\internote\\qs\\sk\\en%",
         "\\pnotes{4.00}\\hpause\\en%",
         "% Bar count 2",
         "\\xbar",
         "\\pnotes{2.83}\\raise4\\internote\\qp\\en%",
         // -3/2 truncates to -1, in braces.
         "\\pnotes{4.90}\\lifthpausep{-1}\\en%",
         "% Bar count 3",
         "\\xbar",
         "\\pnotes{5.66}\\en%",
         "\\def\\atnextbar{\\znotes\\centerbar{\\liftpausc2}\\en}%",
         "% Bar count 4",
         "\\xbar",
         "\\pnotes{5.66}\\en%",
         "\\def\\atnextbar{\\znotes\\centerbar{\\liftpausc{-3}}\\en}%",
         "% Bar count 5",
         "\\xbar",
         // Q = 1 lifts a half rest by 1/2 = 0 spaces, still in the lifted
         // form; a dotted quarter raised by 1 is boxed.
         "\\pnotes{4.00}\\lifthpause0\\en%",
         "\\pnotes{3.46}\\raise1\\internote\\hbox{\\qpp}\\en%",
         "\\pnotes{2.00}\\ds\\en%",
     }},
    // Three staves: staves 1 and 2 are one instrument ("|" between them),
    // staff 3 the other ("&"). Staff 1 is a bass staff (octave -2, capital
    // letters); staves 1 and 3 have second voices (stems down in the first,
    // up in the second; the second voice's rest has code 2).
    {"threestaves",
     "3 2 4 4 4 4 0 0 1 1 20 0.0\nA\nB\nbtt\n./\n"
     "c43 d e f | g2 c //\n"
     "c43 d e f | e2 c /\n"
     "e44 f g a | b1 c d e f g a b c8 d e f /\n"
     "g45 a b c | b2 g //\n"
     "c45 r4 b a | g0 /\n",
     {
         "% Bar count 1",
         // 13 + 7 + 3 x 5 + 10 + 7 + 3 x 5 + 1 = 68; "\qu e" would make 73.
         "\\pnotes{2.83}\\ql{'C}\\ql D\\ql E\\ql F\\nextvoice\\qu{'C}\\qu D\\qu E\\qu F|%",
         // 5 + 5 + 5 + 7 + 1 + 7 + 7 + 5 + 5 + 10 + 7 = 64; the raised rest
         // (20) would make 84.
         "\\qu e\\qu f\\qu g\\qu{'a}&\\ql{'g}\\ql{'a}\\ql b\\ql c\\nextvoice\\qu{'c}%",
         "\\raise2\\internote\\qp\\qu b\\qu a\\en%",
         "% Bar count 2",
         "\\xbar",
         // Sections at 0 (step 4) and at 32 (step 8). G3 and E3 lie an
         // octave above the bass staff's start; the sixteenths b4 to b5 are
         // beamed in fours; g5 then b5 on staff 3, the upper voice's whole
         // g4 from octave 0. The closing "\en" would make 73.
         "\\pnotes{1.41}\\hl{'G}\\nextvoice\\hu{'E}|\\ibbl2{'c}1\\qb2b\\qb2c\\qb2d%",
         "\\tbl2\\qb2e\\ibbl2g1\\qb2f\\qb2g\\qb2{'a}\\tbl2\\qb2b&\\hl{''b}\\nextvoice\\wh g%",
         "\\en%",
         // C4 and C3 on the bass staff from octave -2; the upper voice of
         // staff 3 has no note here and is left empty after "\nextvoice".
         "\\pnotes{2.00}\\hl{''C}\\nextvoice\\hu{'C}|\\ibl2{''b}0\\qb2c\\qb2d\\qb2e%",
         "\\tbl2\\qb2f&\\hl{'g}\\nextvoice\\en%",
     }},
};

Lines barlines(const std::string& tex) {
    Lines out;
    bool in = false;
    for (const std::string& line : splitlines(tex)) {
        if (line == "% Bar count 1") in = true;
        if (line == "\\Endpiece") break;
        if (in) out.push_back(line);
    }
    return out;
}

void checkcase(const ScoreCase& c, bool inprocess) {
    TempDir dir;
    writefile(dir / (std::string(c.name) + ".qtv"), c.source);
    Result r = inprocess ? runinprocess(dir.path(), {c.name}) : runprogram(dir.path(), {c.name});
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(barlines(readfile(dir / (std::string(c.name) + ".tex"))), c.bars) << c.name;
}

TEST(RestsAndVoicesScores, InProcess) {
    for (const ScoreCase& c : kCases) checkcase(c, true);
}

TEST(RestsAndVoicesScores, BuiltProgram) {
    for (const ScoreCase& c : kCases) checkcase(c, false);
}

}  // namespace
}  // namespace qtvtest
