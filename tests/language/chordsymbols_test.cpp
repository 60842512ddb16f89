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
    Rig rig(langtest::header() + k.music);
    int status = langtest::firstpassblocks(rig);
    auto con = rig.console();
    if (k.column == 0) {
        EXPECT_EQ(status, -1) << rig.out.str();
        return;
    }
    EXPECT_EQ(status, 1);
    std::string head = langtest::errorline(con);
    EXPECT_EQ(head.substr(0, head.find(", bar")), " ERROR in line 5");
    EXPECT_EQ(head.substr(head.find(' ', head.find(", bar") + 6) + 1), k.message);
    EXPECT_EQ(langtest::markedcolumn(con), k.column);
}

TEST(ChordSymbols, FirstPassOutcomes) {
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
        {"c04 zcs+2-.x /", 12, "Expected a number here!"},
        {"c04 zcx /", 7, "Illegal character in chord note!"},
        {"c04 zci /", 7, "Illegal character in chord note!"},
        {"zc c04 /", 1, "A chord note (\"z\") must follow a note!"},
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

}  // namespace
