// Chord notes, grace groups and xtuplets as both passes read them: every
// first-pass message with the line and column it is reported at, and what
// the second pass records for sources the first pass accepts. Expected
// values follow from the notation (middle C is level 29; the header takes
// four lines, so the music starts on line 5).
#include <gtest/gtest.h>

#include "langtest.h"
#include "language/model.h"

namespace {

using langtest::Rig;
using qtv::readbits;
using qtv::ScoreModel;

struct Outcome {
    const char* music;
    int column;           // column marked, 0 when the source is accepted
    const char* message;  // message of the report
};

void expectoutcome(const Outcome& k) {
    SCOPED_TRACE(k.music);
    langtest::expectfirstpass(langtest::header() + k.music, 5, k.column, k.message);
}

TEST(ChordGraceXtupSymbols, FirstPassOutcomes) {
    const Outcome cases[] = {
        {"c04 ze zg /", 0, ""},
        {"c04 zc5 zc+ zc5+ zc- /", 0, ""},
        {"c04 zcsi zcffA<1 zcnA+1-.5 zed+1-1 zer zec zf8 /", 0, ""},
        {"c04 zcs+.5+.5 zcs<.5 /", 0, ""},
        {"c04 z+c /", 6, "Expected chord note name here!"},
        {"c04 z /", 6, "Expected chord note name here!"},
        {"c04 zcA /", 6, "Must have \"f,s,n\" before \"A\" in chord note!"},
        {"c04 zc<1 /", 7, "Must have \"f,s,n,A\" before \"<\" or \">\"!"},
        {"c04 zcs<x /", 9, "Expected a number to start here for accidental shift!"},
        {"c04 zcs+.x /", 9, "\".\" here must be followed by a digit!"},
        {"c04 zce+2 /", 8, "Number after +/- must follow \"d,s,f,n,A\"!"},
        {"c04 zcs+2-x /", 11, "Expected a number here!"},
        // An accidental's shifts fit the bit fields of a note's: 1..63 for
        // the vertical one + 32, 20 x (h + 5.35) in 0..127 for the
        // horizontal one.
        {"c04 zcs+31 /", 11, "Vertical accidental shift must be less than 31!"},
        {"c04 zcs+30 /", 0, ""},
        {"c04 zcs+2+1.5 /", 14, "Horiz. accidental shift must be >-5.35 and <1.0!"},
        {"c04 zcs<5.4 /", 12, "Horizontal accidental shift must be >-5.35 and <1.0!"},
        {"c04 zcs<5.3 /", 0, ""},
        {"c04 zcs+2-.x /", 12, "Expected a number here!"},
        {"c04 zcx /", 7, "Illegal character in chord note!"},
        {"c04 zci /", 7, "Illegal character in chord note!"},
        {"zc c04 /", 1, "A chord note (\"z\") must follow a note!"},
        // Grace groups.
        {"G2m1c d e04 /", 0, ""},
        {"c04 GAsc /", 0, ""},
        {"c2 G3lxX1.5c+ ds bff d2 /", 0, ""},
        {"Gma c04 /", 3, "A digit less than 5 must follow \"m\" in a grace note!"},
        {"G2m1 c e04 /", 5, "In grace, expected \"a\"-\"g\"!"},
        {"G2c h c04 /", 5, "In grace, expected \"a\"-\"g\"!"},
        {"GXa c04 /", 3, "A number must follow \"X\" in a grace note!"},
        {"Gc45 c04 /", 4, "Only one of \"+-1234567\" allowed here in grace!"},
        {"Gc8 c04 /", 3, "Illegal character after note name in grace!"},
        {"GAc c04 /", 2, "A grace group after a note (\"A\" or \"W\") needs a note before it!"},
        // A group still short of notes at the end of the source (it used to
        // wait for its next note for ever).
        {"c4 G3c d", 9, "The source ends inside a grace group!"},
        // Xtuplets.
        {"c4x3 d e f g2 /", 0, ""},
        {"c8x3n+2 d e f8 g4 a2 /", 0, ""},
        {"c4x3D d e4 f g /", 0, ""},
        {"c4x3 dD f g2 /", 0, ""},
        {"c4x3nf-1.5+.5s+3 d e f g2 /", 0, ""},
        {"c4x3n12 rb d e f2 /", 0, ""},
        {"c4x3 d2s+1-1 Gf zg X2 e f g2 /", 0, ""},
        {"c4x3 d\n% a comment\ne f g2 /", 0, ""},
        {"[ c4x3 d e ] f4 g2 /", 0, ""},
        {"[ c8 c16x3 d ][ e ] f16 g4 a2 /", 0, ""},
        {"c4x3 d r f g2 /", 8, "Sorry, QTV cannot end an xtuplet with a rest!"},
        {"c4xa d e /", 4, "First char after \"x\" in xtuplet must be \"1\"-\"9\"!"},
        {"c4x100 d /", 6, "Xtuplet cannot have more than 99 notes!"},
        {"c4x3q d e /", 5, "Only legal characters here are \" \",\"D\",\"F\",\"n\"!"},
        {"c4x3n+1+1+1 d e /", 10, "Only 2 shifts are allowed after \"n\" in xtup!"},
        {"c4x3n+a d e /", 7, "This character should be a digit or \".\"!"},
        {"c4x3n+16 d e /", 8, "Shift number after \"n\" in xtup is out of range!"},
        {"c4x3n+1+2 d e /", 9, "Shift number after \"n\" in xtup is out of range!"},
        {"c4x3ns1 d e /", 7, "For slope adjustment, this character must be \"+\" or \"-\"!"},
        {"c4x3ns+a d e /", 8, "This character should be a digit!"},
        {"c4x3ns+16 d e /", 9, "Slope adjustment cannot exceed 15!"},
        {"c4x3n16 d e /", 7, "Alternate xtup number after \"n\" must be <16!"},
        {"c4x3nq d e /", 6, "Illegal character after \"n\" in xtup!"},
        {"c4x3 d M e /", 8, "Macros not yet allowed in xtuplets!"},
        {"c4x3 d | e /", 8, "In xtup, this character is not allowed!"},
        {"c4x3 d ] e /", 8, "In xtup, this character is not allowed!"},
        {"c4x3 dq e /", 7, "Illegal option on xtuplet note!"},
        {"c4x3 db e /", 7, "Illegal option on xtuplet note!"},
        {"c4x3 d  %x\n", 9, "Comment must have \"%\" in column 1!"},
        {"c4x3 d zq e /", 9, "Expected chord note name here!"},
        {"c4x3 d", 7, "The source ends inside an xtuplet!"},
        {"c4x3 d of e /", 9, "Fermata or segno not allowed in xtuplet!"},
    };
    for (const auto& k : cases) expectoutcome(k);
}

// Runs both passes; calls check with the score model of the first block.
void readboth(const std::string& music, const std::function<void(const ScoreModel&)>& check) {
    SCOPED_TRACE(music);
    Rig rig(langtest::header() + music);
    ASSERT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    rig.out.str("");
    bool seen = false;
    ASSERT_EQ(langtest::secondpassblocks(rig,
                                         [&](int b) {
                                             if (b != 1) return;
                                             seen = true;
                                             check(rig.run->sm);
                                         }),
              -1)
        << rig.out.str();
    EXPECT_TRUE(seen);
}

int crdlev(const ScoreModel& sm, int k) { return static_cast<int>(readbits(sm.crdnote(k), 7, 12)); }

TEST(ChordSymbols, LevelsByTheOctaveRule) {
    struct Row {
        const char* music;
        std::vector<int> levels;
    };
    const Row rows[] = {
        {"c04 ze zg /", {31, 33}},          // each within three steps of the one before
        {"c04 zc5 /", {36}},                // octave digit
        {"c04 zc+ /", {36}},                // octave up from the main note
        {"c04 zc5+ /", {36}},               // "+" ignored with an octave digit
        {"c04 zc- zc- /", {22, 15}},        // each shift from the note before
        {"c04 zg /", {26}},                 // a fifth up is taken as a fourth down
        {"c04 zes+2 zg /", {31, 33}},       // a shift number is no octave shift
    };
    for (const Row& r : rows) {
        readboth(r.music, [&](const ScoreModel& sm) {
            ASSERT_EQ(sm.nchd, static_cast<int>(r.levels.size()));
            for (int k = 1; k <= sm.nchd; ++k) {
                EXPECT_EQ(crdlev(sm, k), r.levels[static_cast<std::size_t>(k - 1)]) << k;
                EXPECT_EQ(readbits(sm.crdnote(k), 8, 0), 1u);
                EXPECT_EQ(readbits(sm.crdnote(k), 4, 8), 1u);
            }
            EXPECT_TRUE(qtv::bittest(sm.flgchd(1, 1), 10));
        });
    }
    // The next note is placed from the last chord note.
    readboth("c24 zg d /", [](const ScoreModel& sm) { EXPECT_EQ(sm.notelev(1, 2), 23); });
    readboth("c04 zg ze /", [](const ScoreModel& sm) {
        EXPECT_EQ(sm.chdlowlev, 24);
        EXPECT_EQ(sm.chdhighlev, 29);
    });
}

TEST(ChordSymbols, OptionRecords) {
    struct Row {
        const char* music;
        std::uint32_t crdnote;   // bits 19 and up
        std::uint32_t crdshift;
        std::uint32_t flgrest;   // of the main note
        std::uint32_t flgorn;
    };
    constexpr std::uint32_t b19 = 1u << 19;
    const Row rows[] = {
        {"c04 zes /", b19 | (2u << 20), 0, 0, 0},
        {"c04 zesi /", b19 | (2u << 20) | (1u << 27), 0, 0, 0},
        {"c04 zeff /", b19 | (1u << 20) | (1u << 22), 0, 0, 0},
        // Vertical +2 (code 34) and horizontal -1 (nint(20 x 4.35) = 87).
        {"c04 zes+2-1 /", b19 | (2u << 20), (34u << 14) | (87u << 20), 0, 0},
        {"c04 zes<1.5 /", b19 | (2u << 20), 77u << 20, 0, 0},
        {"c04 zesA>.5 /", b19 | (2u << 20) | (1u << 29), 117u << 20, 0, 0},
        // Dot shift +1 and -.5 in tenths + 64.
        {"c04 zed+1-.5 /", 1u << 26, 74u | (59u << 7), 0, 0},
        {"c04 zee /", 1u << 23, 0, 1u << 27, 0},
        {"c04 zer /", 1u << 24, 0, 1u << 20, 0},
        {"c04 zec /", 1u << 31, 0, 0, 1u << 31},
    };
    for (const Row& r : rows) {
        readboth(r.music, [&](const ScoreModel& sm) {
            ASSERT_EQ(sm.nchd, 1);
            EXPECT_EQ(sm.crdnote(1) >> 19, r.crdnote >> 19);
            EXPECT_EQ(sm.crdshift(1), r.crdshift);
            EXPECT_EQ(sm.flgrest(1, 1), r.flgrest);
            EXPECT_EQ(sm.flgorn(1, 1), r.flgorn);
        });
    }
}

TEST(GraceSymbols, Records) {
    // Two grace notes before the voice's first note: placed from middle C
    // (the staff's last level), and the main note e from the last of them.
    readboth("G2m1c d e04 /", [](const ScoreModel& sm) {
        ASSERT_EQ(sm.ngracegrp, 1);
        EXPECT_EQ(sm.gracev(1), 1);
        EXPECT_EQ(sm.graceip(1), 1);
        EXPECT_EQ(sm.gracefirst(1), 1);
        EXPECT_EQ(sm.gracen(1), 2);
        EXPECT_EQ(sm.gracemult(1), 1);
        EXPECT_TRUE(sm.graceup(1));
        EXPECT_FALSE(sm.graceslur(1));
        EXPECT_EQ(sm.gracelev(1), 29);
        EXPECT_EQ(sm.gracelev(2), 30);
        EXPECT_EQ(sm.notelev(1, 1), 31);
        EXPECT_TRUE(qtv::bittest(sm.flgbeam(1, 1), 4));
    });
    // A slurred after-group on the note before ("A", then "s").
    readboth("c04 GAsc /", [](const ScoreModel& sm) {
        ASSERT_EQ(sm.ngracegrp, 1);
        EXPECT_EQ(sm.graceip(1), 1);
        EXPECT_TRUE(sm.graceslur(1));
        EXPECT_TRUE(qtv::bittest(sm.flgbeam(1, 1), 4));
        EXPECT_FALSE(qtv::bittest(sm.flgbeam(1, 2), 4));
        EXPECT_TRUE(qtv::bittest(sm.flgchd(1, 1), 29));
        EXPECT_TRUE(qtv::bittest(sm.flgorn(1, 1), 24));
    });
    // "s" before "W": the slur mark goes on the note when "W" moves the group.
    readboth("c04 GsWc /", [](const ScoreModel& sm) {
        EXPECT_TRUE(qtv::bittest(sm.flgchd(1, 1), 31));
        EXPECT_FALSE(qtv::bittest(sm.flgchd(1, 1), 29));
        EXPECT_TRUE(qtv::bittest(sm.flgorn(1, 1), 24));
    });
    // Three grace notes, stems down, slashed, spacing 1.5: c+ goes an octave
    // up from c (36), d sharp above it (37), b double flat below (35); the
    // main note d from b (37). A second group numbers its notes on.
    readboth("c2 G3lxX1.5c+ ds bff d2 Gcn c04 /", [](const ScoreModel& sm) {
        ASSERT_EQ(sm.ngracegrp, 2);
        EXPECT_EQ(sm.graceip(1), 2);
        EXPECT_FALSE(sm.graceup(1));
        EXPECT_TRUE(sm.gracex(1));
        EXPECT_DOUBLE_EQ(sm.gracesp(1), 1.5);
        const int lev[] = {36, 37, 35, 36};
        const int acc[] = {0, 2, 5, 3};
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(sm.gracelev(n), lev[n - 1]) << n;
            EXPECT_EQ(sm.graceacc(n), acc[n - 1]) << n;
        }
        EXPECT_EQ(sm.notelev(1, 2), 37);
        EXPECT_EQ(sm.gracefirst(2), 4);
        EXPECT_EQ(sm.graceip(2), 3);
    });
}

TEST(XtupletSymbols, Records) {
    // A triplet of a quarter: c and d get no duration, e the whole 16.
    readboth("c4x3 d e f g2 /", [](const ScoreModel& sm) {
        ASSERT_EQ(sm.nn(1), 5);
        const int dur[] = {0, 0, 16, 16, 32};
        const int lev[] = {29, 30, 31, 32, 33};
        for (int ip = 1; ip <= 5; ++ip) {
            EXPECT_EQ(sm.notedur(1, ip), dur[ip - 1]) << ip;
            EXPECT_EQ(sm.notelev(1, ip), lev[ip - 1]) << ip;
        }
        EXPECT_TRUE(qtv::bittest(sm.flgrest(1, 1), 28));
        EXPECT_EQ(sm.ipbarend(1, 1), 5);
    });
    // "D": the first note counts twice, so two notes complete it.
    readboth("c4x3D d e4 f g /", [](const ScoreModel& sm) {
        EXPECT_TRUE(qtv::bittest(sm.flgacc(1, 1), 18));
        EXPECT_EQ(sm.notedur(1, 1), 0);
        EXPECT_EQ(sm.notedur(1, 2), 16);
        EXPECT_EQ(sm.notelev(1, 3), 31);
    });
    struct Row {
        const char* music;
        std::uint32_t flgrest, flgbeam, flgacc, flgstem;  // of the first note
    };
    const Row rows[] = {
        {"c8x3n+2 d e f8 g4 a2 /", 1u << 28 | 1u << 1 | 18u << 2, 0, 0, 0},
        {"c8x3n-1+.5 d e f8 g4 a2 /", 1u << 28 | 1u << 1 | 15u << 2 | 1u << 7 | 21u << 9, 0, 0, 0},
        {"c8x3nf d e f8 g4 a2 /", 1u << 28 | 1u << 14, 0, 0, 0},
        {"c8x3n d e f8 g4 a2 /", 1u << 28, 1u << 31, 0, 0},
        {"c8x3ns-3 d e f8 g4 a2 /", 1u << 28, 0, 0, 1u << 4 | 13u << 5},
        {"c8x3n5 d e f8 g4 a2 /", 1u << 28, 0, 5u << 22, 0},
        {"c8x3d d e f8 g4 a2 /", 1u << 28, 0, 1u << 27, 0},
        {"c8x3F d f8 g4 a2 /", 1u << 28, 0, 1u << 18 | 1u << 19, 0},
    };
    for (const Row& r : rows) {
        readboth(r.music, [&](const ScoreModel& sm) {
            EXPECT_EQ(sm.flgrest(1, 1), r.flgrest);
            EXPECT_EQ(sm.flgbeam(1, 1) & 0x80000000u, r.flgbeam);
            EXPECT_EQ(sm.flgacc(1, 1), r.flgacc);
            EXPECT_EQ(sm.flgstem(1, 1) & 0x3F0u, r.flgstem);
        });
    }
    // Later notes: a blank rest keeps its default place; a flat moved up
    // two levels on d; a sharp, stem up, octave digit 5; a double note.
    readboth("c4x5 rb dsi+2 f5u eD f g2 /", [](const ScoreModel& sm) {
        ASSERT_EQ(sm.nn(1), 7);
        EXPECT_TRUE(qtv::bittest(sm.flgrest(1, 2), 0));
        EXPECT_TRUE(qtv::bittest(sm.flgbeam(1, 2), 29));
        EXPECT_EQ(sm.notelev(1, 2), 0);
        EXPECT_EQ(sm.flgacc(1, 3), 2u | 1u << 17 | 34u << 4);
        EXPECT_EQ(sm.notelev(1, 3), 30);
        EXPECT_EQ(sm.notelev(1, 4), 39);
        EXPECT_TRUE(qtv::bittest(sm.flgbeam(1, 4), 17));
        EXPECT_TRUE(qtv::bittest(sm.flgacc(1, 5), 18));
        EXPECT_EQ(sm.notelev(1, 5), 38);
        EXPECT_EQ(sm.notedur(1, 5), 16);
        EXPECT_EQ(sm.notedur(1, 4), 0);
    });
}

}  // namespace
