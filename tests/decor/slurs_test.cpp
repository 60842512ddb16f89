// The slur writer: TeX slur numbers taken lowest first and given back at the
// slur's end, across bars, blocks and systems; directions, heights and
// offsets in the slur-font and the postscript form; the limits it refuses.
// Every expected line below is worked out by hand from the notation: treble
// staff (middle line level 35), c4 is level 29; single notes below the middle
// line have their stems up, the others down; a quarter note has a stem; the
// pitch codes follow the octave rule of the note writer (a and b above
// middle C are the next octave, "{'a}"); lines break before 72 characters.
#include "decor/slurs.h"

#include <gtest/gtest.h>

#include "slurrun.h"

namespace {

using slurtest::Compiled;
using slurtest::score;
using Lines = std::vector<std::string>;

TEST(SlurText, NumberWidthsAndSides) {
    struct Row {
        double x;
        int width;
    };
    for (const Row& r : {Row{0.0, 2}, Row{0.8, 2}, Row{-0.8, 3}, Row{1.6, 3}, Row{-1.2, 4}, Row{10.0, 4},
                         Row{0.5, 2}, Row{6.3, 3}}) {
        EXPECT_EQ(qtv::fwidth1(r.x), r.width) << r.x;
    }
    EXPECT_EQ(qtv::slurnumber(11), "0");
    EXPECT_EQ(qtv::slurnumber(2), "9");
    EXPECT_EQ(qtv::slurnumber(1), "{10}");
    EXPECT_EQ(qtv::slurnumber(0), "{11}");
    EXPECT_EQ(qtv::slurupdown(34, 35, false), 'd');
    EXPECT_EQ(qtv::slurupdown(35, 35, false), 'u');
    EXPECT_EQ(qtv::slurupdown(23, 23, false), 'u');
    EXPECT_EQ(qtv::slurupdown(23, 23, true), 'd');
}

// Overlapping slurs (A and B) and a slur (C) that takes the number A gave
// back and ends in the next block. Every slur here is downward (notes below
// the middle line, stems up), so no offsets apply.
TEST(SlurNumbers, TakenLowestFirstAndGivenBack) {
    Compiled c(score("(A c4 (B d )A e (C f )B /\ng4 )C a b c /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(c.bars(), (Lines{
                            "% Bar count 1",
                            // A takes 0, B 1; A ends on d and gives 0 back, which C takes on f.
                            "\\pnotes{2.83}\\islurd0c\\qu c\\islurd1d\\tslur0d\\qu d\\qu e\\islurd0f\\tslur1f%",
                            "\\qu f\\en%",
                            "% Bar count 2",
                            "\\xbar",
                            "\\pnotes{2.83}\\tslur0g\\qu g\\qu{'a}\\ql b\\ql c\\en%",
                        }));
    EXPECT_EQ(c.run->ws.slurbits, 0u);
    EXPECT_EQ(c.run->sm.nslurent, 0);

    // Nested: the inner slur B takes 1 inside A's 0 and ends first.
    Compiled n(score("(A c4 (B d e )B f )A /\n"));
    ASSERT_EQ(n.status, 0) << n.out.str();
    auto lines = n.bars();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "\\pnotes{2.83}\\islurd0c\\qu c\\islurd1d\\qu d\\tslur1e\\qu e\\tslur0f\\qu f\\en%");
}

TEST(SlurNumbers, TwelveAtOnceAndNotThirteen) {
    const std::string twelve = "(1 (2 (3 (4 c4 (5 (6 (7 (8 d (9 (A (B (C e ";
    Compiled ok(score(twelve + "f /\n"));
    ASSERT_EQ(ok.status, 0) << ok.out.str();
    auto lines = ok.bars();
    ASSERT_GE(lines.size(), 2u);
    std::string bar;
    for (const auto& l : lines) bar += l;
    EXPECT_NE(bar.find("\\islurd8e\\islurd9e\\islurd{10}e\\islurd{11}e"), std::string::npos) << bar;
    EXPECT_EQ(ok.run->ws.slurbits, 4095u);

    Compiled over(score(twelve + "(D f /\n"));
    EXPECT_EQ(over.status, 1);
    auto con = over.console();
    // The empty line ends the progress line of the bar numbers.
    ASSERT_GE(con.size(), 2u);
    EXPECT_EQ(con[con.size() - 2], "  Bar 1");
    EXPECT_EQ(con.back(), " You defined the thirteenth slur, one too many!");
    EXPECT_NE(over.log().find("You defined the thirteenth slur, one too many!\n"), std::string::npos);
}

TEST(SlurWriter, RefusesASlurStartingOnARest) {
    Compiled c(score("( r4 d e ) f /\n"));
    EXPECT_EQ(c.status, 1);
    auto con = c.console();
    ASSERT_GE(con.size(), 2u);
    EXPECT_EQ(con[con.size() - 2], "  Bar 1");
    EXPECT_EQ(con.back(), " Cannot start slur on a rest");
    EXPECT_NE(c.log().find("Cannot start slur on a rest\n"), std::string::npos);
}

// One small score in both forms: a slur forced up over c d e, a dotted tie
// "{b" from f over the bar line, and a slur with a height of +1 and a shift
// of +.8 from g to b.
const char* const kBothForms = "(u c4 d e ) {b f /\nf4 } (+1+.8 g a b ) /\n";

TEST(SlurWriter, SlurFontForm) {
    Compiled c(score(kBothForms));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(c.bars(), (Lines{
                            "% Bar count 1",
                            // c: upward slur on an up stem, shifted right by .8.
                            // e: the end needs no shift. f: the tie (option t
                            // placement, downward) is one level higher (g) and .8 right.
                            "\\pnotes{2.83}\\isu0c{.8}\\qu c\\qu d\\tslur0e\\qu e\\dotted\\isd0g{.8}\\qu f\\en%",
                            "% Bar count 2",
                            "\\xbar",
                            // f: the tie's end, one level higher (g) and .8 left (stem up);
                            // g: height +1 gives level 34, shift +.8; b: a downward end
                            // on a down stem moves .8 left.
                            "\\pnotes{2.83}\\ts0g{-.8}\\qu f\\isd0{'a}{.8}\\qu{`g}\\qu{'a}\\ts0b{-.8}\\ql b%",
                            "\\en%",
                        }));
}

TEST(SlurWriter, PostscriptForm) {
    Compiled c(score(kBothForms), true);
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_TRUE(std::find(c.run->tex.body.begin(), c.run->tex.body.end(), "\\input musixps") !=
                c.run->tex.body.end());
    EXPECT_EQ(c.bars(), (Lines{
                            "% Bar count 1",
                            // c: as with the fonts; f: a tie drawn as a tie, with
                            // no option-t placement.
                            "\\pnotes{2.83}\\isu0c{.8}\\qu c\\qu d\\tslur0e\\qu e\\dotted\\tieforisd\\islurd0f%",
                            "\\qu f\\en%",
                            "% Bar count 2",
                            "\\xbar",
                            // f: the tie's end; b: a slur ending down on a down stem
                            // moves .8 left.
                            "\\pnotes{2.83}\\tieforts\\tslur0f\\qu f\\isd0{'a}{.8}\\qu{`g}\\qu{'a}\\ts0b{-.8}%",
                            "\\ql b\\en%",
                        }));
}

// "Ap" in the source selects the postscript form; "+c" sets the default
// curvature to 1, so every start mark gets the preset shape 4 ("h"), which
// its end writes as "\psforts4". "t1" is a tie with the ID 1.
TEST(SlurWriter, PostscriptFormFromTheSource) {
    Compiled c(score("Ap+c ( c4 d e ) f t1 /\nf4 t1 g a b /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    const auto& body = c.run->tex.body;
    EXPECT_NE(std::find(body.begin(), body.end(), "\\input musixps"), body.end());
    EXPECT_NE(std::find(body.begin(), body.end(), "\\Nosluradjust\\Notieadjust\\nohalfties"), body.end());
    EXPECT_EQ(c.bars(), (Lines{
                            "% Bar count 1",
                            "\\pnotes{2.83}\\islurd0c\\qu c\\qu d\\psforts4\\tslur0e\\qu e%",
                            "\\tieforisd\\islurd0f\\qu f\\en%",
                            "% Bar count 2",
                            "\\xbar",
                            "\\pnotes{2.83}\\psforts4\\tieforts\\tslur0f\\qu f\\qu g\\qu{'a}\\ql b\\en%",
                        }));
}

// The postscript start text is built in steps: the adjustment request, then
// the start macro, then the tie prefix and the dotted prefix each put in front
// of what stands so far. A dotted tie with "p+t" on c and a slur with "p-s" on
// g, both downward below the middle line with no offsets.
TEST(SlurWriter, PostscriptAdjustmentRequestInsideThePrefixes) {
    Compiled c(score("Ap {bp+t c4 c } (p-s g44 a ) /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(slurtest::bartext(c, 1), "\\pnotes{2.83}\\dotted\\tieforisd\\tieadjust\\islurd0c\\qu c"
                                       "\\tieforts\\tslur0c\\qu c\\nosluradjust\\islurd0g\\qu g"
                                       "\\tslur0{'a}\\qu a\\en");
}

TEST(SlurWriter, TieAcrossASystemBreak) {
    Compiled c(score("c4 d e { f /\nf4 } g a b /\n", 2));
    ASSERT_EQ(c.status, 0) << c.out.str();
    auto lines = c.bars();
    auto bar2 = std::find(lines.begin(), lines.end(), "% Bar count 2");
    ASSERT_NE(bar2, lines.end());
    auto group = std::find_if(bar2, lines.end(), [](const std::string& l) { return l.rfind("\\pnotes", 0) == 0; });
    ASSERT_NE(group, lines.end());
    // The tie keeps its number 0 over the break; its end has the option-t
    // placement of a downward tie on an up stem.
    EXPECT_NE(group->find("}\\ts0g{-.8}\\qu f"), std::string::npos) << *group;
    std::string bar1;
    for (auto it = lines.begin(); it != bar2; ++it) bar1 += *it;
    EXPECT_NE(bar1.find("\\isd0g{.8}\\qu f"), std::string::npos) << bar1;
}

// Two voices on one staff: the first voice's slurs go down, the second's up,
// whatever the notes; each voice's stems follow the same rule. Voice 1's slur
// ends down on a down stem (.8 left), voice 2's starts up on an up stem (.8
// right). Voice 1 writes first, so its slur has given 0 back before voice 2's
// takes it.
TEST(SlurWriter, TwoVoicesOnAStaff) {
    Compiled c(score("( e45 f g a ) //\n( c44 d e f ) /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(slurtest::bartext(c, 1), "\\pnotes{2.83}\\islurd0{'e}\\ql e\\ql f\\ql g\\ts0{'a}{-.8}\\ql a"
                                       "\\nextvoice\\isu0c{.8}\\qu c\\qu d\\qu e\\tslur0f\\qu f\\en");
}

// A tie and a slur ending together on one note at the same level: the font
// form moves the tie one level away from the slur.
TEST(SlurWriter, TieBesideASlurMovesALevel) {
    Compiled c(score("c4 t ( d e f t ) /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    auto lines = c.bars();
    ASSERT_GE(lines.size(), 2u);
    // The tie takes 0 on c, the slur 1 on d, both downward. Both end on f
    // (level 32): the tie moves down to 31 ("e"), the slur stays at "f".
    EXPECT_EQ(lines[1], "\\pnotes{2.83}\\islurd0c\\qu c\\islurd1d\\qu d\\qu e\\tslur0e\\tslur1f\\qu f\\en%");
}

// The shape is taken from the end mark: a mid-height with curve digits
// (negative on a downward slur), a preset form, and the postscript form.
TEST(SlurWriter, ShapesBeforeTheEnd) {
    struct Row {
        const char* music;
        bool ps;
        const char* line;
    };
    const Row rows[] = {
        {"( c4 d e )+0+0+3:25 f /\n", false,
         "\\pnotes{2.83}\\islurd0c\\qu c\\qu d\\curve{-3}25\\tslur0e\\qu e\\qu f\\en%"},
        {"(u c4 d e )h f /\n", false, "\\pnotes{2.83}\\isu0c{.8}\\qu c\\qu d\\midslur4\\tslur0e\\qu e\\qu f\\en%"},
        {"( c4 d e )h f /\n", true, "\\pnotes{2.83}\\islurd0c\\qu c\\qu d\\psforts4\\tslur0e\\qu e\\qu f\\en%"},
        // "n" is a form of the postscript slurs alone: code 2 there, nothing with the fonts.
        {"( c4 d e )n f /\n", true, "\\pnotes{2.83}\\islurd0c\\qu c\\qu d\\psforts2\\tslur0e\\qu e\\qu f\\en%"},
        {"( c4 d e )n f /\n", false, "\\pnotes{2.83}\\islurd0c\\qu c\\qu d\\tslur0e\\qu e\\qu f\\en%"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.music);
        Compiled c(score(r.music), r.ps);
        ASSERT_EQ(c.status, 0) << c.out.str();
        auto lines = c.bars();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], r.line);
    }
}

// A slur written before a chord note starts at the chord note: g below c4
// (level 26, an octave mark down), downward since the chord note lies below
// the middle line; the end on e (level 24) follows in the same octave.
TEST(SlurWriter, SlurOnAChordNote) {
    Compiled c(score("c4 ( zg d e ) f /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    auto lines = c.bars();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("\\pnotes{2.83}\\islurd0{`g}\\zq", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("\\tslur0e\\qu e"), std::string::npos) << lines[1];
}

// A slur between the notes of a beamed xtuplet: downward, since the beam
// goes up, and with no offsets.
TEST(SlurWriter, SlurInAnXtuplet) {
    Compiled c(score("c4x3 ( d e ) f4 g a /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    std::string bar;
    for (const auto& l : c.bars()) bar += l;
    EXPECT_NE(bar.find("\\islurd0d\\qb1d\\tslur0e"), std::string::npos) << bar;
}

// A high upward slur open in the top voice at a system break raises the bar
// number of the new line: a45 is level 41, the middle line 35, the base raise
// 3, so the extra raise is 41 - 38 - 1 = 2 and the line gets 2 + 3 = 5.
TEST(SlurWriter, OpenHighSlurRaisesTheBarNumber) {
    Compiled c(score("c4 d e (u a45 /\ng44 ) f e d /\n", 2));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(c.bars(), (Lines{
                            "% Bar count 1",
                            "\\pnotes{2.83}\\qu c\\qu d\\qu e\\isluru0{''a}\\ql a\\en%",
                            "% Bar count 2",
                            "\\def\\raisebarno{5.5\\internote}%",
                            "\\alaligne",
                            "\\def\\raisebarno{3.5\\internote}%",
                            "\\pnotes{2.83}\\tslur0g\\qu g\\qu f\\qu e\\qu d\\en%",
                        }));
}

}  // namespace
