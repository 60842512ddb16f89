// Forced line, page and movement breaks in a whole score, the TeX worked out
// by hand from the break rules.
#include <gtest/gtest.h>

#include "scores/scorecase.h"

namespace qtvtest {
namespace {

// Both tests below loop over this table, so a row added here runs in both modes. In this row the
// breaks at bars 3, 5 and 7 split the 8 bars into four systems of two, the last two systems on
// page 2.
const ScoreCase kCases[] = {
    {"movements",
     "two one-staff instruments, 2 pages, 4 systems, 8 one-bar blocks of whole notes: \"L2\" at bar 3 "
     "makes bars 1-2 system 1 and bars 3-4 system 2 (\\alaligne at bar 3, \\xbar inside systems); "
     "\"L3P2\" at bar 5 starts system 3 and page 2 (\\stoppiece, \\vfill\\eject as the staff distance "
     "above 20 fills both pages, \\interstaff{10.0}\\contpiece, the empty title block at the page top); "
     "\"L4Mi.1+2n221ttr-\" at bar 7: the two instruments in the other order, each of one treble staff, "
     "written where it is read (\\newnoi{2}, no start-rule line as the staff count stays, \\setstaffs11, "
     "\\setclef10, \\setstaffs21, \\setclef20, and both names blanked by \"r-\" after \"n\"), then at "
     "the system start \\newmovement20 (number 2, "
     "no end symbol), the meter, \\parindent 52pt (0.1 x 524 + 0.1, truncated) and \\alaligne, the "
     "second system of page 2"},
};

// The flag true runs each case inside the test process.
TEST(LayoutBreaks, InProcess) {
    for (const ScoreCase& c : kCases) runscorecase(c, true);
}

// The flag false runs the same rows through the built program, so both ways are held to the same
// expected TeX.
TEST(LayoutBreaks, BuiltProgram) {
    for (const ScoreCase& c : kCases) runscorecase(c, false);
}

}  // namespace
}  // namespace qtvtest
