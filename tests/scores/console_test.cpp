// The console and the log of whole runs, character for character: the
// banner, the two passes' announcements, the bar display with its line
// wraps, the multibar rest line and the source error report. Each case
// folder holds the source, the console text (<name>.con), the log
// (<name>.qtl) and "qtvaerr.dat", written by hand from the display rules:
// the bar display starts a new line when the column + d + 5 would reach 80
// (d is one more than the number of digits), the first pass starts at column
// 81 and the second goes on from where the first left off; the log gets the
// same bar display but no empty line before "Writing".
#include <gtest/gtest.h>

#include "scores/scorecase.h"

namespace qtvtest {
namespace {

const ScoreCase kCases[] = {
    {"wrap",
     "sixteen bars over four blocks: the first pass's display wraps after \"  Bar 11\" at column 79, the "
     "second pass, going on from column 8, wraps after \"  Bar 10\"; a three-bar multibar rest shown as "
     "\" Multibar rest, bars  13-  15\" on a line of its own, with the next bar on the same line from column 0; "
     "\"Done with first pass\" between empty lines; the log's writing line joined to the open bar line",
     0},
    {"err2",
     "a source error in column 86 of line 6, bar 11, in the second block: the bars of the first block "
     "shown, one empty line on the console after them, none in the log; the display line from column 55 "
     "after \"... \" with the markers in column 37; the message after a blank on the console and directly "
     "after the bar in the log; the line number in the error file",
     1},
};

TEST(ConsoleAndLog, InProcess) {
    for (const ScoreCase& c : kCases) runscorecase(c, true);
}

TEST(ConsoleAndLog, BuiltProgram) {
    for (const ScoreCase& c : kCases) runscorecase(c, false);
}

}  // namespace
}  // namespace qtvtest
