// Whole scores of beamed music: each case folder holds a small one-system
// score and its complete <name>.tex. The bar TeX was worked out by hand from
// the beam rules: the bar's groups of the meter and their patterns, the beam
// direction from the mean level, the median slope scaled by the system's
// slope factor (music size 20, line width 524pt, so 0.113801 x the system's
// unit total), the height from the level sum, the shortest stem, the refit
// test and the middle-line limit, then the opening, multiplicity and closing
// macros and each note's pitch code after the octave reset of its group.
#include <gtest/gtest.h>

#include "scores/scorecase.h"

namespace qtvtest {
namespace {

const ScoreCase kCases[] = {
    {"beams44",
     "4/4, unit total 29.52 (slope factor 3.359): four eighths c e g c' match the whole-half pattern, median "
     "of the six pair slopes taken from the lower entry (1.0), slope 2 at height d with the shortest stem "
     "3.57 raised to no change; a quarter; two eighths in the second half beamed down; a dotted eighth and "
     "a sixteenth cut to one quarter (\\qbp, then \\tbbu before \\tbu), two pairs of eighths up and down"},
    {"beams68",
     "6/8, unit total 21.66 (slope factor 2.465): three eighths in the first dotted-quarter group; an "
     "eighth after a quarter with no beamable neighbour; an eighth that is a candidate but alone in its "
     "group stays a single \\cl; three eighths beamed down from the middle line"},
    {"beams34",
     "3/4, unit total 33.66 (slope factor 3.830): four eighths after a quarter match the 8-23 pattern; a "
     "forced beam with a rest inside: the rest is left out of the slope and height, written as \\ds, and "
     "the beam direction comes from the mean of the notes on the middle line (down); notes kept out with "
     "\"a\" stay single and the rest of the bar beams from the third eighth"},
    {"forced",
     "4/4, unit total 40.97 (slope factor 4.662): \"[u+3-2\" raises the beam 3 levels and lowers the slope "
     "code by 2 to {-1}; \"][\" inside a sixteenth beam closes the second level (\\tbbu) and reopens it "
     "(\\nbbu) with the line broken before the piece that passes 72 characters; \"]-[\" in a down beam closes "
     "it after the second note and resumes it at the third at the line's height there (level e)"},
    {"midline",
     "4/4, unit total 16.49 (slope factor 1.876), eighths and sixteenths far below a treble middle line: "
     "up beams moved to start and end on level 28 (b, slope 0) by the middle-line limit; an eighth and two "
     "sixteenths across two note groups (\\nbbu at the first sixteenth, the octave state reset in "
     "the second group); two sixteenths and an eighth, the limit lowered by 1.1 for the "
     "double beam so the beam stays at its own height a, slope 1, closing its second level with \\tbbu"},
    {"bassvoices",
     "a bass staff with two voices, unit total 16 (slope factor 1.821): the first voice's beams go down "
     "and the second's up whatever the pitches; both down beams are pulled to level 30 with slope 0 by the "
     "middle-line limit on the bass middle line 23; upper-case pitch codes from octave -2, \\sk under the "
     "quarter's second column, \\nextvoice, and the group broken twice before 72 characters"},
    {"refit",
     "2/4, unit total 17.31 (slope factor 1.970): sixteen 64ths rising by step, cut to one quarter by the "
     "running sum, open four beams (\\ibbbbl); their shortest stem of 1 level raises the height by 3, "
     "the stems then call for the least-squares refit, which keeps slope 1 and height 34 before the "
     "shortest-stem raise to 31 (e); then four 32nds and an eighth, the median slope taken from the lower "
     "entry 0, closing levels 3 and 2 at the last 32nd"},
    {"median",
     "4/4, unit total 25.66 (slope factor 2.920): four equal eighths, each flat pair entered three times, "
     "slope 0; sixteenths c g c g whose ten pair slopes have two middle entries summing to 0, so the median is the upper entry's "
     "magnitude (0); the double up beam at level b"},
};

TEST(BeamedScores, InProcess) {
    for (const ScoreCase& c : kCases) runscorecase(c, true);
}

TEST(BeamedScores, BuiltProgram) {
    for (const ScoreCase& c : kCases) runscorecase(c, false);
}

}  // namespace
}  // namespace qtvtest
