// Whole scores of xtuplets: their numbers and brackets in the TeX, and
// their notes' lengths in the MIDI file. The bar TeX was worked out by
// hand from the number rules (the middle note's level, the side by its
// distance from the middle line, "nf", "n" shifts, the offset over the
// middle note or between the two middle notes), the bracket rules (length
// in columns, slope code, height) and the leading-rest rules; every group
// lies on one level, so no slope depends on the system's slope factor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/miditest.h"
#include "scores/scorecase.h"
#include "testutil.h"

namespace qtvtest {
namespace {

const ScoreCase kCases[] = {
    {"xtuplets",
     "4/4, e4 (level 31, 4 below the middle line) throughout: an eighth triplet beamed up with its number "
     "below at 27 (a) over the middle note, 1.63 columns on; a quarter triplet flipped with \"nf\", written "
     "note by note with its number above at 38 and the bracket \\ovbkt over it at 41, two columns long; "
     "a triplet opening with a rest, the rest written as \\ds before the beam opens at the next note; a "
     "sixteenth triplet with its number raised 2 levels by \"n+2\"; an unbeamed quarter triplet opening "
     "with a rest (\\qp) under \\unbkt at 26; a sextuplet with its number halfway between notes 3 and 4"},
    {"xtupletsat",
     "\"AT\": the preamble loads the tuplet macros and two unbeamed quarter triplets take the \\xnumt form; "
     "the flipped one has its number above at 38 and its bracket \\ovbkt written one level lower, at 40 (g) "
     "instead of 41"},
};

TEST(XtupletScores, InProcess) {
    for (const ScoreCase& c : kCases) runscorecase(c, true);
}

TEST(XtupletScores, BuiltProgram) {
    for (const ScoreCase& c : kCases) runscorecase(c, false);
}

// Every note event of the MIDI file, read back by midicsv.
std::vector<std::string> notes(const std::string& music, bool inprocess) {
    TempDir dir;
    writefile(dir / "x.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\n" + music + "\n");
    Result r = inprocess ? runinprocess(dir.path(), {"x"}) : runprogram(dir.path(), {"x"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> kept;
    for (const std::string& line : miditest::midicsv(dir / "x.mid"))
        if (line.find("Note_o") != std::string::npos) kept.push_back(line);
    return kept;
}

// An xtuplet's notes share its total (15 ticks per unit, a gap of 10
// ticks before each note-on but the first): "c4x3D d" gives the doubled c
// two shares of 16/3 (160 ticks) and d one (80); "c4x3d d e" the dotted c
// one and a half shares (120), d half a share (40), e one (80); a septuplet
// of sixteenths in a quarter rounds 16/7 units to 34 ticks and gives the
// 6th and 7th note 35, so the seven take 240; the closing quarter c' 240.
TEST(XtupletScores, MidiLengthsOfXtupletNotes) {
    const std::vector<std::string> expect = {
        "2, 0, Note_on_c, 0, 60, 127",   "2, 150, Note_off_c, 0, 60, 0", "2, 160, Note_on_c, 0, 62, 127",
        "2, 230, Note_off_c, 0, 62, 0",  "2, 240, Note_on_c, 0, 60, 127", "2, 350, Note_off_c, 0, 60, 0",
        "2, 360, Note_on_c, 0, 62, 127", "2, 390, Note_off_c, 0, 62, 0",  "2, 400, Note_on_c, 0, 64, 127",
        "2, 470, Note_off_c, 0, 64, 0",  "2, 480, Note_on_c, 0, 60, 127", "2, 504, Note_off_c, 0, 60, 0",
        "2, 514, Note_on_c, 0, 62, 127", "2, 538, Note_off_c, 0, 62, 0",  "2, 548, Note_on_c, 0, 64, 127",
        "2, 572, Note_off_c, 0, 64, 0",  "2, 582, Note_on_c, 0, 65, 127", "2, 606, Note_off_c, 0, 65, 0",
        "2, 616, Note_on_c, 0, 67, 127", "2, 640, Note_off_c, 0, 67, 0",  "2, 650, Note_on_c, 0, 69, 127",
        "2, 675, Note_off_c, 0, 69, 0",  "2, 685, Note_on_c, 0, 71, 127", "2, 710, Note_off_c, 0, 71, 0",
        "2, 720, Note_on_c, 0, 72, 127", "2, 950, Note_off_c, 0, 72, 0",
    };
    const std::string music = "I c4x3D d c4x3d d e c4x7 d e f g a b c4 /";
    EXPECT_EQ(notes(music, true), expect);
    EXPECT_EQ(notes(music, false), expect);
}

// The same bar's TeX: the "D" pair is written note by note (the doubled c
// has no beam of its own) with its number 3 between the two notes, below
// at nint(29.5 - 4) = 26, and a bracket of one column; the dotted triplet
// is beamed with \qbp; the septuplet of 32nds has its number over f at 28.
// The bracket's slope code 2 is nint(1.8 x 0.433 x 2.167): the pair's
// slope over 2.31 units, and the slope factor 0.113801 x the unit total
// 19.04.
TEST(XtupletScores, DoubledDottedAndSeptupletTex) {
    TempDir dir;
    writefile(dir / "x.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nc4x3D d c4x3d d e c4x7 d e f g a b c4 /\n");
    Result r = runinprocess(dir.path(), {"x"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> bar;
    bool in = false;
    for (const std::string& l : splitlines(readfile(dir / "x.tex"))) {
        if (l == "\\Endpiece") break;
        if (in) bar.push_back(l);
        if (l == "% Bar count 1") in = true;
    }
    const std::vector<std::string> expect = {
        "\\pnotes{2.31}\\xnum{1.15}{`g}3\\unbkt f{1.00}2\\qu{'c}\\en%",
        "\\pnotes{1.63}\\cu d\\en%",
        "\\pnotes{2.00}\\xnum{2.00}{`g}3\\ibu1{'c}1\\qbp1c\\en%",
        "\\pnotes{1.15}\\tbbu1\\qb1d\\en%",
        "\\pnotes{1.63}\\tbu1\\qb1e\\en%",
        "\\pnotes{1.07}\\xnum{3.21}b7\\ibbbu1e1\\qb1c\\qb1d\\qb1e\\qb1f\\qb1g\\qb1{'a}%",
        "\\tbu1\\qb1b\\en%",
        "\\pnotes{2.83}\\ql{'c}\\en%",
    };
    EXPECT_EQ(bar, expect);
}

}  // namespace
}  // namespace qtvtest
