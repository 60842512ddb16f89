// Macros in both passes: the search for a macro's end outside literal
// strings, every first-pass refusal with its line and column, the warning
// for "MS" outside voice 1, and the music that recording, storing and
// playing give in the second pass, with the two passes' recordings equal.
#include "language/macros.h"

#include <gtest/gtest.h>

#include <functional>

#include "langtest.h"

namespace {

using langtest::Rig;

TEST(Macros, FindOutsideSkipsLiteralStrings) {
    struct Row {
        std::string text;
        int want;
    } rows[] = {
        {" c4 d M e", 7},
        {" c4 d e", 0},
        {"M", 1},
        // Before the first backslash, and after a string that has closed.
        {" M \\x\\ ", 2},
        {" \\aMb\\ c M ", 10},
        {" \\aMb\\ c", 0},
        // A string opened again after a blank; one that never closes.
        {" \\a\\ M \\bM\\ M ", 6},
        {" \\a\\ \\bM\\ M ", 11},
        {" \\aM M", 0},
        // An "M" right before the closing backslash: the string still closes.
        {" \\textM\\ c4 M", 13},
    };
    for (const auto& r : rows) EXPECT_EQ(qtv::findoutside(r.text, "M"), r.want) << r.text;
}

struct Fault {
    std::string music;
    int line;
    int bar;
    int column;
    std::string message;
};

TEST(Macros, FirstPassFaults) {
    const std::string inside = "Macro symbol inside a macro being recorded or played!";
    const Fault cases[] = {
        {"Mx c0 /", 5, 1, 2, "Illegal character after \"M\" (macro)!"},
        {"MRx c0 /", 5, 1, 3, "Must input number after \"MR\",\"MP\", or \"MS\"!"},
        {"MS0 c0 /", 5, 1, 3, "Must input number after \"MR\",\"MP\", or \"MS\"!"},
        {"MR1x c0 /", 5, 1, 4, "Macro number must be followed by a blank!"},
        // Reported at the column before the current one: the number's end.
        {"MP1 c0 /", 5, 1, 3, "Cannot play a macro that has not been recorded!"},
        {"MP25 c0 /", 5, 1, 4, "Cannot play a macro that has not been recorded!"},
        {"MR25 c0 /", 5, 1, 4, "Macro number not in range 1-20!"},
        {"MS21 c0 /", 5, 1, 4, "Macro number not in range 1-20!"},
        // The terminating "M" must be followed by a blank, on the first
        // line of the recording or a later one.
        {"MR1 c4 Mc d e f /", 5, 1, 9, "Improper macro termination!"},
        {"MR1 c4 d\ne f MP1 /", 6, 1, 6, "Improper macro termination!"},
        {"MS1 c4 d\ne f M1 /", 6, 1, 6, "Improper macro termination!"},
        // A stored macro that the source ends inside is reported at "MS".
        {"c4 d e f MS1 e f /", 5, 2, 12, "No terminating \"M\" for the macro stored with \"MS\"!"},
        // A string left open at the line end hides the next line's "M"s
        // from the search for the end: a macro symbol read there meets a
        // recording, and, played back, a playback.
        {"MR1 \\foo\nx\\ MR2 c4 M d e f /", 6, 1, 6, inside},
        {"c4 d e f MS1 \\foo\nx\\ MP1 M\nM /\nMP1 /", 8, 2, 6, inside},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.music);
        Rig rig(langtest::header() + k.music + "\n");
        EXPECT_EQ(langtest::firstpassblocks(rig), 1);
        auto con = rig.console();
        EXPECT_EQ(langtest::errorline(con), langtest::errorhead(k.line, k.bar, k.message));
        EXPECT_EQ(langtest::markedcolumn(con), k.column);
        EXPECT_EQ(rig.errfile(), std::string(6 - std::to_string(k.line).size(), ' ') + std::to_string(k.line) + "\n");
    }
}

// "MS" outside voice 1 is a warning: the report, and the run goes on.
TEST(Macros, StoreOutsideVoiceOneWarns) {
    Rig rig(langtest::header() + "c0 //\nMS1 c0 M c0 /\n");
    EXPECT_EQ(langtest::firstpassblocks(rig), -1);
    auto con = rig.console();
    ASSERT_GE(con.size(), 7u);
    EXPECT_EQ(con[0], "");
    EXPECT_EQ(con[1], "");
    EXPECT_EQ(con[2], " *********WARNING*********");
    EXPECT_EQ(langtest::errorline(con), langtest::errorhead(6, 1, "\"MS...\" only put in parts by voxsplit if in voice #1!"));
    EXPECT_EQ(langtest::markedcolumn(con), 2);
}

// The levels of voice 1 of each block the second pass reads, after a clean
// first pass; the two passes' recordings must agree.
std::vector<std::vector<int>> levels(const std::string& music) {
    Rig rig(langtest::header() + music);
    std::vector<std::vector<int>> out;
    EXPECT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    EXPECT_EQ(langtest::secondpassblocks(rig,
                                         [&](int) {
                                             const qtv::ScoreModel& sm = rig.run->sm;
                                             std::vector<int> lev;
                                             for (int ip = 1; ip <= sm.nn(1); ++ip) lev.push_back(sm.notelev(1, ip));
                                             out.push_back(lev);
                                         }),
              -1)
        << rig.out.str();
    const qtv::MacroTables& a = rig.run->src.mac1;
    const qtv::MacroTables& b = rig.run->src.mac2;
    EXPECT_EQ(a.macrecorded, b.macrecorded);
    for (int n = 1; n <= qtv::kMaxMacros; ++n) {
        EXPECT_EQ(a.macfirstline(n), b.macfirstline(n)) << n;
        EXPECT_EQ(a.macfirstpos(n), b.macfirstpos(n)) << n;
        EXPECT_EQ(a.macfirstcol(n), b.macfirstcol(n)) << n;
        EXPECT_EQ(a.maclastline(n), b.maclastline(n)) << n;
        EXPECT_EQ(a.maclastpos(n), b.maclastpos(n)) << n;
    }
    return out;
}

// c d e f g a b are levels 29 to 35 in the octave of middle C.
TEST(Macros, RecordStoreAndPlay) {
    using V = std::vector<std::vector<int>>;
    // "MR" reads the text as music too; playing it twice repeats it.
    EXPECT_EQ(levels("MR1 c4 d M e f /\nMP1 MP1 /\n"), (V{{29, 30, 31, 32}, {29, 30, 29, 30}}));
    // Over two lines; the played text goes on where the "MP" stood.
    EXPECT_EQ(levels("MR2 c4 d\ne M f /\ng4 MP2 /\n"), (V{{29, 30, 31, 32}, {33, 36, 37, 38}}));
    // "MS" skips the text, and reading goes on after its "M".
    EXPECT_EQ(levels("MS3 e4 f\ng f M c4 d e f /\nMP3 /\n"), (V{{29, 30, 31, 32}, {31, 32, 33, 32}}));
    // An "M" inside a literal string does not end the macro; a new
    // recording under the same number replaces the old one.
    EXPECT_EQ(levels("MR1 \\aM\\ c4 d M e f /\nMR1 g4 a M b c /\nMP1 MP1 /\n"),
              (V{{29, 30, 31, 32}, {33, 34, 35, 36}, {33, 34, 33, 34}}));
    // "M" followed by a blank does nothing anywhere.
    EXPECT_EQ(levels("M c4 M d e f /\n"), (V{{29, 30, 31, 32}}));
}

}  // namespace
