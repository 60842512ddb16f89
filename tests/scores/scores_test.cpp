// Whole scores, from the source to the finished files. Each case folder in
// tests/scores/ holds a small <name>.qtv and what the run must leave: the
// complete <name>.tex, and where given the console text (<name>.con), the
// log (<name>.qtl) and "qtvaerr.dat". Every expected file was written by hand
// from the behaviour the case pins (listed below), and each case runs both
// in-process and through the built program.
#include <gtest/gtest.h>

#include "scores/scorecase.h"

namespace qtvtest {
namespace {

// Each row names a folder and gives the text that SCOPED_TRACE prints with a failure, so the text
// has to follow the folder's files when they change. Status and optimise take their defaults of 0
// and false when left out: incerr, incafter, normalerr and err end in 1, which makes runscorecase
// expect status 1 and no .tex, and no row asks for "-o". A folder without a row is not run by the
// two tests below. Editing a .qtv whose outputs are recorded also fails EveryOutputIsAsRecorded,
// which checks the source's hash first.
const ScoreCase kCases[] = {
    {"one", "one staff in 4/4, four quarters: the whole file with its page size, the wide-spacing "
            "staff line of a one-staff page, the empty title macro, one note group and the filled page end; "
            "console, log and error file of a clean run"},
    {"pickup", "a pickup of one beat: the bar counter taken back once before the titles, the pickup bar "
               "counted as bar 0 (a one-wide field on the console), its group measured on 16 units"},
    {"twovoice", "two staves of one instrument with a second voice on the upper one: bass octave and "
                 "capitals, a skip in a half-note voice, \\nextvoice, stems by voice, the upper voice's rest "
                 "raised by 2, and a note group broken before it passes 72 characters"},
    {"systems", "two one-staff instruments, eight equal bars in the four systems the header asks for on "
                "one page: the page's staff distance (19.1) and glue (5.8, its quarter share 2.9 at the end), "
                "\\xbar inside systems and \\alaligne between them"},
    {"barspersys", "pages 0 with two bars per system: six bars make three systems on one page"},
    {"pages", "four systems on two pages of wide spacing: the page break with filling glue, the substitute "
              "staff distance 10.0 and the title macro of the new page"},
    {"repeats", "a left repeat at the piece's start, first and second endings: the volta macros after the "
                "bar-line macro and before \\xbar, the open volta closed by \\endvolta and the last by "
                "\\endvoltabox"},
    {"changes", "inside one system: a key and meter change together, a key change alone, a meter change "
                "alone, and a key change inside a bar, which alone makes the bar writer write the key and "
                "opens a new note group"},
    {"multibar", "a multibar rest of four bars as a block of its own: the empty note group, the rest macro "
                 "at the next bar, the bar counter moved on by three, the bar numbers shown after it on the "
                 "console and in the bar comments"},
    {"wholerest", "whole-bar rests in 3/4, centred at the next bar: \"rp\" counts as a whole rest "
                  "(\\pausc), a dotted half rest is \\hpausep; each bar keeps its empty note group"},
    {"pagebreak", "two staves, four systems to a page on two pages: a page break without filling glue "
                  "(\\vskip of a quarter of the glue over its weight), the new page's staff distance, and "
                  "its title macro with the page's glue"},
    {"ends", "a header opened by a comment and a literal TeX block, which goes right after the banner; a "
             "block's end symbol applied to the next bar line; a key change at a line break; the last "
             "block's double bar ending the piece"},
    {"texstrings", "literal TeX strings: type 3 written at once, ahead of the block's music and the titles; type 2 "
                   "after the \\readmod line in source order; type 1 before its note's macro, two strings of one "
                   "note joined although a type-2 string stands between them; 72 characters still fit a line, a "
                   "string of 71 gets a line of its own; a string in a block's second bar found at its note's index within the bar"},
    {"macros", "macros: \"MR\" read as music and recorded, played twice, \"MS\" over two lines skipped and then "
               "played, an \"M\" inside a literal string that does not end the macro, the literal played back too"},
    {"globalinc", "the global include file of QTVMODDIR: its lines echoed between \"Adding include data\" and "
                  "\"Closing \" after the first pass's start line, read before the first block (its type-2 string "
                  "after \\readmod)"},
    {"incerr", "an error inside the global include file: reported with the line within that file and bar 0, "
               "after the line that names the include file; the line in the error file", 1},
    {"incafter", "an error on the score line right after the included lines: the score's own line number", 1},
    {"normalinc", "include commands: a file found beside the score, and inside it one found only in QTVMODDIR "
                  "after \"Could not find ... checking further.\"; each opened after an empty line, its lines echoed, "
                  "and read as the score's own; the bar display's open line ended by the include's empty line"},
    {"normalerr", "an error on an include file's second line, after the line of a file that its first line "
                  "included: the outer file's own line 2 and bar 0, the line that names the include file, the line "
                  "in the error file", 1},
    {"titles", "instrument, title and composer on the first page: its allowance of 1.0 glue weight and 9 "
               "interlines (glue 4.7, staff distance 16.7) and the texts spread by the page's glue; a title "
               "with an offset of 4 and no composer on page 2 (its glue doubled, the instrument's 0); the "
               "running page text of \"Ti\" in the page-number line of \"Pc\""},
    {"titleparts", "instrument and composer without a title: the warning on the console, an allowance of 0.6 "
                   "and 4.8 interlines (glue 5.1, staff distance 17.7) and an empty title in braces"},
    {"psbreak", "\"Aplh\": a postscript slur open at a page break is ended before \\stoppiece with its first "
                "\"s\" part (+2 levels, \\roffset{-.4}) and started again after the new page's title macro "
                "and repeated psslurs header with its second (-1 level, +.5: {-.2}); a tie open at a line "
                "break the same way around \\alaligne (\\roffset{.0}, \\tieforisd, {-2.2})"},
    {"psnobreak", "the same score with \"Aph\" alone: no pieces at the breaks, the slur and tie written only "
                  "where they start and end; the header still repeated at the new page"},
    {"err", "a source error: the report on the console and in the log with the line, the bar and the "
            "markers around the column, the line number in the error file, status 1 and no TeX file", 1},
    {"hairpins", "postscript hairpins within a bar and over a bar line: each start written with a placeholder "
                 "that its end fills in the TeX already written (the lower of the two heights plus the start's "
                 "own offset), the line ended after each end macro"},
};

// Runs the rows one after another inside the test process, so static data that one run changed
// would still be changed for the next row. The order of the table therefore matters a little: err
// stands right before hairpins, and normalerr right before titles, so a run stopped by a source
// error is followed by one that must complete with exact output. Files do not carry over between
// rows, because runscorecase makes a new TempDir in each call.
TEST(WholeScores, InProcess) {
    // A mismatch does not stop the loop, since runscorecase itself uses EXPECT checks and the
    // ASSERT in checkfile leaves only checkfile. An exception does stop it: a row whose .qtv is
    // missing from its folder makes fs::copy_file throw, which ends this test and leaves the later
    // rows unrun.
    for (const ScoreCase& c : kCases) runscorecase(c, true);
}

// Takes the same rows and the same expected files through runprogram, so both ways of running must
// agree on the status and on each output a case folder pins, apart from the scratch path, which
// placeless evens out. A row that fails only here points to a difference between the two ways of
// running, while a row that fails in both tests points to the output itself or to its expected
// file.
TEST(WholeScores, BuiltProgram) {
    // The false selects runprogram and also puts "built program" in the trace, which is how a
    // failure message tells this run of a case from the in-process one.
    for (const ScoreCase& c : kCases) runscorecase(c, false);
}

}  // namespace
}  // namespace qtvtest
