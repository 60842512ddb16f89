// What stands at a bar line: bar numbers, bar-start corrections, special
// bar lines, voltas, key and meter changes inside a system, the piece end.
#include "writer/barlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "writertest.h"

namespace {

using Lines = std::vector<std::string>;

// The counts have one, two and three digits to show that the number is written without padding.
TEST(BarLines, BarCountComment) {
    auto run = qtvtest::writerrun({{1}, "t"});
    qtv::writebarcount(*run, 0);
    qtv::writebarcount(*run, 7);
    qtv::writebarcount(*run, 12);
    qtv::writebarcount(*run, 105);
    EXPECT_EQ(run->tex.body, (Lines{"% Bar count 0", "% Bar count 7", "% Bar count 12", "% Bar count 105"}));
}

// Code 1 counts half notes (4/4 has two, 3/2 three) and code 2 dotted halves (6/4 has two). Code 3
// takes the eighth and sixteenth meters in threes: 12/8 gives 12 / 3 = 4. The count never falls
// below one in these rows, as 1/4 and 2/8 show.
TEST(BarLines, DefaultBeamGrouping) {
    struct Row {
        int n, d, code, count;
    } rows[] = {{4, 4, 1, 2}, {2, 4, 1, 1}, {1, 4, 1, 1}, {3, 4, 2, 1}, {6, 4, 2, 2}, {3, 2, 1, 3},
                {2, 2, 1, 2}, {6, 8, 3, 2}, {12, 8, 3, 4}, {2, 8, 3, 1}, {9, 16, 3, 3}};
    for (const auto& r : rows) {
        qtv::BeamGrouping g = qtv::defaultbeamgroup(r.n, r.d);
        EXPECT_EQ(g.code, r.code) << r.n << "/" << r.d;
        EXPECT_EQ(g.count, r.count) << r.n << "/" << r.d;
    }
}

// Music size 20: a note head is 6 pt wide, so a special bar line adds
// factor x 6 - 0.4 points to the system's extra space.
TEST(BarLines, SpecialBarLineMacrosAndWidths) {
    // The widths follow from the factors 1.32 for a single repeat, 2 for a double one, 0.47 for a
    // double bar, 0.83 for a heavy double and 0 for a line end: 1.32 x 6 - 0.4 = 7.52, and the
    // last gives -0.4. Rows with several flags fix which one wins, such as the heavy double over
    // the line end.
    struct Row {
        const char* flags;  // l r d D z
        bool sysstart;
        const char* line;   // "" for none
        double width;
    } rows[] = {
        {"r", false, "\\setrightrepeat", 7.52},
        {"r", true, "\\setrightrepeat", 7.52},
        {"lr", false, "\\setleftrightrepeat", 11.6},
        {"lr", true, "\\setrightrepeat", 7.52},  // the left repeat opens the new line
        {"l", false, "\\setleftrepeat", 7.52},
        {"l", true, "", 0.0},
        {"d", false, "\\setdoublebar", 2.42},
        {"ld", false, "\\setleftrepeat", 7.52},
        {"ld", true, "\\setdoublebar", 2.42},
        {"rd", false, "\\setrightrepeat", 7.52},
        {"D", false, "\\setdoubleBAR", 4.58},
        {"lD", true, "", 0.0},
        {"z", false, "\\setzalaligne", -0.4},
        {"Dz", false, "\\setdoubleBAR", 4.58},
        {"", false, "", 0.0},
    };
    for (const auto& r : rows) {
        // With output off no line is written, but the width must still be added, so both passes
        // expect the same sum.
        for (bool output : {true, false}) {
            auto run = qtvtest::writerrun({{1}, "t"}, output);
            qtv::BarView bar;
            std::string f = r.flags;
            bar.leftrepeat = f.find('l') != std::string::npos;
            bar.rightrepeat = f.find('r') != std::string::npos;
            bar.doublebar = f.find('d') != std::string::npos;
            bar.heavydouble = f.find('D') != std::string::npos;
            bar.lineend = f.find('z') != std::string::npos;
            qtv::specialbarlines(*run, bar, r.sysstart);
            Lines expected;
            if (output && *r.line) expected.push_back(r.line);
            EXPECT_EQ(run->tex.body, expected) << r.flags << " " << r.sysstart;
            EXPECT_NEAR(run->ws.asksum, r.width, 1e-9) << r.flags << " " << r.sysstart;
        }
    }
}

// The call with false writes nothing. The one with true writes a single line that takes one off
// "\barno" before the repeat.
TEST(BarLines, LeftRepeatAtTheLineStart) {
    auto run = qtvtest::writerrun({{1}, "t"});
    qtv::BarView bar;
    bar.leftrepeat = true;
    qtv::leftrepeatatstart(*run, bar, false);
    qtv::leftrepeatatstart(*run, bar, true);
    EXPECT_EQ(run->tex.body, (Lines{"\\advance\\barno-1\\leftrepeat"}));
}

// Each start takes the next text of the list, cut at its first blank, and braces are added when
// more than one character remains. Where a volta ends and another starts at the same bar, the end
// is written first; the last call has only an end and leaves no volta open.
TEST(BarLines, Voltas) {
    auto run = qtvtest::writerrun({{1}, "t"});
    qtv::BarView bar;
    bar.voltatext = {"1", "1,2 and more", "2"};
    bar.voltastart = true;
    qtv::voltas(*run, bar);
    EXPECT_TRUE(run->ws.voltaopen);
    bar.voltaend = true;
    bar.voltabox = false;
    qtv::voltas(*run, bar);
    bar.voltabox = true;
    qtv::voltas(*run, bar);
    bar.voltastart = false;
    qtv::voltas(*run, bar);
    EXPECT_FALSE(run->ws.voltaopen);
    EXPECT_EQ(run->tex.body,
              (Lines{"\\Setvolta1%", "\\endvolta", "\\Setvolta{1,2}%", "\\endvoltabox", "\\Setvolta2%", "\\endvoltabox"}));
}

TEST(BarLines, BarLineInsideASystem) {
    // The opening shared by the rows that change the key but not the meter.
    const std::string keyhead = "\\xbar\\addspace{-\\afterruleskip}\\generalsignature{";
    // The extra for a rest is 0.24 x 20 points for each accidental and 0.55 x 20 for a printed
    // meter. From two sharps to three flats counts 2 + 3 = 5 signs, from one flat to three flats
    // only 3. A meter with printed denominator 0 leaves a plain bar line and no extra, and a
    // pending movement writes nothing at all.
    struct Row {
        int key, keyold;
        bool keychange, meterchange, movement;
        int mtrdenpr;
        Lines lines;
        double mbrextra;  // after a multibar rest starting in this bar
    } rows[] = {
        {0, 0, false, false, false, 4, {"\\xbar"}, 0.0},
        {-3, 2, true, false, false, 4,
         {keyhead + "-3}%", "\\zchangecontext\\addspace{-.5\\afterruleskip}%"}, 0.24 * 5 * 20},
        {-3, -1, true, false, false, 4,
         {keyhead + "-3}%", "\\zchangecontext\\addspace{-.5\\afterruleskip}%"}, 0.24 * 3 * 20},
        {1, 0, true, true, false, 4,
         {"\\generalmeter{\\meterfrac{3}{4}}%", "\\generalsignature{1}\\xchangecontext%"}, (0.55 + 0.24) * 20},
        {0, 0, false, true, false, 4, {"\\generalmeter{\\meterfrac{3}{4}}%", "\\newtimes0%"}, 11.0},
        {0, 0, false, true, false, 0, {"\\xbar"}, 0.0},
        {0, 0, false, true, true, 4, {}, 0.0},
    };
    for (const auto& r : rows) {
        auto run = qtvtest::writerrun({{1}, "t"});
        run->ws.keysig = r.key;
        run->ws.mtrnum = 3;
        run->ws.mtrden = 4;
        run->ws.mtrnumpr = 3;
        run->ws.mtrdenpr = r.mtrdenpr;
        run->ws.movementpending = r.movement;
        // Starting from 0 shows whether the grouping was touched; even the rows that print no
        // meter must regroup.
        run->ws.beamgroupcode = 0;
        qtv::BarView bar;
        bar.keysigold = r.keyold;
        bar.keychange = r.keychange;
        bar.meterchange = r.meterchange;
        // The rest begins in this bar, so the width of the signatures is collected in mbrextra.
        bar.mbrhere = true;
        qtv::barlineinsystem(*run, bar);
        EXPECT_EQ(run->tex.body, r.lines) << r.key << " " << r.meterchange;
        EXPECT_NEAR(run->ws.mbrextra, r.mbrextra, 1e-9) << r.key << " " << r.meterchange;
        // A meter change regroups the beams by the new meter (3/4: one dotted half).
        EXPECT_EQ(run->ws.beamgroupcode, r.meterchange ? 2 : 0);
    }
}

// The symbols r, d and b end with "\endpiece", the other rows with "\Endpiece". An unknown symbol,
// here D, is reported on the console, yet the piece is still closed.
TEST(BarLines, PieceEnd) {
    struct Row {
        char endsym;
        const char* line;
        const char* console;
    } rows[] = {
        {'E', "\\Endpiece", ""},
        {'r', "\\setrightrepeat\\endpiece", ""},
        {'d', "\\setdoublebar\\endpiece", ""},
        {'b', "\\endpiece", ""},
        {'z', "\\setzalaligne\\Endpiece", ""},
        {'D', "\\Endpiece", " R? , ? not \"d\",\"r\",or\"b\",\"z\"; rptfq2:D\n"},
    };
    for (const auto& r : rows) {
        auto run = qtvtest::writerrun({{1}, "t"});
        std::ostringstream out;
        run->io.out = &out;
        run->ws.endsym = r.endsym;
        qtv::piecend(*run);
        EXPECT_EQ(run->tex.body, (Lines{r.line})) << r.endsym;
        EXPECT_EQ(out.str(), r.console);
    }
}

// Inside a system the symbol is turned into a flag of the bar and reset to E. At a system start
// the flag is set too, but the symbol stays pending. The refusal message also depends on the
// place, as the two rows for x show.
TEST(BarLines, EndSymbolOfThePreviousBlock) {
    struct Row {
        char endsym;
        bool sysstart;
        const char* console;  // non-empty: the run stops with it
        bool right, dbl, heavy, barb, lineend;
        char pending;  // the end symbol afterwards
    } rows[] = {
        {'r', false, "", true, false, false, false, false, 'E'},
        {'d', false, "", false, true, false, false, false, 'E'},
        {'D', false, "", false, false, true, false, false, 'E'},
        {'b', false, "", false, false, false, true, false, 'E'},
        // A line-end bar left at a block's end is refused inside a system.
        {'z', false, "\n Illegal symbol with \"R\" at end of input block:z\n", false, false, false, false, false, 'z'},
        {'r', true, "", true, false, false, false, false, 'r'},  // stays for the line break
        {'z', true, "", false, false, false, false, false, 'z'},
        {'x', false, "\n Illegal symbol with \"R\" at end of input block:x\n", false, false, false, false, false, 'x'},
        {'x', true, "\n Illegal end symbol before \"/\"\n", false, false, false, false, false, 'x'},
    };
    for (const auto& r : rows) {
        auto run = qtvtest::writerrun({{1}, "t"});
        std::ostringstream out;
        run->io.out = &out;
        run->ws.endsym = r.endsym;
        qtv::BarView bar;
        if (*r.console) {
            EXPECT_THROW(qtv::applyendsym(*run, bar, r.sysstart), qtv::RunStop);
            EXPECT_EQ(out.str(), r.console);
            // For a refused symbol only the stop and its message are checked; the flag and pending
            // columns of those rows are not compared.
            continue;
        }
        qtv::applyendsym(*run, bar, r.sysstart);
        EXPECT_EQ(bar.rightrepeat, r.right) << r.endsym;
        EXPECT_EQ(bar.doublebar, r.dbl) << r.endsym;
        EXPECT_EQ(bar.heavydouble, r.heavy) << r.endsym;
        EXPECT_EQ(bar.barb, r.barb) << r.endsym;
        EXPECT_EQ(bar.lineend, r.lineend) << r.endsym;
        EXPECT_EQ(run->ws.endsym, r.pending) << r.endsym;
    }
}

// Three one-staff instruments; every previous-bar voice ended with a quarter
// note that filled the last section (step 16, ratio 1), so a staff whose clef
// changes needs 0.3 + 2.3 head widths: 15.6 pt with 6 pt heads. The section
// gives sqrt(8) = 2.828 units.
struct BarStart {
    std::unique_ptr<qtv::Run> run = qtvtest::writerrun({{1, 1, 1}, "ttt"});
    qtv::BarView bar;
    // The argument is the points per unit, which alone decides in these tests how much room the
    // last section offers.
    BarStart(double unitpt) {
        qtv::WriterState& ws = run->ws;
        ws.unitpt = unitpt;
        for (int iv = 1; iv <= 3; ++iv) {
            // The separator written between staves; a clef on staff 2 is thus preceded by one "&",
            // on staff 3 by two.
            ws.staffsep(iv) = '&';
            // One voice to a staff, with voice number and staff number the same.
            bar.nvmx(iv) = 1;
            bar.ivmx(iv, 1) = iv;
            bar.lasttdur(iv) = 16.0;
        }
        // Equal to the last duration of every voice, so that no note ends before the section does.
        bar.secstep = 16.0;
        bar.secratio = 1.0;
    }
    // Sets the flag for the whole bar together with the staff's own flag and code; barstartclefs
    // clears both flags once the clefs are written.
    void clefat(int iv, int code) {
        bar.clefatstart = true;
        bar.clefhere(iv) = true;
        bar.clefcode(iv) = code;
    }
    // The order shows in the output: the changed rest macro comes first, then any hard space, and
    // the clef lines last.
    void steps() {
        qtv::mbrmacrochange(*run, bar);
        qtv::barstartspace(*run, bar);
        qtv::barstartclefs(*run, bar);
    }
};

TEST(BarLines, ClefChangeAtTheBarStart) {
    BarStart b(10.0);  // 10 x 2.828 - 6 = 22.3 pt available: no hard space
    b.clefat(2, 6);
    b.steps();
    // "\setclef26" is staff 2 with code 6. The state keeps the code as the character '6', not as a
    // number.
    EXPECT_EQ(b.run->tex.body, (Lines{"\\znotes&\\qtvclef66\\en%", "\\setclef26%", "\\qtvnewclefs"}));
    EXPECT_EQ(b.run->ws.clefs(2), '6');
    EXPECT_FALSE(b.bar.clefatstart);
    EXPECT_FALSE(b.bar.clefhere(2));
    EXPECT_EQ(b.run->ws.hardlist.count(), 0);
}

TEST(BarLines, ClefChangeThatNeedsAHardSpace) {
    BarStart b(5.0);  // 5 x 2.828 - 6 = 8.1 pt available, 15.6 needed
    b.clefat(1, 1);
    b.steps();
    EXPECT_EQ(b.run->tex.body,
              (Lines{"\\xardspace{    pt}%", "\\znotes\\qtvclef10\\en%", "\\setclef11%", "\\qtvnewclefs"}));
    ASSERT_EQ(b.run->ws.hardlist.count(), 1);
    // The entry holds the points needed plus one head width, 6 + 15.6 = 21.6, against the units of
    // the section. The same two values are added to asksum and askspace, which pointsperunit later
    // takes out of the system's totals.
    EXPECT_NEAR(b.run->ws.hardlist(1).p, 6.0 + 15.6, 1e-9);
    EXPECT_NEAR(b.run->ws.hardlist(1).u, std::sqrt(8.0), 1e-9);
    EXPECT_NEAR(b.run->ws.asksum, 21.6, 1e-9);
    EXPECT_NEAR(b.run->ws.askspace, std::sqrt(8.0), 1e-9);
}

TEST(BarLines, ClefChangeAfterAMultibarRest) {
    // The same narrow spacing that forced a hard space in the test before, so its absence here is
    // due to the rest alone.
    BarStart b(5.0);
    b.clefat(3, 0);
    b.bar.aftermbr = true;
    b.steps();
    // The rest macro takes 0.55 x 20 = 11 pt once; no hard space after a rest.
    EXPECT_EQ(b.run->tex.body,
              (Lines{"\\let\\mbrt\\mbrest\\def\\mbrest#1#2#3{%", "\\mbrt{#1}{#2}{11.0}\\global\\let\\mbrest\\mbrt}%",
                     "\\znotes&&\\qtvclef02\\en%", "\\setclef30%", "\\qtvnewclefs"}));
    EXPECT_EQ(b.run->ws.hardlist.count(), 0);
}

TEST(BarLines, AfterGraceGroupThatDidNotFit) {
    BarStart b(10.0);
    b.bar.overhangflag = true;
    // The group's tail needs 5 points against 1 unit. The entry is again the need plus a head
    // width, 5 + 6 = 11, and carries the tail's unit instead of the section's 2.828.
    b.bar.gracetailpt = 5.0;
    b.bar.gracetailunits = 1.0;
    b.steps();
    // The notes fit (1.8 pt of 22.3); the group's own shortfall decides.
    EXPECT_EQ(b.run->tex.body, (Lines{"\\xardspace{    pt}%"}));
    ASSERT_EQ(b.run->ws.hardlist.count(), 1);
    EXPECT_NEAR(b.run->ws.hardlist(1).p, 11.0, 1e-9);
    EXPECT_NEAR(b.run->ws.hardlist(1).u, 1.0, 1e-9);
}

TEST(BarLines, OverhangThatFitsWritesNothing) {
    BarStart b(10.0);
    b.bar.overhangflag = true;
    // The overhang is given in head widths, and 0.3 of a head is added to it as clearance.
    b.bar.rightover(2) = 1.0;  // 6 x 1.3 = 7.8 pt of 22.3
    b.steps();
    // With no clef change and no rest before the bar, the other two steps add nothing either.
    EXPECT_TRUE(b.run->tex.body.empty());
    EXPECT_EQ(b.run->ws.hardlist.count(), 0);
}

}  // namespace
