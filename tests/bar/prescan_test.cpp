// The extra-space scan in front of each section: what stands in front of a
// note is measured in note-head units u (6 points here) and compared with
// the space the section gives the note (its column distance in spacing
// units times the system's points per unit). Every width below is worked
// out by hand from the scan's rules: accidental 0.7 u, its big form 0.9 u,
// clef 2.0 u, heads set off right 1.0 u, a flag 0.7 u, base gap 0.3 u.
#include <gtest/gtest.h>

#include <cmath>

#include "bartest.h"
#include "language/model.h"
#include "testutil.h"

namespace qtvtest {
namespace {

using Lines = std::vector<std::string>;

// Four sixteenths c d e f (16 units, one column step 4, f(4) = 1.414 units),
// kept out of beams so that each leaves a flag; e carries a sharp.
void sixteenths(BarFixture& f) {
    N c = note(4, 29, kNoBeam), d = note(4, 30, kNoBeam), e = note(4, 31, kNoBeam), g = note(4, 32, kNoBeam);
    e.flgacc = 2;
    f.voice(1, {c, d, e, g});
}

TEST(PreScan, SharpOnASixteenthAfterASixteenth) {
    // At 5 points per unit the column is 7.07 points. In front of e: the
    // flag of d (0.7 u) and the gap (0.3 u) make w = 6.0; the sharp does not
    // fit big (w + 0.9 u = 11.4), so the note needs w + 0.7 u = 10.2 points:
    // one extra skip at e's time 8, measured against 1.414 units. The other
    // notes need only w = 6.0, which fits.
    BarFixture f(1, 16);
    f.run->bs.setup.unitpt = 5.0;
    sixteenths(f);
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{1.41}\\ccu c\\ccu d\\ask     \\sh e\\ccu e\\ccu f\\en%"});
    const qtv::BarState& bs = f.run->bs;
    ASSERT_EQ(bs.extraskip.count(), 1);
    EXPECT_DOUBLE_EQ(bs.extraskip(1).time, 8.0);
    EXPECT_NEAR(bs.extraskip(1).width, 10.2, 1e-9);
    EXPECT_NEAR(bs.extraskip(1).space, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(f.run->ws.asksum, 10.2, 1e-9);
    EXPECT_NEAR(f.run->ws.askspace, std::sqrt(2.0), 1e-9);
    // The placeholder written is handed to the system's list once.
    ASSERT_EQ(f.run->ws.asklist.count(), 1);
    EXPECT_NEAR(f.run->ws.asklist(1).a, 10.2, 1e-9);
}

TEST(PreScan, RoomForTheBigSharp) {
    // At 10 points per unit the column is 14.1 points, more than w + 0.9 u
    // = 11.4: the sharp takes the big form and nothing is recorded.
    BarFixture f(1, 16);
    sixteenths(f);
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{1.41}\\ccu c\\ccu d\\bigsh e\\ccu e\\ccu f\\en%"});
    EXPECT_EQ(f.run->bs.extraskip.count(), 0);
    EXPECT_EQ(f.run->ws.asksum, 0.0);
}

TEST(PreScan, FirstNoteAgainstTheAfterRuleSpace) {
    // The bar's first note is measured against the after-rule space (the
    // bar allowance, in units) and needs one u less: w = 0.3 u - u = -4.2.
    // With 1.0 unit (10 points) the sharp fits big (10 > -4.2 + 5.4); with
    // no allowance it stays plain and needs w + 0.7 u = 0: no skip either.
    for (double allow : {1.0, 0.0}) {
        SCOPED_TRACE(allow);
        BarFixture f(1, 16);
        f.run->ws.lay.barallow = allow;
        N c = note(16, 29);
        c.flgacc = 2;
        f.voice(1, {c});
        EXPECT_EQ(f.bar(), Lines{allow > 0 ? "\\pnotes{2.83}\\bigsh c\\qu c\\en%" : "\\pnotes{2.83}\\sh c\\qu c\\en%"});
        EXPECT_EQ(f.run->bs.extraskip.count(), 0);
    }
}

TEST(PreScan, NoteAfterAChordWithASecond) {
    // Eighths c (with the chord note d) and e, out of beams, 3 points per
    // unit: the columns are f(8) = 2.0 units, 6 points. The chord's stem is
    // up, so d is set off to the right, and e needs 1.0 u + 0.3 u = 7.8
    // points: a skip at time 8 against 2.0 units.
    BarFixture f(1, 16);
    f.run->bs.setup.unitpt = 3.0;
    f.voice(1, {note(8, 29, kNoBeam), note(8, 31, kNoBeam)});
    qtv::ScoreModel& sm = f.run->sm;
    int k = qtv::addchordnote(sm);
    sm.crdnote(k) = 1u | (1u << 8) | (30u << 12);
    sm.flgchd(1, 1) |= bit(10);
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.00}\\rq d\\cu c\\ask     \\cu e\\en%"});
    EXPECT_TRUE(qtv::bittest(sm.flgrest(1, 1), qtv::kRightOffBit));
    ASSERT_EQ(f.run->bs.extraskip.count(), 1);
    EXPECT_DOUBLE_EQ(f.run->bs.extraskip(1).time, 8.0);
    EXPECT_NEAR(f.run->bs.extraskip(1).width, 7.8, 1e-9);
    EXPECT_NEAR(f.run->bs.extraskip(1).space, 2.0, 1e-9);
}

TEST(PreScan, ClefChangeBeforeAFlatInACrowdedBar) {
    // "c4 d Cb ef f" at 5 points per unit (columns of 2.83 units, 14.1
    // points). In front of e: the clef 2.0 u and the gap 0.3 u make w =
    // 13.8; with the flat's 0.7 u the note needs 18.0 points: a skip at time
    // 32. The clef stands left of the flat, moved by its 4.2 points. From the
    // clef on the middle line is 23 (octave -2); the flat's pitch code sets
    // the octave, so the note needs no mark. The last macro would make 73
    // characters, so the line breaks before it.
    BarFixture f(1);
    f.run->bs.setup.unitpt = 5.0;
    f.run->ws.outputmode = true;
    f.run->ws.noinst = 1;
    f.run->ws.nsperi(1) = 1;
    f.run->sm.nclefch(1) = 2;
    f.run->sm.clefchtime.grow(1, 2);
    f.run->sm.clefchmid.grow(1, 2);
    f.run->sm.clefchtime(1, 2) = 32.0;
    f.run->sm.clefchmid(1, 2) = 23;
    N e = note(16, 31, bit(11) | (6u << 12) | bit(15));
    e.flgacc = 1;
    f.voice(1, {note(16, 29), note(16, 30), e, note(16, 32)});
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.83}\\qu c\\qu d\\en%", "\\setclef16%", "\\qtvnewclefs",
                              "\\pnotes{2.83}\\ask     \\off{-4.2pt}\\qtvclef66\\off{4.2pt}\\fl{''E}\\ql E%",
                              "\\ql F\\en%"}));
    EXPECT_NEAR(f.run->bs.clefshift(1), 4.2, 1e-9);
    ASSERT_EQ(f.run->bs.extraskip.count(), 1);
    EXPECT_DOUBLE_EQ(f.run->bs.extraskip(1).time, 32.0);
    EXPECT_NEAR(f.run->bs.extraskip(1).width, 18.0, 1e-9);
}

TEST(PreScan, GraceGroupShiftedLeftOfTheAccidental) {
    // One grace note (multiplicity 1) before the second quarter, which has a
    // sharp: the group measures 1.3333 u and is shifted left by that and the
    // sharp's 0.7 u (12.2 points); in front of the note stand 1.3333 u +
    // 0.2 u + 0.3 u = 11.0 points, and at 10 points per unit the column's
    // 28.3 points leave room for the big sharp.
    BarFixture f(1, 32);
    N d = note(16, 30, bit(4));
    d.flgacc = 2;
    f.voice(1, {note(16, 29), d});
    qtv::ScoreModel& sm = f.run->sm;
    int g = qtv::addgracegroup(sm);
    sm.gracev(g) = 1;
    sm.graceip(g) = 2;
    sm.gracefirst(g) = qtv::addgracenote(sm);
    sm.gracen(g) = 1;
    sm.gracemult(g) = 1;
    f.bar();
    EXPECT_NEAR(f.run->bs.graceshift(g), 6.0 * (1.3333 + 0.7), 1e-9);
    EXPECT_TRUE(qtv::bittest(sm.flgacc(1, 2), qtv::kAccBigBit));
    EXPECT_EQ(f.run->bs.extraskip.count(), 0);
}

TEST(PreScan, WidthsInFrontOfTheSecondNote) {
    // Two quarters c d on a system so crowded (0.01 points per unit) that
    // whatever stands in front of d is recorded: the width of each row,
    // with u = 6 points and the gap 0.3 u = 1.8 always in.
    struct Row {
        const char* name;
        void (*marks)(qtv::ScoreModel&);
        double width;
    };
    const Row rows[] = {
        // The arpeggio mark, 1.7 u.
        {"arpeggio", [](qtv::ScoreModel& sm) { qtv::bitset(sm.flgorn(1, 2), qtv::kArpeggioBit); }, 12.0},
        // The ornament "(" counts as an accidental: 0.3 u + 0.7 u.
        {"ornament (", [](qtv::ScoreModel& sm) { qtv::bitset(sm.flgorn(1, 2), qtv::kOrnLParenBit); }, 6.0},
        // Option "c" widens the accidental 1.4 times: 1.8 + 0.98 u.
        {"cautionary sharp",
         [](qtv::ScoreModel& sm) {
             sm.flgacc(1, 2) = 2;
             qtv::bitset(sm.flgorn(1, 2), qtv::kOrnOptCBit);
         },
         1.8 + 0.98 * 6.0},
        // "<0.65": 13/20 u more, 1.8 + 3.9 + 4.2.
        {"sharp moved left", [](qtv::ScoreModel& sm) { sm.flgacc(1, 2) = 2 | (94u << 10); }, 9.9},
        // A main note set off to the left makes room for a whole head.
        {"flat on a note set off left",
         [](qtv::ScoreModel& sm) {
             sm.flgacc(1, 2) = 1;
             qtv::bitset(sm.flgchd(1, 2), qtv::kMainLeftBit);
         },
         12.0},
        // An accidental with option "i" is not printed: nothing in front.
        {"unprinted sharp", [](qtv::ScoreModel& sm) { sm.flgacc(1, 2) = 2 | (1u << qtv::kAccOptIBit); }, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BarFixture f(1, 32);
        f.run->bs.setup.unitpt = 0.01;
        f.voice(1, {note(16, 29), note(16, 30)});
        r.marks(f.run->sm);
        f.bar();
        const qtv::BarState& bs = f.run->bs;
        if (r.width == 0.0) {
            EXPECT_EQ(bs.extraskip.count(), 0);
            continue;
        }
        ASSERT_EQ(bs.extraskip.count(), 1);
        EXPECT_DOUBLE_EQ(bs.extraskip(1).time, 16.0);
        EXPECT_NEAR(bs.extraskip(1).width, r.width, 1e-9);
    }
}

TEST(PreScan, TwoStavesAtOneTimeKeepTheLargerSkip) {
    // Quarters c d on two staves, d sharp on the first and a cautionary
    // flat on the second: 6.0 and 1.8 + 0.98 u = 7.68 points at time 16.
    // One skip stays, the larger, and each staff writes it in front of d.
    BarFixture f(2, 32);
    f.run->bs.setup.unitpt = 0.01;
    N d1 = note(16, 30), d2 = note(16, 30);
    d1.flgacc = 2;
    d2.flgacc = 1;
    d2.flgorn = bit(qtv::kOrnOptCBit);
    f.voice(1, {note(16, 29), d1});
    f.voice(2, {note(16, 29), d2});
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.83}\\qu c\\ask     \\sh d\\qu d&\\qu c\\ask     \\fl d\\qu d\\en%"});
    ASSERT_EQ(f.run->bs.extraskip.count(), 1);
    EXPECT_NEAR(f.run->bs.extraskip(1).width, 7.68, 1e-9);
    EXPECT_EQ(f.run->ws.asklist.count(), 2);
}

TEST(PreScan, DottedNoteLeavesItsDot) {
    // A dotted quarter and an eighth (2/4): in front of the eighth the dot
    // (0.7 u) and the gap make 6.0 points, more than the dotted quarter's
    // column of f(24) = 3.46 units gives at 1 point per unit.
    BarFixture f(1, 32);
    f.run->bs.setup.unitpt = 1.0;
    f.voice(1, {note(24, 29), note(8, 30, kNoBeam)});
    f.bar();
    ASSERT_EQ(f.run->bs.extraskip.count(), 1);
    EXPECT_DOUBLE_EQ(f.run->bs.extraskip(1).time, 24.0);
    EXPECT_NEAR(f.run->bs.extraskip(1).width, 6.0, 1e-9);
}

TEST(PreScan, PointShiftAddsItsWidthAtItsTime) {
    // "c4 X2 d e f": the point shift of 12 points recorded at block time 16
    // becomes an extra skip at d; it is fixed space the first pass counted,
    // so the system's extra-space totals do not grow.
    BarFixture f(1);
    f.voice(1, {note(16, 29), note(16, 30), note(16, 31), note(16, 32)});
    qtv::ScoreModel& sm = f.run->sm;
    qtv::bitset(sm.flgorn(1, 2), qtv::kPendingPShiftBit);
    sm.npshift = 1;
    sm.pshift.grow(1);
    sm.pshifttime.grow(1);
    sm.pshift(1) = 12.0;
    sm.pshifttime(1) = 16.0;
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.83}\\qu c\\ask     \\qu d\\qu e\\qu f\\en%"});
    ASSERT_EQ(f.run->bs.extraskip.count(), 1);
    EXPECT_NEAR(f.run->bs.extraskip(1).width, 12.0, 1e-9);
    EXPECT_EQ(f.run->bs.extraskip(1).space, 0.0);
    EXPECT_EQ(f.run->ws.asksum, 0.0);
    // A pending shift with none recorded is an inconsistency.
    BarFixture g(1);
    g.voice(1, {note(16, 29), note(16, 30), note(16, 31), note(16, 32)});
    qtv::bitset(g.run->sm.flgorn(1, 3), qtv::kPendingPShiftBit);
    EXPECT_THROW(g.bar(), qtv::RunStop);
    EXPECT_EQ(g.console.str(), " You should note BEEE here in addask!\n");
}

TEST(PreScan, PointShiftInsideAnXtupletIsFound) {
    // "c4x3 d X1 e f4 g2": the shift is recorded inside the xtuplet, where
    // the group's times are shares of it; the run goes through and the
    // skip stands in front of e, the note after the shift.
    TempDir dir;
    writefile(dir / "p.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nc4x3 d X1 e f4 g2 /\n");
    Result r = runinprocess(dir.path(), {"p"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(readfile(dir / "p.tex").find("\\qb1d\\ast{"), std::string::npos);
}

}  // namespace
}  // namespace qtvtest
