// A whole score of grace groups, from the source to the finished file; the
// bar TeX was worked out by hand from the grace rules (the left shift of a
// group from the extra-space scan, the beam line through a beamed group,
// the slur numbers, the after-forms and the octave marks of the pitch codes
// around them) and the rest of the file from the one-staff case "one".
#include <gtest/gtest.h>

#include "scores/scorecase.h"

namespace qtvtest {
namespace {

const ScoreCase kCases[] = {
    {"grace",
     "one staff in 4/4 over two bars: a slurred grace note in front of e, ended on e; an \"A\" group hung on "
     "e; a slashed \"W\" group drawn in front of the next note, its octave mark carried on to g; an \"A\" "
     "group of two beamed notes on c5 moved right by 8.0 pt and back by 14.0; a slurred \"W\" group on the "
     "last note, in a note group of its own at the bar's end, where the pitch codes start again from the "
     "staff's octave; a group that breaks a line inside its braces"},
};

TEST(GraceScores, InProcess) {
    for (const ScoreCase& c : kCases) runscorecase(c, true);
}

TEST(GraceScores, BuiltProgram) {
    for (const ScoreCase& c : kCases) runscorecase(c, false);
}

}  // namespace
}  // namespace qtvtest
