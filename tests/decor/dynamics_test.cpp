// The dynamics writer: every mark under a note with its stem up and one with
// its stem down, several marks on one note, hairpins within a bar, over a
// bar line and over a system break, user offsets, both hairpin forms, and
// the marks' place in the output line. Every expected text is worked out by
// hand from the notation: treble staff, middle line M = 35, so a height is
// written as level - 31; c' is level 29. Marks stand under the note or at
// the staff's bottom, whichever is lower: B = min(M - 4, L - 1) under a
// stem-up note (L its level), min(M - 4, L - 7) under a stem-down one, then
// 5 lower. pppp .. mp stand at B + 1, hairpins at B + 2, the rest at B.
// Under a down stem the marks move half a head to the left (-.5); under an
// up stem pppp, ppp, pp, p, fp and sfz move .4 to the right.
#include "decor/dynamics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "midi/miditest.h"
#include "slurrun.h"

namespace {

using slurtest::Compiled;
using slurtest::score;

using slurtest::bartext;
using slurtest::compiled;

// c' (29) with its stem up: B = min(31, 28) - 5 = 23, so pppp .. mp at
// 24 (-7) and the others at 23 (-8). c'' (36) with its stem down:
// B = min(31, 29) - 5 = 24, so 25 (-6) and 24 (-7), all at -.5.
TEST(DynamicsText, EveryMarkUnderStemUpAndStemDown) {
    struct Row {
        const char* mark;
        const char* up;    // the piece under c'
        const char* down;  // the piece under c''
    };
    const Row rows[] = {
        {"pppp", "\\qtvdyn{-7}{.4}\\pppp", "\\qtvdyn{-6}{-.5}\\pppp"},
        {"ppp", "\\qtvdyn{-7}{.4}\\ppp", "\\qtvdyn{-6}{-.5}\\ppp"},
        {"pp", "\\qtvdyn{-7}{.4}\\pp", "\\qtvdyn{-6}{-.5}\\pp"},
        {"p", "\\qtvdyn{-7}{.4}\\p", "\\qtvdyn{-6}{-.5}\\p"},
        {"mp", "\\qtvdyn{-7}0\\mp", "\\qtvdyn{-6}{-.5}\\mp"},
        {"mf", "\\qtvdyn{-8}0\\mf", "\\qtvdyn{-7}{-.5}\\mf"},
        {"f", "\\qtvdyn{-8}0\\f", "\\qtvdyn{-7}{-.5}\\f"},
        {"fp", "\\qtvdyn{-8}{.4}\\fp", "\\qtvdyn{-7}{-.5}\\fp"},
        {"sfz", "\\qtvdyn{-8}{.4}\\sfz", "\\qtvdyn{-7}{-.5}\\sfz"},
        {"ff", "\\qtvdyn{-8}0\\ff", "\\qtvdyn{-7}{-.5}\\ff"},
        {"fff", "\\qtvdyn{-8}0\\fff", "\\qtvdyn{-7}{-.5}\\fff"},
        {"ffff", "\\qtvdyn{-8}0\\ffff", "\\qtvdyn{-7}{-.5}\\ffff"},
        // A text stands at B, in italics of the type size of music size 20.
        {"\"dolce\"", "\\txtdyn{-8}0{\\medtype\\it dolce}", "\\txtdyn{-7}{-.5}{\\medtype\\it dolce}"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mark);
        const std::string d = std::string(" D") + r.mark;
        EXPECT_EQ(compiled("c44" + d + " c45" + d + " r4 r /\n"),
                  std::string("\\pnotes{2.83}") + r.up + "\\qu c" + r.down + "\\ql{'c}\\qp\\qp\\en");
    }
}

// A text's type size follows the music size.
TEST(DynamicsText, TextSizeFollowsTheMusicSize) {
    const std::pair<int, const char*> rows[] = {
        {16, "\\normtype"}, {20, "\\medtype"}, {24, "\\bigtype"}, {29, "\\Bigtype"}};
    for (const auto& [size, macro] : rows) {
        SCOPED_TRACE(size);
        Compiled c("1 1 4 4 4 4 0 0 1 1 " + std::to_string(size) + " 0\nPiano\nt\n./\nc44 D\"a\" d e f /\n");
        ASSERT_EQ(c.status, 0) << c.out.str();
        const std::string bar = bartext(c, 1);
        EXPECT_NE(bar.find(std::string("\\txtdyn{-8}0{") + macro + "\\it a}\\qu c"), std::string::npos) << bar;
    }
}

// What else decides the base: a rest stands on B = M - 4 - 5 = 26 (-4)
// with no shift; a whole note counts as stem up even above the middle line
// (c'' 36: min(31, 35) - 5 = 26, so p at 27, -4, and .4); a chord is
// measured from its lowest note (e' with c': from 29, not from 31).
TEST(DynamicsText, RestsWholeNotesAndChords) {
    EXPECT_EQ(compiled("r4 Dp c d e /\n"), "\\pnotes{2.83}\\qtvdyn{-4}0\\p\\qp\\qu c\\qu d\\qu e\\en");
    EXPECT_EQ(compiled("c05 Dp /\n"), "\\pnotes{5.66}\\qtvdyn{-4}{.4}\\p\\wh{'c}\\en");
    EXPECT_EQ(compiled("e44 zc Dp d e f /\n"), "\\pnotes{2.83}\\qtvdyn{-7}{.4}\\p\\zq c\\qu e\\qu d\\qu e\\qu f\\en");
}

// Under a beam the beam's letter decides. Four eighths c' lie under an up
// beam: as under an up stem. Four eighths c'' under a flat down beam at
// height 36: the beam writer leaves min(40 - 10, 36 - 6 + 1) = 30 for the
// mark, so B = 31 - 5 = 26 and p stands at 27 (-4), half a head left. The
// mark follows the beam's opening macro and precedes the note.
TEST(DynamicsText, UnderBeams) {
    const std::string up = compiled("c84 Dp c c c c c c c /\n");
    EXPECT_EQ(up.rfind("\\pnotes{2.00}\\ibu1c0\\qtvdyn{-7}{.4}\\p\\qb1c", 0), 0u) << up;
    const std::string down = compiled("c85 Dp c c c c c c c /\n");
    EXPECT_EQ(down.rfind("\\pnotes{2.00}\\ibl1{'c}0\\qtvdyn{-4}{-.5}\\p\\qb1c", 0), 0u) << down;
}

// Several marks on one note: dynamics louder than mp stand a level higher;
// a hairpin start after a mark moves right by that mark's width, a hairpin
// end before a mark moves left by it; an end followed by a start on one
// note moves .3 left, the start .3 right. A single mark moves nothing.
TEST(DynamicsText, TwoMarksOnOneNoteInBothOrders) {
    // mf then the start: mf at 23 + 1 (-7); the start at 25 and 1.3 right.
    // The end on f' (32, B = 26, hairpin at 28: -3) takes the start's lower
    // -6, and before ff moves 1.6 left; ff at 26 + 1 (-4).
    EXPECT_EQ(compiled("c44 Dmf D< d e f D< Dff /\n"),
              "\\pnotes{2.83}\\qtvdyn{-7}0\\mf\\hpstrt1{1.3}\\qu c\\qu d\\qu e"
              "\\hpcend1{-6}{-1.6}\\qtvdyn{-4}0\\ff\\qu f\\en");
    // The start first: it is no mark's neighbour-after, so it stays at 0;
    // mf still stands a level higher. The end first, then p: the end moves
    // by p's width, 1.2 left; p keeps its own .4 and is not raised.
    EXPECT_EQ(compiled("c44 D< Dmf d e f D< Dp /\n"),
              "\\pnotes{2.83}\\hpstrt10\\qtvdyn{-7}0\\mf\\qu c\\qu d\\qu e"
              "\\hpcend1{-6}{-1.2}\\qtvdyn{-4}{.4}\\p\\qu f\\en");
    // A crescendo ending on d' (30: B = 24, -5, the start's -6 is lower)
    // where a decrescendo starts (-5), ending on e' (31: -4, so -5).
    EXPECT_EQ(compiled("c44 D< d D< D> e D> f /\n"),
              "\\pnotes{2.83}\\hpstrt10\\qu c\\hpcend1{-6}{-.3}\\hpstrt1{.3}\\qu d\\hpdend1{-5}0\\qu e\\qu f\\en");
    // A text has no known width: a hairpin start after it stays at 0.
    EXPECT_EQ(compiled("c44 D\"a\" D< d e f D< /\n"),
              "\\pnotes{2.83}\\txtdyn{-8}0{\\medtype\\it a}\\hpstrt10\\qu c\\qu d\\qu e\\hpcend1{-6}0\\qu f\\en");
    // Two texts on one note take the two texts in their order.
    EXPECT_EQ(compiled("c44 D\"a\" D\"b\" d e f /\n"),
              "\\pnotes{2.83}\\txtdyn{-8}0{\\medtype\\it a}\\txtdyn{-8}0{\\medtype\\it b}\\qu c\\qu d\\qu e\\qu f\\en");
}

// A hairpin keeps its start's height over a bar line and over a system
// break: it starts under c' (-6) and ends under c'' (stem down: B = 24,
// hairpin at 26, -5), where the lower -6 is taken.
TEST(DynamicsText, HairpinsOverABarLineAndASystemBreak) {
    for (int nsyst : {1, 2}) {
        SCOPED_TRACE(nsyst);
        Compiled c(score("c44 D> d e f | g a b c D> /\n", nsyst));
        ASSERT_EQ(c.status, 0) << c.out.str();
        EXPECT_EQ(bartext(c, 1), "\\pnotes{2.83}\\hpstrt10\\qu c\\qu d\\qu e\\qu f\\en");
        const std::string bar2 = bartext(c, 2);
        const std::string tail = "\\ql b\\hpdend1{-6}{-.5}\\ql c\\en";
        ASSERT_GE(bar2.size(), tail.size());
        EXPECT_EQ(bar2.substr(bar2.size() - tail.size()), tail) << bar2;
    }
}

// User offsets move a mark by whole levels and tenths of a head: up and
// right with "+", down and left with "-". A height of 0 to 9 is a bare
// digit; heights of two or three characters go in braces.
TEST(DynamicsText, UserOffsetsOfBothSigns) {
    // c' p (-7, .4): +3 levels and 1.5 right; d' p (B = 24: -6, .4): 2
    // down and .5 left; e' p (B = 25: -5): 9 up gives 4; f' (B = 26: -4)
    // 20 up gives 16; c'' ff (B = 24, -7, -.5): 5 down gives -12 and
    // .3 right gives -.2.
    EXPECT_EQ(compiled("c44 Dp+3+1.5 d Dp-2-.5 e Dp+9 f Dp+20 /\n"),
              "\\pnotes{2.83}\\qtvdyn{-4}{1.9}\\p\\qu c\\qtvdyn{-8}{-.1}\\p\\qu d\\qtvdyn4{.4}\\p\\qu e"
              "\\qtvdyn{16}{.4}\\p\\qu f\\en");
    EXPECT_EQ(compiled("c45 Dff-5+.3 d e f /\n"),
              "\\pnotes{2.83}\\qtvdyn{-12}{-.2}\\ff\\ql{'c}\\ql d\\ql e\\ql f\\en");
    // A font hairpin's start writes no height, so its own vertical offset
    // is dropped; the end's offset applies after the lower height is
    // taken: -6 - 2.
    EXPECT_EQ(compiled("c44 D<+5+1 d e f D<-2-1 /\n"),
              "\\pnotes{2.83}\\hpstrt1{1.0}\\qu c\\qu d\\qu e\\hpcend1{-8}{-1.0}\\qu f\\en");
}

// The marks go through the output line's 72-character rule: the first line
// holds 71 characters, and the sfz under e' (-6, .4), 19 characters long,
// starts the next.
TEST(DynamicsText, LongGroupBreaksBeforeAMark) {
    Compiled c(score("c44 Dpppp D< d Dmf e Dsfz f D< /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    const std::vector<std::string> expected = {
        "% Bar count 1",
        "\\pnotes{2.83}\\qtvdyn{-7}{.4}\\pppp\\hpstrt1{2.2}\\qu c\\qtvdyn{-7}0\\mf\\qu d%",
        "\\qtvdyn{-6}{.4}\\sfz\\qu e\\hpcend1{-6}0\\qu f\\en%",
    };
    EXPECT_EQ(c.bars(), expected);
    EXPECT_EQ(expected[1].size(), 72u);
}

// Postscript hairpins: "<" and ">" start as "\Icresc" and "\Idecresc" with a
// placeholder height; "\Tcresc" ends either, and its line is written at
// once, after the start's height (the lower one plus the start's own
// offset) has been filled in. Horizontal shifts h become (h + .5) x 2.4.
TEST(DynamicsText, PostscriptHairpins) {
    Compiled c(score("Ap\nc44 D<+3 d e f D< | g D> a b c D>-1 /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    // c' -6, lower than f' (-3): the start gets 3 - 6; g' (-3) is higher than
    // c'' (-5): the start gets -5 and the end -5 - 1.
    const std::vector<std::string> expected = {
        "% Bar count 1",
        "\\pnotes{2.83}\\Icresc1{-3}{1.2}\\qu c\\qu d\\qu e\\Tcresc1{-6}{1.2}%",
        "\\qu f\\en%",
        "% Bar count 2",
        "\\xbar",
        "\\pnotes{2.83}\\Idecresc1{-5}{1.2}\\qu g\\qu{'a}\\ql b\\Tcresc1{-6}0%",
        "\\ql c\\en%",
    };
    EXPECT_EQ(c.bars(), expected);
}

// Voice 10 and above name their hairpins in braces, in both forms; the
// postscript end finds its start by that longer name.
TEST(DynamicsText, HairpinsOfVoiceTen) {
    std::string src = "10 10 4 4 4 4 0 0 1 1 20 0\n";
    for (int i = 1; i <= 10; ++i) src += "P" + std::to_string(i) + "\n";
    src += "tttttttttt\n./\n";
    std::string music;
    for (int i = 1; i <= 9; ++i) music += "c4 d e f /\n";
    music += "c4 D< d e D< f /\n";
    for (bool ps : {false, true}) {
        SCOPED_TRACE(ps);
        Compiled c(src + (ps ? "Ap\n" : "") + music);
        ASSERT_EQ(c.status, 0) << c.out.str();
        const auto lines = c.bars();
        const std::string want = ps ? "\\Icresc{10}{-6}{1.2}\\qu c\\qu d\\Tcresc{10}{-6}{1.2}%"
                                    : "\\hpstrt{10}0\\qu c\\qu d\\hpcend{10}{-6}0\\qu e\\qu f\\en%";
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end());
    }
}

// The end of a postscript hairpin fills the nearest placeholder of its own
// voice, however far back it was written.
TEST(DynamicsText, BacksubstFillsTheNearestPlaceholder) {
    std::vector<std::string> body = {"\\Icresc1{   }0", "\\Icresc2{   }0"};
    for (int i = 0; i < 40; ++i) body.push_back("\\qu c%");
    EXPECT_TRUE(qtv::backsubst(body, "cresc1{   }", "cresc1{-4}"));
    EXPECT_EQ(body[0], "\\Icresc1{-4}0");
    EXPECT_EQ(body[1], "\\Icresc2{   }0");
    EXPECT_FALSE(qtv::backsubst(body, "cresc3{   }", "cresc35"));
}

}  // namespace

namespace {

// Dynamic marks do not change what the MIDI file sounds: every note keeps
// the staff's velocity, here 80 - 1, under p and ff alike.
TEST(DynamicsMidi, VelocitiesStayTheStaffs) {
    Compiled c(score("Iv80 c44 Dp d D< e f D< Dff /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    const auto csv = miditest::midicsv(c.dir / "job.mid");
    int notes = 0;
    for (const std::string& l : csv) {
        if (l.find("Note_on_c") == std::string::npos) continue;
        ++notes;
        EXPECT_EQ(l.substr(l.rfind(',')), ", 79") << l;
    }
    EXPECT_EQ(notes, 4);
}

}  // namespace
