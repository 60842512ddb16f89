// Whole scores with figured bass and the small marks at single notes:
// each case folder holds a small score and its complete <name>.tex. The
// preamble is that of every one-staff score; the bar TeX was worked out by
// hand from the figure stacks (a place four levels up per item, small
// accidentals one level below their figure, continuation lengths), the
// walk over the figures due before, at and after each column, the figure
// drop of each system from the notes under the figures, and the texts of
// breath marks, caesuras, arpeggios, dot macros and user shifts.
#include <gtest/gtest.h>

#include "scores/scorecase.h"

namespace qtvtest {
namespace {

const ScoreCase kCases[] = {
    {"figures",
     "a bass line of two bars in two systems: \"6\" and \"6#4\" on the columns of their quarters; \"7_#\" on a half "
     "note, its sharp alone two places up; a floating figure a quarter after the half note's start, written at "
     "the section's end half a note spacing back (\\off{-.50\\noteskip} ... \\off{.50\\noteskip}), the group "
     "broken before the piece that passes 72 characters; in the second bar, on the block's later figures, the "
     "continuation \"05\", a natural alone one level below the stack (\\Figu{-1}), and \"04:6\"; the figure "
     "drop 8 of system 1 (the stem of d on the middle line reaches level 16) and 9 of system 2 (c at level "
     "15), in the \\fixdrop macro after \\input qtv, and \\fixdrop at each system start"},
    {"floatfig",
     "a bass of half notes under quarters (one section of step 16): a figure floating a quarter after the first "
     "half note lies between the bass voice's columns; it is due at the next bass note, written there one note "
     "spacing back, before that note's own figure; the wide staff distance of a page with figures, and one "
     "figure drop (8, the stem of d on the middle line) ending the \\fixdrop macro"},
    {"marks",
     "a breath mark without shifts (\\pbreath00) on a dotted half whose shifted dot redefines the dot macro "
     "(\\QTVpt{1.0}{-2.0}0), a caesura raised 2 and moved right 1.5 (\\pcaesura2{1.5}); an arpeggio over a "
     "chord from level 30 to 36 written before the chord note (\\arpeggio{-2}4); a user shift of 1.5 points "
     "around one note; a point shift of 2.5 points before the voice end, moved to the bar end as a hard space"},
    {"dots",
     "option Ad on a staff with two voices: the lower voice's dotted half on a line gets its given dot shift "
     "lowered by 2.0 (\\QTVpt{-1.5}{1.0}0), and its chord note g on a line its own shift lowered by 20 tenths "
     "(\\QTVpt{-1.0}{1.0}0), each written just before its head"},
};

TEST(FigureAndMarkScores, InProcess) {
    for (const ScoreCase& c : kCases) runscorecase(c, true);
}

TEST(FigureAndMarkScores, BuiltProgram) {
    for (const ScoreCase& c : kCases) runscorecase(c, false);
}

}  // namespace
}  // namespace qtvtest
