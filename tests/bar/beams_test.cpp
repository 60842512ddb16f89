// Beam grouping: automatic beams by the meter's beat patterns, forced beams,
// multiplicities and directions. Expected beams are worked out by hand from
// the slot patterns of each meter.
#include "bar/beams.h"

#include <gtest/gtest.h>

#include "bar/beamfixture.h"
#include "language/model.h"

using qtvtest::BeamBar;
using qtvtest::BeamNote;

namespace {

struct MeterCase {
    const char* name;
    int lenbar, groups, code;
    std::vector<BeamNote> notes;
    const char* beams;
};

// Eighths on level 30 (below the treble middle line) beam upwards; the
// grouping follows the meter's beat patterns.
TEST(FindBeam, GroupsByMeter) {
    const BeamNote e{8, 30}, q{16, 30}, h{32, 30}, s{4, 30}, de{12, 30};
    const std::vector<MeterCase> cases = {
        {"4/4 eight eighths", 64, 2, 1, {e, e, e, e, e, e, e, e}, "1-4u 5-8u"},
        {"4/4 e e q e e q", 64, 2, 1, {e, e, q, e, e, q}, "1-2u 4-5u"},
        {"4/4 dotted eighth pairs cut to a quarter", 64, 2, 1, {de, s, e, e, de, s, e, e},
         "1-2u 3-4u 5-6u 7-8u"},
        {"3/4 six eighths", 48, 1, 2, {e, e, e, e, e, e}, "1-6u"},
        {"3/4 e e q e e", 48, 1, 2, {e, e, q, e, e}, "1-2u 4-5u"},
        {"6/8 six eighths", 48, 2, 3, {e, e, e, e, e, e}, "1-3u 4-6u"},
        {"6/8 eighth-quarter does not beam", 48, 2, 3, {e, q, e, q}, ""},
        {"2/2 four sixteenths and a quarter", 64, 2, 1, {s, s, s, s, q, h}, "1-4u"},
        {"quarter notes never beam", 64, 2, 1, {q, q, q, q}, ""},
        {"a lone eighth between quarters", 64, 2, 1, {q, e, q, e, q, q}, ""},
    };
    for (const auto& c : cases) {
        BeamBar b(c.lenbar);
        b.voice(1, c.notes);
        qtv::beamvoice(b.run, b.clk, 1, 0.0, c.groups, c.code);
        EXPECT_EQ(b.beams(1), c.beams) << c.name;
    }
}

TEST(FindBeam, SetsMultiplicityFields) {
    BeamBar b(64);
    b.voice(1, {{12, 30}, {4, 30}, {8, 30}, {8, 30}, {32, 30}});
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "1-2u 3-4u");
    EXPECT_EQ(b.field(1, 1), 9);   // dotted eighth: one beam
    EXPECT_EQ(b.field(1, 2), 10);  // sixteenth: two beams
    EXPECT_EQ(b.field(1, 3), 9);
    EXPECT_EQ(b.field(1, 5), 0);   // not in a beam
}

// A rest and a note with option "a" are not beamable, so they split the beat.
TEST(FindBeam, RestsAndOptionAKeepNotesOut) {
    BeamBar b(64);
    b.voice(1, {{8, 30}, {8, 30, true}, {8, 30}, {8, 30}, {32, 30}});
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "3-4u");

    BeamBar a(64);
    a.voice(1, {{8, 30}, {8, 30}, {8, 30}, {8, 30}, {32, 30}});
    qtv::bitset(a.run.sm.flgbeam(1, 2), qtv::kOptABit);
    qtv::beamvoice(a.run, a.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(a.beams(1), "3-4u");
}

// 64ths are paired with a neighbour so that beam slots stay whole 32nds.
TEST(FindBeam, PairsSixtyFourths) {
    // Dotted 32nd + 64th form one 16th-long entry; the beam covers all four.
    BeamBar b(64);
    b.voice(1, {{3, 30}, {1, 30}, {4, 30}, {8, 30}, {16, 30}, {32, 30}});
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "1-4u");
    EXPECT_EQ(b.field(1, 1), 11);
    EXPECT_EQ(b.field(1, 2), 12);

    // A beam ending on an odd time is extended to the 64th that follows.
    BeamBar c(64);
    c.voice(1, {{8, 30}, {7, 30}, {1, 30}, {16, 30}, {32, 30}});
    qtv::beamvoice(c.run, c.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(c.beams(1), "1-3u");
}

TEST(BeamPlan, DirectionFromMeanLevel) {
    struct Case {
        const char* name;
        int mid;
        bool midlinedown;
        std::vector<BeamNote> notes;
        char dir;
    };
    const std::vector<Case> cases = {
        {"below the treble middle line", 35, false, {{8, 30}, {8, 33}}, 'u'},
        {"above it", 35, false, {{8, 38}, {8, 40}}, 'l'},
        {"mean exactly on the line", 35, false, {{8, 34}, {8, 36}}, 'l'},
        {"bass, on the line, option off", 23, false, {{8, 22}, {8, 24}}, 'l'},
        {"bass, on the line, option on", 23, true, {{8, 22}, {8, 24}}, 'u'},
        {"treble, on the line, option on", 35, true, {{8, 34}, {8, 36}}, 'l'},
        {"rests do not count", 35, false, {{8, 40}, {8, 0, true}, {8, 30}, {8, 30}}, 'u'},
        {"only rests", 35, false, {{8, 0, true}, {8, 0, true}}, 'l'},
    };
    for (const auto& c : cases) {
        BeamBar b(64);
        b.run.sm.clefchmid.grow(1, 1);
        b.run.sm.clefchmid(1, 1) = c.mid;
        b.run.sm.midlinedown = c.midlinedown;
        b.voice(1, c.notes);
        b.run.bm.nbeams(1) = 1;
        qtv::beamplan(b.run, b.clk, 1, 1, 1, static_cast<int>(c.notes.size()), 0);
        EXPECT_EQ(b.run.bm.beamdir(1, 1), c.dir) << c.name;
    }
}

// In a staff with two voices the upper (second) voice beams up and the
// first down, whatever the pitches; a forced kind "x" is automatic too.
TEST(BeamPlan, TwoVoicesFixTheDirection) {
    BeamBar b(64);
    b.secondvoice(1, 2);
    b.voice(1, {{8, 20}, {8, 20}, {16, 20}, {32, 20}});
    b.voice(2, {{8, 45}, {8, 45}, {16, 45}, {32, 45}});
    b.forced(2, 0.0, 16.0, 'x');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    qtv::beamvoice(b.run, b.clk, 2, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "1-2l");
    EXPECT_EQ(b.beams(2), "1-2u");
}

TEST(StemDir, SingleNotes) {
    BeamBar b(64);
    b.voice(1, {{16, 30}, {16, 40}, {16, 35}, {16, 40}});
    qtv::bitset(b.run.sm.flgbeam(1, 4), qtv::kStemForcedBit);
    qtv::bitset(b.run.sm.flgbeam(1, 4), qtv::kStemUpBit);
    EXPECT_EQ(qtv::stemdir(b.run, b.clk, 1, 1), 'u');
    EXPECT_EQ(qtv::stemdir(b.run, b.clk, 1, 2), 'l');
    EXPECT_EQ(qtv::stemdir(b.run, b.clk, 1, 3), 'l');
    EXPECT_EQ(qtv::stemdir(b.run, b.clk, 1, 4), 'u');  // forced up
    b.secondvoice(1, 2);
    EXPECT_EQ(qtv::stemdir(b.run, b.clk, 1, 1), 'l');  // first of two voices
}

// Forced beams: the kind letter fixes the direction ("f" flips the automatic
// one), their slots are kept out of the automatic beams, and beams are held
// in the order of their first notes.
TEST(ForcedBeams, KindsAndMasking) {
    struct Case {
        char kind;
        const char* beams;
    };
    // Notes above the middle line: the automatic direction is down.
    for (const Case& c : {Case{'u', "1-2u 3-4l"}, Case{'l', "1-2l 3-4l"}, Case{'f', "1-2u 3-4l"},
                          Case{'x', "1-2l 3-4l"}}) {
        BeamBar b(64);
        b.voice(1, {{8, 40}, {8, 40}, {8, 40}, {8, 40}, {32, 40}});
        b.forced(1, 0.0, 16.0, c.kind);
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        EXPECT_EQ(b.beams(1), c.beams) << c.kind;
    }
    // A forced beam on the second pair is recorded first but sorted after
    // the automatic beam on the first pair.
    BeamBar b(64);
    b.voice(1, {{8, 40}, {8, 40}, {8, 40}, {8, 40}, {32, 40}});
    b.forced(1, 16.0, 32.0, 'u');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "1-2l 3-4u");
}

TEST(ForcedBeams, UsedBeamsLeaveTheList) {
    // Second bar of a block: block times 64..128.
    BeamBar b(64);
    b.voice(1, {{8, 30}, {8, 30}, {8, 30}, {8, 30}, {32, 30}});
    b.forced(1, 64.0, 80.0, 'l');    // notes 1-2 of this bar
    b.forced(1, 128.0, 144.0, 'u');  // in the next bar: kept
    qtv::beamvoice(b.run, b.clk, 1, 64.0, 2, 1);
    EXPECT_EQ(b.beams(1), "1-2l 3-4u");
    EXPECT_EQ(b.run.sm.nfbeam(1), 1);
    EXPECT_EQ(b.run.sm.fbstart(1, 1), 128.0);
    EXPECT_EQ(b.run.sm.fbkind(1, 1), 'u');
}

// A forced beam whose ends miss the notes is not drawn, but its slots
// (4/2 = 2 through 16/2 - 1 = 7) are still kept from the automatic beams:
// the eighths on slots 0-3 and 4-7 are left with slots 0-1 covered, which
// no pattern joins.
TEST(ForcedBeams, TimingProblemWarnsAndSkips) {
    BeamBar b(64);
    b.voice(1, {{8, 30}, {8, 30}, {16, 30}, {32, 30}});
    b.forced(1, 4.0, 16.0, 'u');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.out.str(), "\n Timing problem w/ forced beams\n");
    EXPECT_EQ(b.beams(1), "");
    EXPECT_EQ(b.run.sm.nfbeam(1), 0);
    // The same forced beam in the second half leaves the first pair to the
    // automatic beams.
    BeamBar c(64);
    c.voice(1, {{8, 30}, {8, 30}, {8, 30}, {8, 30}, {32, 30}});
    c.forced(1, 20.0, 32.0, 'u');
    qtv::beamvoice(c.run, c.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(c.beams(1), "1-2u");
}

// A forced beam may hold rests; one that starts on a rest hands its height
// numbers to the later notes.
TEST(ForcedBeams, RestsInsideAndAtTheStart) {
    BeamBar b(64);
    b.voice(1, {{8, 0, true}, {8, 30}, {8, 0, true}, {8, 30}, {32, 30}});
    b.forced(1, 0.0, 32.0, 'x');
    std::uint32_t numbers = (42u << 11) | (28u << 17);
    b.run.sm.flgchd(1, 1) |= numbers;
    b.run.sm.flgbeam(1, 1) |= 2u << 27;
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "1-4u");
    for (int ip = 2; ip <= 4; ++ip) {
        EXPECT_EQ(qtv::readbits(b.run.sm.flgchd(1, ip), 12, 11), (42u | (28u << 6))) << ip;
        EXPECT_EQ(qtv::readbits(b.run.sm.flgbeam(1, ip), 2, 27), 2u) << ip;
    }
    EXPECT_EQ(qtv::readbits(b.run.sm.flgchd(1, 5), 12, 11), 0u);
}

TEST(ForcedBeams, ForcedMultiplicity) {
    BeamBar b(64);
    b.voice(1, {{8, 30}, {8, 30}, {16, 30}, {32, 30}});
    b.forced(1, 0.0, 16.0, 'x');
    b.run.sm.flgbeam(1, 1) |= (1u << 21) | (3u << 22);
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.field(1, 1), 11);
    EXPECT_EQ(b.field(1, 2), 9);
}

// The notes of an xtuplet share one multiplicity from their count and total.
TEST(BeamPlan, XtupletMultiplicity) {
    struct Case {
        const char* name;
        std::vector<BeamNote> notes;
        int doubled;  // note with option D, 0 none
        int field;    // field of the notes that are not doubled
    };
    const std::vector<Case> cases = {
        {"triplet of eighths in 16", {{0, 30}, {0, 30}, {16, 30}}, 0, 9},
        {"sextuplet in 16", {{0, 30}, {0, 30}, {0, 30}, {0, 30}, {0, 30}, {16, 30}}, 0, 10},
        {"triplet of quarters in 32", {{0, 30}, {0, 30}, {32, 30}}, 0, 8},
        {"doubled first note of a triplet", {{0, 30}, {16, 30}}, 1, 9},
    };
    for (const auto& c : cases) {
        BeamBar b(64);
        auto notes = c.notes;
        b.voice(1, notes);
        int n = static_cast<int>(notes.size());
        if (c.doubled) qtv::bitset(b.run.sm.flgacc(1, c.doubled), qtv::kXtupDBit);
        b.run.bm.nbeams(1) = 1;
        qtv::beamplan(b.run, b.clk, 1, 1, 1, n, 0);
        for (int ip = 1; ip <= n; ++ip)
            EXPECT_EQ(b.field(1, ip), ip == c.doubled ? c.field - 1 : c.field) << c.name << " " << ip;
    }
}

// "[m1" on the first note of a quadruplet in 16 sets that note's field
// alone; the xtuplet is counted from the next note, three notes in 16:
// trunc(0.952 log2 3 - 3 + 13.429) - 10 = 1, not the 2 of four notes.
TEST(BeamPlan, ForcedMultiplicityLeavesTheXtupletCount) {
    BeamBar b(64);
    b.voice(1, {{0, 30}, {0, 30}, {0, 30}, {16, 30}, {48, 0, true}});
    b.run.sm.flgbeam(1, 1) |= (1u << 21) | (1u << 22);
    b.run.bm.nbeams(1) = 1;
    qtv::beamplan(b.run, b.clk, 1, 1, 1, 4, 0);
    for (int ip = 1; ip <= 4; ++ip) EXPECT_EQ(b.field(1, ip), 9) << ip;
}

// A bar holds as many beams as its notes make: twelve forced beams of two
// eighths in a bar of 24 eighths, the last one on notes 23 and 24.
TEST(BeamPlan, ABarTakesEveryBeamOfItsNotes) {
    BeamBar b(192);
    b.voice(1, std::vector<BeamNote>(24, BeamNote{8, 30}));
    for (int k = 0; k < 12; ++k) b.forced(1, 16.0 * k, 16.0 * k + 16.0, 'x');
    qtv::forcedbeams(b.run, b.clk, 1, 0.0);
    ASSERT_EQ(b.run.bm.nbeams(1), 12);
    EXPECT_EQ(b.run.bm.beamfirst(1, 12), 23);
    EXPECT_EQ(b.run.bm.beamlast(1, 12), 24);
}


// A repeated forced beam that lands on a single quarter is dropped: a beam
// of no beams cannot be drawn. One on a single eighth stays.
TEST(ForcedBeams, SingleLongNoteIsNotBeamed) {
    BeamBar b(64);
    b.voice(1, {{16, 30}, {8, 30}, {8, 30}, {32, 30}});
    b.forced(1, 0.0, 16.0, 'x');
    b.forced(1, 16.0, 24.0, 'x');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "2-2u");
    EXPECT_EQ(b.run.sm.nfbeam(1), 0);
}

}  // namespace
