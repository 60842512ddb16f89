// The grace-note writer: single, beamed and slashed groups in front of their
// main note, after it ("A") and in front of the next note or at the bar's
// end ("W"), with the slur between group and main note, in both slur forms;
// the room an after-group at the bar's end lacks, given back as a hard space
// at the next bar's start; and grace notes in the MIDI file.
//
// Every expected line is worked out by hand. The scores are one treble staff
// in 4/4 at music size 20, so a note head is 6.0 pt wide and the grace
// spacing unit u is 6.0 pt. A bar alone on its line is written with
// \pnotes{2.83} (the square-root space of a quarter) and its groups fit.
// c4 is level 29; a and b above it are the next octave ("{'a}"). Notes below
// the middle line have their stems up. The left shift of a group in front of
// a note comes from the extra-space scan: 1.3333 u for one grace note (0.4 u
// less with "m0"), u for each further note of a beamed group and 0.4 u more
// before each accidental, plus the "X" number; one note rounds it to whole
// points ("\shlft8{"), a beamed group writes it with one decimal. Lines break
// before a piece would pass 72 characters.
#include "decor/grace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "decor/slurrun.h"
#include "midi/miditest.h"
#include "testutil.h"

namespace {

using slurtest::Compiled;
using slurtest::score;
using Lines = std::vector<std::string>;

// The lines of bar 1, without its "% Bar count 1" comment.
Lines bar1(const Compiled& c) {
    Lines lines = c.bars();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

TEST(GraceWriter, FormsOfAGroup) {
    struct Row {
        const char* name;
        const char* music;
        bool ps;
        Lines expected;
    };
    const Row rows[] = {
        // One grace note d in front of e, shifted 8 pt left.
        {"single", "c4 Gd4 e f g /\n", false, {"\\pnotes{2.83}\\qu c\\shlft8{\\zcu d}\\qu e\\qu f\\qu g\\en%"}},
        // d and f (levels 30, 32) one unit apart: slope 4.5 x 2 = 9, start
        // (62 - 9 x 1/9) / 2 = 30.5, which rounds to 31 (e); the group moves
        // 6 pt left and back.
        {"two notes",
         "c4 G2d4 f e f g /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\settiny\\off{- 6.0pt}\\ibu0e9\\zqb0d\\off{6.0pt}\\tbu0%",
          "\\zqb0f\\off{6.0pt}\\resetsize\\qu e\\qu f\\qu g\\en%"}},
        // A sharp on the second note puts it 1.4 units on: the slope is
        // 4.5 x 2.8 / 1.96 = 6.4, so 6, the start (62 - 6 x 1.4/9) / 2 = 30.5
        // rounds to 31, and the step and the shift are 1.4 u = 8.4 pt.
        {"two notes, the second sharp",
         "c4 G2d4 fs4 e f g /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\settiny\\off{- 8.4pt}\\ibu0e6\\zqb0d\\off{8.4pt}\\tbu0%",
          "\\bigsh f\\zqb0f\\off{8.4pt}\\resetsize\\qu e\\qu f\\qu g\\en%"}},
        // g down to d with stems down: the slope -13.5 is held at -9, the
        // start (63 + 1) / 2 = 32 (f).
        {"two notes, steep and down",
         "c4 G2lg4 d4 e f g /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\settiny\\off{- 6.0pt}\\ibl0f{-9}\\zqb0g\\off{6.0pt}\\tbl0%",
          "\\zqb0d\\off{6.0pt}\\resetsize\\qu e\\qu f\\qu g\\en%"}},
        {"slashed", "c4 Gxd4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\shlft8{\\grcu d\\off{-\\noteskip}}\\qu e\\qu f\\qu g\\en%"}},
        // A quarter-note head is 0.4 u narrower: 0.9333 x 6 = 5.6, so 6 pt;
        // the sharp comes first in the big form.
        {"quarter head, stem down, sharp", "c4 Gm0lds4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\shlft6{\\bigsh d\\zql d}\\qu e\\qu f\\qu g\\en%"}},
        {"three flags", "c4 Gm3d4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\shlft8{\\zcccu d}\\qu e\\qu f\\qu g\\en%"}},
        // "X" moves the group further left: (1.3333 + 1) x 6 = 14 pt, in
        // braces from 10 on; .25 gives 9.4998 (9) and .26 gives 9.56 (10).
        {"moved by X1", "c4 GX1d4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\shlft{14}{\\zcu d}\\qu e\\qu f\\qu g\\en%"}},
        {"moved by X.25", "c4 GX.25d4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\shlft9{\\zcu d}\\qu e\\qu f\\qu g\\en%"}},
        {"moved by X.26", "c4 GX.26d4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\shlft{10}{\\zcu d}\\qu e\\qu f\\qu g\\en%"}},
        // After its note: "A" hangs the group on c.
        {"A, single", "c4 GAd4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\gaft{1.5}{\\zcu d}\\qu e\\qu f\\qu g\\en%"}},
        // The octave mark inside the braces is lost to TeX at "}", while the
        // pitch codes go on from it: the transposition is raised by hand.
        // e f g then lie in the upper octave, stems down.
        {"A, single, an octave up",
         "c4 GAc5 e f g /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\gaft{1.5}{\\zcu{'c}}\\advance\\transpose7\\ql e\\ql f\\ql g%", "\\en%"}},
        // Two octaves up and two down are raised and lowered by 14; d e f
        // follow the grace note's octave (d6 stems down, d3 stems up).
        {"A, single, two octaves up",
         "c4 GAc6 d e f /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\gaft{1.5}{\\zcu{''c}}\\advance\\transpose14\\ql d\\ql e%", "\\ql f\\en%"}},
        {"A, single, two octaves down",
         "c45 GAc3 d e f /\n",
         false,
         {"\\pnotes{2.83}\\ql{'c}\\gaft{1.5}{\\zcu{``c}}\\advance\\transpose-14\\qu d\\qu e%", "\\qu f\\en%"}},
        // Only one or two octaves are given back: three write no line.
        {"A, single, three octaves up", "c4 GAc7 d e f /\n", false,
         {"\\pnotes{2.83}\\qu c\\gaft{1.5}{\\zcu{'''c}}\\ql d\\ql e\\ql f\\en%"}},
        // a3 sharp, b3 flat, c4 after c: x = 0, 1.4, 2.4 over levels 27, 28,
        // 29 gives the slope 4.5 x 7.2 / 8.72 = 3.7, so 4, and the start
        // (84 - 4 x 3.8 / 9) / 3 = 27.4, so a. The width starts at 1.33 x 6
        // + 0.5 x 6 for the first note's sharp = 10.98 (11.0), grows by the
        // steps 1.4 u and u and is taken back: 25.38 (25.4).
        {"A, three notes with accidentals",
         "c4 GA3as bf c d e f /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\settiny\\off{11.0pt}\\bsk\\ibu0a4\\bigsh a\\zqb0a%",
          "\\off{8.4pt}\\bigfl b\\zqb0b\\off{6.0pt}\\tbu0\\zqb0c%", "\\off{-25.4pt}\\sk\\resetsize\\qu d\\qu e\\qu f\\en%"}},
        // Postscript, a main note longer than 63 units: the start is lowered
        // by .3 only and the end is a plain \tslur, although the whole note
        // c5 counts as stem down.
        {"slurred to a whole note, postscript", "Gsd5 c05 /\n", true,
         {"\\pnotes{5.66}\\shlft8{\\isd0{'d}{-.3}\\zcu d}\\tslur0c\\wh c\\en%"}},
        // Postscript, grace stems down: the slur starts above, lowered by .3,
        // and ends plainly on the stem-down c5.
        {"slurred with stems down, postscript",
         "Gsld5 c45 d e f /\n",
         true,
         {"\\pnotes{2.83}\\shlft8{\\isu0{'d}{-.3}\\zcl d}\\tslur0c\\ql c\\ql d\\ql e\\ql f%", "\\en%"}},
        // Width 1.33 x 6 = 8.0 pt, then one step of 6: back by 14.0 pt.
        {"A, two notes",
         "c4 G2Ad4 f e f g /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\settiny\\off{ 8.0pt}\\bsk\\ibu0e9\\zqb0d\\off{6.0pt}\\tbu0%",
          "\\zqb0f\\off{-14.0pt}\\sk\\resetsize\\qu e\\qu f\\qu g\\en%"}},
        // "W" inside the bar is drawn in front of the next note, like a group
        // before it; the slur from c takes number 0 and ends on the grace.
        {"W, slurred, inside the bar", "c4 GWsd4 e f g /\n", false,
         {"\\pnotes{2.83}\\islurd0c\\qu c\\shlft8{\\zcu d\\tslur0d}\\qu e\\qu f\\qu g\\en%"}},
        // "W" on the bar's last note, with room: a group of its own.
        {"W at the bar's end", "c4 d e f GWg4 /\n", false,
         {"\\pnotes{2.83}\\qu c\\qu d\\qu e\\qu f\\en%", "\\znotes\\shlft0{\\zcu g}\\en%"}},
        // Both voices of the staff end on a "W" group: the second follows the
        // first without a separator, so its pitch code goes on from the
        // octave of "{'a}" and b (35) is the bare letter, not "{'b}".
        {"W at the bar's end in both voices of a staff",
         "c4 d e f GWa4 //\nc4 d e f GWb4 /\n",
         false,
         {"\\pnotes{2.83}\\ql c\\ql d\\ql e\\ql f\\nextvoice\\qu c\\qu d\\qu e\\qu f\\en%",
          "\\znotes\\shlft0{\\zcu{'a}}\\shlft0{\\zcu b}\\en%"}},
        {"A, slurred", "c4 GAsd4 e f g /\n", false,
         {"\\pnotes{2.83}\\islurd0c\\qu c\\gaft{1.5}{\\zcu d\\tslur0d}\\qu e\\qu f\\qu g\\en%"}},
        // A slur from the group to a main note with its stem up.
        {"slurred to e", "c4 Gsd4 e f g /\n", false,
         {"\\pnotes{2.83}\\qu c\\shlft8{\\islurd0d\\zcu d}\\tslur0e\\qu e\\qu f\\qu g\\en%"}},
        // To a short main note with its stem down under grace stems up: the
        // end is lowered, .6 with the slur fonts, .8 with postscript slurs,
        // which also lower the start by .8.
        {"slurred to c5, fonts",
         "c4 Gsd5 c45 a g /\n",
         false,
         {"\\pnotes{2.83}\\qu c\\shlft8{\\islurd0{'d}\\zcu d}\\ts0c{-.6}\\ql c\\qu a\\qu{`g}%", "\\en%"}},
        {"slurred to c5, postscript",
         "c4 Gsd5 c45 a g /\n",
         true,
         {"\\pnotes{2.83}\\qu c\\shlft8{\\isd0{'d}{-.8}\\zcu d}\\ts0c{-.8}\\ql c\\qu a%", "\\qu{`g}\\en%"}},
        // Postscript, main note with its stem up: the start is lowered by .3.
        {"slurred to e, postscript", "c4 Gsd4 e f g /\n", true,
         {"\\pnotes{2.83}\\qu c\\shlft8{\\isd0d{-.3}\\zcu d}\\tslur0e\\qu e\\qu f\\qu g\\en%"}},
    };
    for (const Row& r : rows) {
        Compiled c(score(r.music), r.ps);
        ASSERT_EQ(c.status, 0) << r.name << "\n" << c.out.str();
        EXPECT_EQ(bar1(c), r.expected) << r.name;
        EXPECT_EQ(c.run->ws.slurbits, 0u) << r.name << ": every slur number is given back";
    }
}

// A group before a note and an "A" group after the same note are told
// apart: the first stands in front of e, the second follows it.
TEST(GraceWriter, BeforeAndAfterOnOneNote) {
    Compiled c(score("c4 Gd4 e GAf4 f g /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(bar1(c), (Lines{"\\pnotes{2.83}\\qu c\\shlft8{\\zcu d}\\qu e\\gaft{1.5}{\\zcu f}\\qu f\\qu g\\en%"}));
}

// At music size 24 a head is 7.2 pt wide: the step to a sharped grace note
// is 1.4 x 7.2 = 10.08 pt, too wide for three characters, and is written
// in four like the shifts around it, not as asterisks.
TEST(GraceWriter, WideStepsAtALargeSize) {
    Compiled c("1 1 4 4 4 4 0 0 1 1 24 0\nPiano\nt\n./\nc4 G2d4 fs4 e f g /\n");
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(bar1(c), (Lines{"\\pnotes{2.83}\\qu c\\settiny\\off{-10.1pt}\\ibu0e6\\zqb0d\\off{10.1pt}\\tbu0%",
                              "\\bigsh f\\zqb0f\\off{10.1pt}\\resetsize\\qu e\\qu f\\qu g\\en%"}));
}

TEST(GraceWriter, Refusals) {
    // The thirteenth slur number, asked for by a grace slur.
    Compiled over(score("(1 (2 (3 (4 c4 (5 (6 (7 (8 d (9 (A (B (C e Gsd4 f /\n"));
    EXPECT_EQ(over.status, 1);
    auto con = over.console();
    ASSERT_GE(con.size(), 2u);
    // The empty line ends the progress line of the bar numbers.
    EXPECT_EQ(con[con.size() - 2], "  Bar 1");
    EXPECT_EQ(con.back(), " You defined the thirteenth slur, one too many!");
    EXPECT_NE(over.log().find("You defined the thirteenth slur, one too many!\n"), std::string::npos);

    // A single grace note moved (1.3333 + 20) x 6 = 128 pt left.
    Compiled far(score("c4 GX20d4 e f g /\n"));
    EXPECT_EQ(far.status, 1);
    // Like the bar writer's other internal stops, the message follows the
    // progress line.
    EXPECT_EQ(far.console().back(), "  Bar 1 Call Dr. Rix if you really want grace note group > 99 pt");
}

// Eight eighths of the upper octave (stems down, nothing sticking out to the
// right) in each of two bars on a line 242 pt wide, the first ending in a
// "W" group. The system is one of 2 bars: fixed space 2/20 + 0.8 + 0.72
// (first system) + 4.5/20 (last) = 1.845, available 242 - 1.845 x 20 - 0.8
// = 204.3 pt; each bar is 8 x 2 + 1 = 17 units, so a unit is 204.3 / 34 =
// 6.0088 pt. The last eighth has 8 x 2 / 8 = 2 units to the bar line, that
// is 2 x 6.0088 - 6 = 6.02 pt, and the group needs (1.3333 + 0.5) x 6 = 11.0:
// it is drawn right after the note, as an "A" group, and bar 2 starts with a
// hard space. The note left 6 x 0.3 = 1.8 pt against 6.02 available, less
// than the group lacks, so the space is the group's: 6 + 11.0 pt over 2
// units. The system then has 242 - 36.9 - 0.8 - 17.0 = 187.3 pt for
// 34 - 2 = 32 units (5.8531 pt each), and the hard space is
// 17.0 - 2 x 5.8531 = 5.3 pt.
TEST(GraceWriter, AfterGroupThatDoesNotFitAtTheBarEnd) {
    const std::string music = "w242 c85 d e f g f e d GWa | c e d f e g f d /\n";
    Compiled c(score(music));
    ASSERT_EQ(c.status, 0) << c.out.str();
    const std::string tex = qtvtest::readfile(c.dir / "job.tex");
    EXPECT_NE(tex.find("\\pnotes{2.00}\\ibl1{'d}2\\qb1c\\qb1d\\qb1e\\tbl1\\qb1f\\ibl1f{-2}\\qb1g\\qb1f%\n"
                       "\\qb1e\\tbl1\\qb1d\\gaft{1.5}{\\zcu a}\\en%\n"
                       "% Bar count 2\n"
                       "\\hardspace{ 5.3pt}%\n"
                       "\\xbar\n"),
              std::string::npos)
        << tex;
    EXPECT_EQ(tex.find("\\znotes\\shlft"), std::string::npos) << "no group is left for the bar's end";

    // A second staff whose whole note fits does not cancel the first
    // staff's need: the same hard space.
    const std::string two = "2 2 4 4 4 4 0 0 1 1 20 0\nPiano\nFlute\ntt\n./\n" + music + "c04 | c /\n";
    Compiled t(two);
    ASSERT_EQ(t.status, 0) << t.out.str();
    EXPECT_NE(qtvtest::readfile(t.dir / "job.tex").find("% Bar count 2\n\\hardspace{ 5.3pt}%\n"), std::string::npos);
}

// Grace notes do not sound: the MIDI file holds the main notes alone, at
// their own times and lengths, and a grace note's sharp does not carry to a
// main note of its level. Quarters of 240 ticks sounding 230; c4 is note 60.
TEST(GraceWriter, GraceNotesAreSilentInMidi) {
    Compiled c(score("It120 c4 Gfs4 f G2Asd4 e e g | c44 GWd4 d e Gxc4 f GWa4 /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    std::vector<std::string> notes;
    for (const miditest::CsvNote& n : miditest::midicsvnotes(c.dir / "job.mid"))
        notes.push_back(n.track + (n.on ? " on" : " off") + n.time + n.note);
    EXPECT_EQ(notes, (Lines{"2 on 0 60",     "2 off 230 60",   "2 on 240 65",    "2 off 470 65",
                            "2 on 480 64",   "2 off 710 64",   "2 on 720 67",    "2 off 950 67",
                            "2 on 960 60",   "2 off 1190 60",  "2 on 1200 62",   "2 off 1430 62",
                            "2 on 1440 64",  "2 off 1670 64",  "2 on 1680 65",   "2 off 1910 65"}));
}

}  // namespace
