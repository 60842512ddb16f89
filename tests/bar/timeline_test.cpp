// The note timeline: time order of all voices' notes, xtuplet shares,
// spacing sections and column positions.
#include <gtest/gtest.h>

#include <cmath>

#include "bartest.h"
#include "language/model.h"

namespace qtvtest {
namespace {

using qtv::BarState;

void expectsection(const BarState& bs, int ib, int first, int last, double step, double ratio) {
    EXPECT_EQ(bs.secfirst(ib), first) << "section " << ib;
    EXPECT_EQ(bs.seclast(ib), last) << "section " << ib;
    EXPECT_NEAR(bs.secstep(ib), step, 1e-9) << "section " << ib;
    EXPECT_NEAR(bs.secratio(ib), ratio, 1e-9) << "section " << ib;
}

TEST(Timeline, HalfAgainstTwoQuartersSharesTheFirstColumn) {
    BarFixture f(2, 32);
    f.voice(1, {note(32, 29)});
    f.voice(2, {note(16, 29), note(16, 30)});
    qtv::bartimeline(*f.run);
    const BarState& bs = f.run->bs;
    ASSERT_EQ(bs.ntimed, 3);
    int want[3][2] = {{1, 1}, {2, 1}, {2, 2}};
    double times[3] = {0, 0, 16};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(bs.tvoice(k), want[k - 1][0]);
        EXPECT_EQ(bs.tnote(k), want[k - 1][1]);
        EXPECT_EQ(bs.ttime(k), times[k - 1]);
        // Each note knows its list entry.
        EXPECT_EQ(qtv::readbits(f.run->sm.flgchd(bs.tvoice(k), bs.tnote(k)), 8, 0), static_cast<unsigned>(k));
    }
    EXPECT_EQ(bs.dtcol(1), 0.0);
    EXPECT_EQ(bs.dtcol(2), 16.0);
    ASSERT_EQ(bs.nsect, 1);
    expectsection(bs, 1, 1, 3, 16, 1.0);
}

TEST(Timeline, DottedQuarterAgainstQuartersGivesThreeSections) {
    BarFixture f(2, 32);
    f.voice(1, {note(24, 29), note(8, 30)});
    f.voice(2, {note(16, 29), note(16, 30)});
    qtv::bartimeline(*f.run);
    const BarState& bs = f.run->bs;
    ASSERT_EQ(bs.ntimed, 4);
    ASSERT_EQ(bs.nsect, 3);
    expectsection(bs, 1, 1, 2, 16, 1.0);
    // Both notes sounding at 16 outlast the step of 8: ratio 8/16.
    expectsection(bs, 2, 3, 3, 8, 0.5);
    expectsection(bs, 3, 4, 4, 8, 1.0);
    // Columns: f(16) = 2.828 wide, then f(16) x 0.5, then f(8) = 2.
    double w1 = std::sqrt(8.0);
    EXPECT_NEAR(bs.xpos(1, 1), 0.0, 1e-9);
    EXPECT_NEAR(bs.xpos(1, 2), 0.0, 1e-9);
    EXPECT_NEAR(bs.xpos(2, 2), w1, 1e-9);
    EXPECT_NEAR(bs.xpos(2, 1), w1 + 0.5 * w1, 1e-9);
}

TEST(Timeline, XtupletSharesAndItsAutomaticBeam) {
    BarFixture f(1, 32);
    // A triplet of eighths (total 16 on its last note), then a quarter; the
    // second note of the triplet is doubled.
    N second = note(0, 30);
    second.flgacc = bit(18);
    f.voice(1, {note(0, 29), second, note(16, 31), note(16, 32)});
    EXPECT_NEAR(qtv::fnote(*f.run, 1, 1), 4.0, 1e-9);
    EXPECT_NEAR(qtv::fnote(*f.run, 1, 2), 8.0, 1e-9);
    EXPECT_NEAR(qtv::fnote(*f.run, 1, 3), 4.0, 1e-9);
    EXPECT_NEAR(qtv::fnote(*f.run, 1, 4), 16.0, 1e-9);
    f.run->sm.flgacc(1, 2) = 0;
    EXPECT_NEAR(qtv::fnote(*f.run, 1, 2), 16.0 / 3.0, 1e-9);

    f.run->bs.setup.ibar = 2;  // bar 2 of the block: beams are in block time
    f.run->sm.ipbarend(1, 2) = 4;
    f.run->sm.ipbarend(1, 1) = 0;
    qtv::bartimeline(*f.run);
    EXPECT_NEAR(f.run->bs.barstart, 32.0, 1e-9);
    EXPECT_EQ(f.run->bs.nxtup, 1);
    // The automatic forced beam, from 32 to 48 in block time, joins the
    // three notes of the xtuplet; its direction follows their mean level.
    const qtv::BeamState& bm = f.run->bm;
    ASSERT_EQ(bm.nbeams(1), 1);
    EXPECT_EQ(bm.beamfirst(1, 1), 1);
    EXPECT_EQ(bm.beamlast(1, 1), 3);
    EXPECT_EQ(bm.beamdir(1, 1), 'u');
}

TEST(Timeline, XtupletInsideAForcedBeamGetsNoBeamOfItsOwn) {
    BarFixture f(1, 32);
    f.run->sm.nfbeam(1) = 1;
    f.run->sm.fbstart.grow(1, 1);
    f.run->sm.fbstart(1, 1) = 0.0;
    f.run->sm.fbend.grow(1, 1);
    f.run->sm.fbend(1, 1) = 16.0;
    f.run->sm.fbkind.grow(1, 1);
    f.run->sm.fbkind(1, 1) = 'l';
    f.voice(1, {note(0, 29), note(0, 30), note(16, 31), note(16, 32)});
    qtv::bartimeline(*f.run);
    // Only the written beam, with its own direction.
    const qtv::BeamState& bm = f.run->bm;
    ASSERT_EQ(bm.nbeams(1), 1);
    EXPECT_EQ(bm.beamfirst(1, 1), 1);
    EXPECT_EQ(bm.beamlast(1, 1), 3);
    EXPECT_EQ(bm.beamdir(1, 1), 'l');
}

TEST(Timeline, ClefChangeStartsItsColumnsSection) {
    BarFixture f(2, 64);
    f.clef(2, 23);
    f.voice(1, {note(16, 29), note(16, 30), note(16, 31), note(16, 32)});
    // The bass staff's clef change at its third note, a time shared with
    // the treble staff's third note.
    f.voice(2, {note(16, 22), note(16, 23), note(16, 24, bit(15)), note(16, 25)});
    qtv::bartimeline(*f.run);
    const BarState& bs = f.run->bs;
    ASSERT_EQ(bs.nsect, 2);
    expectsection(bs, 1, 1, 4, 16, 1.0);
    expectsection(bs, 2, 5, 8, 16, 1.0);
    EXPECT_TRUE(qtv::bittest(f.run->sm.flgbeam(1, 3), qtv::kClefAtTimeBit));
    EXPECT_FALSE(qtv::bittest(f.run->sm.flgbeam(2, 3), qtv::kClefAtTimeBit));
}

TEST(Timeline, BarLineMarksOfVoiceOneBreakSections) {
    // A left repeat, a segno and a key change before voice 1's third note
    // each start a new section; the same flag on another voice does not.
    struct Row {
        int voice;
        std::uint32_t N::*word;
        int bitno;
        int nsect;
    };
    const Row rows[] = {
        {1, &N::flgbeam, 5, 2},
        {1, &N::flgorn, 4, 2},
        {1, &N::flgbeam, 26, 2},
        {2, &N::flgbeam, 5, 1},
    };
    for (const Row& r : rows) {
        BarFixture f(2, 64);
        std::vector<N> marked = {note(16, 29), note(16, 30), note(16, 31), note(16, 32)};
        marked[2].*r.word = bit(r.bitno);
        std::vector<N> plain = {note(16, 29), note(16, 30), note(16, 31), note(16, 32)};
        f.voice(1, r.voice == 1 ? marked : plain);
        f.voice(2, r.voice == 2 ? marked : plain);
        qtv::bartimeline(*f.run);
        EXPECT_EQ(f.run->bs.nsect, r.nsect) << r.bitno << " voice " << r.voice;
    }
}

TEST(Timeline, XtupletWithoutItsTotalStops) {
    BarFixture f(1, 32);
    f.voice(1, {note(0, 29), note(0, 30)});
    for (int ip = 1; ip <= qtv::kNoteSlots; ++ip) f.run->sm.notedur(1, ip) = 0;
    try {
        qtv::fnote(*f.run, 1, 1);
        FAIL() << "no stop";
    } catch (const qtv::RunStop& s) {
        EXPECT_EQ(s.status, 1);
    }
    EXPECT_EQ(f.console.str(), " Program error in fnote, send source to Dr. Rix\n");
}

TEST(Timeline, MoreNotesThanTheListHoldsAreRefused) {
    BarFixture f(2, 128);
    std::vector<N> many(128, note(1, 29));
    f.voice(1, many);
    f.voice(2, many);
    EXPECT_THROW(qtv::bartimeline(*f.run), qtv::RunStop);
    EXPECT_NE(f.console.str().find("More than 255 notes in one bar"), std::string::npos);
}

}  // namespace
}  // namespace qtvtest
