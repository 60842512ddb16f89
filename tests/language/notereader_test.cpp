// The second pass's note reader: the records of notes and rests (levels by
// the octave rule, durations by the duration rule, flag bits), the block
// frame with second voices, and the bar-level symbols, for sources that the
// first pass accepts. Every expected value is worked out from the notation.
#include "language/notereader.h"

#include <gtest/gtest.h>

#include "langtest.h"
#include "language/model.h"

namespace {

using langtest::Rig;
using qtv::readbits;
using qtv::ScoreModel;

// Runs both passes; calls check with the score model of block `block`.
void readboth(const std::string& src, int block, const std::function<void(const ScoreModel&)>& check) {
    Rig rig(src);
    ASSERT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    rig.out.str("");
    bool seen = false;
    ASSERT_EQ(langtest::secondpassblocks(rig,
                                         [&](int b) {
                                             if (b != block) return;
                                             seen = true;
                                             check(rig.run->sm);
                                         }),
              -1)
        << rig.out.str();
    EXPECT_TRUE(seen);
    EXPECT_EQ(rig.out.str(), "");
}

struct Notes {
    std::vector<int> lev;
    std::vector<int> dur;
};

void expectnotes(const std::string& music, const Notes& want, const std::string& hdr = langtest::header()) {
    SCOPED_TRACE(music);
    readboth(hdr + music, 1, [&](const ScoreModel& sm) {
        ASSERT_EQ(sm.nn(1), static_cast<int>(want.lev.size()));
        for (int ip = 1; ip <= sm.nn(1); ++ip) {
            EXPECT_EQ(sm.notelev(1, ip), want.lev[ip - 1]) << "note " << ip;
            EXPECT_EQ(sm.notedur(1, ip), want.dur[ip - 1]) << "note " << ip;
        }
    });
}

TEST(NoteReader, LevelsAndDurations) {
    // The first note of the piece is placed within three steps of middle C
    // (29); later ones within three steps of the note before.
    expectnotes("c4 d e f /", {{29, 30, 31, 32}, {16, 16, 16, 16}});
    expectnotes("c4 g c f /", {{29, 26, 29, 32}, {16, 16, 16, 16}});
    expectnotes("b4 c d e /", {{28, 29, 30, 31}, {16, 16, 16, 16}});
    expectnotes("c84 c8 d4 e f /", {{29, 29, 30, 31, 32}, {8, 8, 16, 16, 16}});
    // Octave digit, shifts before and after it, and relative shifts.
    expectnotes("c45 c c4+ d- /", {{36, 36, 43, 37}, {16, 16, 16, 16}});
    expectnotes("c45+ d4 e f /", {{43, 44, 45, 46}, {16, 16, 16, 16}});
    expectnotes("c4+5 /\n", {{36}, {16}}, langtest::header(1, "1 4 1 4"));
    // Dots, double dots, and dotted and half pairs written both ways.
    expectnotes("c4d d8 c4dd d6 d d d /", {{29, 30, 29, 30, 30, 30, 30}, {24, 8, 28, 1, 1, 1, 1}});
    expectnotes("c4.d e4,f g8 /", {{29, 30, 31, 32, 33}, {24, 8, 16, 8, 8}});
    expectnotes("c4 .d e4 , f g8 /", {{29, 30, 31, 32, 33}, {24, 8, 16, 8, 8}});
    expectnotes("c8.d5 e f g4 a /", {{29, 37, 38, 39, 40, 41}, {12, 4, 8, 8, 16, 16}});
    // The duration digit carries over to the next voice.
    readboth(langtest::header(2) + "c2 c8 d e f /\ne c c c c c c c /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.notedur(2, 1), 8);
        EXPECT_EQ(sm.nn(2), 8);
    });
}

TEST(NoteReader, RestsAndWholeBarRests) {
    // Whole-bar rests last the bar and set the digit of the largest power of
    // two that fits: 3/4 gives a half (2), 4/4 a whole (0).
    readboth(langtest::header(1, "3 4 3 4") + "rp r r4 r r /", 1, [](const ScoreModel& sm) {
        const int dur[] = {48, 48, 16, 16, 16};
        for (int ip = 1; ip <= 5; ++ip) {
            EXPECT_EQ(sm.notedur(1, ip), dur[ip - 1]) << ip;
            EXPECT_EQ(readbits(sm.flgbeam(1, ip), 1, qtv::kWholeBarRestBit), ip <= 2 ? 1u : 0u) << ip;
            EXPECT_EQ(readbits(sm.flgrest(1, ip), 1, qtv::kRestBit), 1u);
            EXPECT_EQ(sm.notelev(1, ip), 0);
        }
        EXPECT_EQ(sm.nbarv, 3);
        EXPECT_EQ(sm.ipbarend(1, 1), 1);
        EXPECT_EQ(sm.ipbarend(1, 2), 2);
        EXPECT_EQ(sm.ipbarend(1, 3), 5);
    });
    readboth(langtest::header(1, "3 4 3 4") + "rp c4 c c /", 1,
             [](const ScoreModel& sm) { EXPECT_EQ(sm.idurcode, 4); });
    readboth(langtest::header(1, "3 4 3 4") + "c4 c c rp /", 1,
             [](const ScoreModel& sm) { EXPECT_EQ(sm.idurcode, 2); });
    readboth(langtest::header() + "c4 c c c rp /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.notedur(1, 5), 64);
        EXPECT_EQ(sm.idurcode, 0);
    });
    // Rest offsets, and the blank, "o" and "L" options.
    readboth(langtest::header() + "r4+2 r-3 rb ro /\nr0L /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.notelev(1, 1), 102);
        EXPECT_EQ(sm.notelev(1, 2), 97);
        EXPECT_EQ(sm.notelev(1, 3), 0);
        EXPECT_EQ(readbits(sm.flgbeam(1, 3), 1, qtv::kBlankRestBit), 1u);
        EXPECT_EQ(readbits(sm.flgrest(1, 4), 1, qtv::kRestOBit), 1u);
    });
    readboth(langtest::header() + "c0 /\nr0L /", 2,
             [](const ScoreModel& sm) { EXPECT_EQ(readbits(sm.flgorn(1, 1), 1, qtv::kRestLBit), 1u); });
    // A multibar rest lasts one bar and records where it starts.
    readboth(langtest::header() + "c0 rm3 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.notedur(1, 2), 64);
        EXPECT_EQ(sm.mbrbar, 2);
        EXPECT_EQ(sm.mbrnbars, 3);
    });
}

TEST(NoteReader, SecondVoices) {
    // Rests of the first voice move to level -4 once the staff has a second
    // voice; rests of the second voice stand at 2.
    readboth(langtest::header() + "r4 c r4+1 c //\nr4 e e r /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.notelev(1, 1), -4);
        EXPECT_EQ(sm.notelev(1, 3), 101);
        EXPECT_EQ(sm.nvmx(1), 2);
        EXPECT_EQ(sm.ivmx(1, 2), 2);
        EXPECT_EQ(sm.notelev(2, 1), 2);
        EXPECT_EQ(sm.notelev(2, 4), 2);
        // The second voice starts from the staff's reference, middle C.
        EXPECT_EQ(sm.notelev(2, 2), 31);
    });
    // On a three-staff score a second voice on staff 1 is voice 4, one on
    // staff 3 voice 5.
    readboth(langtest::header(3) + "c0 //\nc0 /\nc0 /\nc0 //\nc0 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.ivmx(1, 2), 4);
        EXPECT_EQ(sm.ivmx(3, 2), 5);
        EXPECT_EQ(sm.nvmx(2), 1);
        EXPECT_EQ(sm.nn(4), 1);
        EXPECT_EQ(sm.nn(5), 1);
    });
    readboth(langtest::header(3) + "c0 /\nc0 /\nc0 //\nc0 /", 1,
             [](const ScoreModel& sm) { EXPECT_EQ(sm.ivmx(3, 2), 4); });
    // The octave reference of each voice carries over to the next block.
    readboth(langtest::header() + "c05 //\na02 /\nd0 //\ng0 /", 2, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.notelev(1, 1), 37);
        EXPECT_EQ(sm.notelev(2, 1), 19);
    });
}

TEST(NoteReader, NoteFlags) {
    auto block = [](int b, const std::function<void(const ScoreModel&)>& f) {
        readboth(langtest::header() + "c4u d4l e4a fs4 /\ncs+2-1 cs<1.5 cff cni /\nce dr cc c4Ao /\ncsA+1 cs>.5 cs+3 c /",
                 b, f);
    };
    block(1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgbeam(1, 1), (1u << 30) | (1u << 17));
        EXPECT_EQ(sm.flgbeam(1, 2), 1u << 30);
        EXPECT_EQ(sm.flgbeam(1, 3), 1u << 18);
        EXPECT_EQ(sm.flgacc(1, 4), 2u);
    });
    block(2, [](const ScoreModel& sm) {
        // Up 2 levels (34) and one head to the left: round(20 x (-1 + 5.35)) = 87.
        EXPECT_EQ(readbits(sm.flgacc(1, 1), 6, 4), 34u);
        EXPECT_EQ(readbits(sm.flgacc(1, 1), 7, 10), 87u);
        EXPECT_EQ(readbits(sm.flgacc(1, 1), 2, 0), 2u);
        // 1.5 to the left alone: round(20 x 3.85) = 77, no vertical code.
        EXPECT_EQ(readbits(sm.flgacc(1, 2), 6, 4), 0u);
        EXPECT_EQ(readbits(sm.flgacc(1, 2), 7, 10), 77u);
        EXPECT_EQ(sm.flgacc(1, 3), 1u | 4u);
        EXPECT_EQ(sm.flgacc(1, 4), 3u | (1u << 17));
    });
    block(3, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgchd(1, 1), 1u << 8);
        EXPECT_EQ(sm.flgrest(1, 1), 1u << 27);
        EXPECT_EQ(sm.flgchd(1, 2), 1u << 9);
        EXPECT_EQ(sm.flgrest(1, 2), 1u << 20);
        EXPECT_EQ(sm.flgrest(1, 3), 1u << 31);
        EXPECT_EQ(sm.flgorn(1, 3), 1u << 31);
        EXPECT_EQ(sm.flgacc(1, 4), 1u << 28);
    });
    block(4, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgacc(1, 1), 2u | (33u << 4) | (1u << 29));
        // Half a head to the right: round(20 x 5.85) = 117.
        EXPECT_EQ(sm.flgacc(1, 2), 2u | (117u << 10));
        EXPECT_EQ(sm.flgacc(1, 3), 2u | (35u << 4));
        EXPECT_EQ(sm.notelev(1, 3), 29);
    });
    // The vertical code is v + 32 rounded with halves up: -2.5 gives 30.
    readboth(langtest::header() + "cf-2.5 c c c /", 1,
             [](const ScoreModel& sm) { EXPECT_EQ(sm.flgacc(1, 1), 1u | (30u << 4)); });
}

TEST(NoteReader, StemShorteningAndDotShifts) {
    // "S1.5:" keeps round(2 x (1.5 - 0.5)) = 2 on until the note with "S:",
    // which takes the value of the note before.
    readboth(langtest::header() + "c8S1.5: d e fS: g a bS4 c /", 1, [](const ScoreModel& sm) {
        const std::uint32_t two = (1u << 27) | (2u << 28);
        for (int ip = 1; ip <= 4; ++ip) EXPECT_EQ(sm.flgstem(1, ip), two) << ip;
        EXPECT_EQ(sm.flgstem(1, 5), 0u);
        EXPECT_EQ(sm.flgstem(1, 7), (1u << 27) | (7u << 28));
        EXPECT_EQ(sm.flgstem(1, 8), 0u);
    });
    readboth(langtest::header() + "c4d+1-2 d8 e4d+.5 f8 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.ndotsh(1), 2);
        EXPECT_EQ(readbits(sm.flgrest(1, 1), 1, qtv::kDotShiftBit), 1u);
        EXPECT_DOUBLE_EQ(sm.dotshx(1, 1), 1.0);
        EXPECT_DOUBLE_EQ(sm.dotshy(1, 1), -2.0);
        EXPECT_DOUBLE_EQ(sm.dotshx(1, 2), 0.5);
        EXPECT_DOUBLE_EQ(sm.dotshy(1, 2), 0.0);
        EXPECT_EQ(sm.notedur(1, 1), 24);
        EXPECT_EQ(sm.notedur(1, 3), 24);
    });
}

TEST(NoteReader, ClefChanges) {
    // Before the first note the clef of the whole block changes; after a
    // note a new entry starts at that note's time.
    readboth(langtest::header() + "Cb c2 C7 c2 /", 1, [](const ScoreModel& sm) {
        ASSERT_EQ(sm.nclefch(1), 2);
        EXPECT_EQ(sm.clefchmid(1, 1), 23);
        EXPECT_DOUBLE_EQ(sm.clefchtime(1, 1), 0.0);
        EXPECT_EQ(sm.clefchmid(1, 2), 37);
        EXPECT_DOUBLE_EQ(sm.clefchtime(1, 2), 32.0);
        EXPECT_EQ(sm.flgbeam(1, 1), (1u << 11) | (6u << 12) | (1u << 15));
        // The French violin clef is number 9, kept as 7 in three bits.
        EXPECT_EQ(sm.flgbeam(1, 2), (1u << 11) | (7u << 12) | (1u << 15));
    });
    // On staff 2 the change is typeset at the first note of the staves above
    // that starts at its time.
    readboth(langtest::header(2) + "c4 c2 c4 /\nc2 Ca c2 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgbeam(1, 2), 0u);
        EXPECT_EQ(sm.flgbeam(2, 2), (1u << 11) | (3u << 12) | (1u << 15));
    });
    readboth(langtest::header(2) + "c4 c c2 /\nc2 Ca c2 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgbeam(1, 3), 1u << 15);
        EXPECT_EQ(sm.flgbeam(2, 2), (1u << 11) | (3u << 12));
    });
    // The last clef of a block is the clef at the start of the next.
    readboth(langtest::header() + "c2 Cb c2 /\nc0 /", 2, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.nclefch(1), 1);
        EXPECT_EQ(sm.clefchmid(1, 1), 23);
    });
}

TEST(NoteReader, KeyMeterRepeatsVoltas) {
    readboth(langtest::header() + "K+2+1 c4 d e f /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.itransp, 2);
        EXPECT_EQ(sm.keysig, 1);
        EXPECT_EQ(sm.keyoffset, 1);
        EXPECT_EQ(sm.notelev(1, 1), 31);
        EXPECT_EQ(sm.notelev(1, 4), 34);
    });
    readboth(langtest::header() + "c4 K+0+2 d e f /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.keysig, 2);
        EXPECT_EQ(sm.keysigold, 0);
        EXPECT_EQ(sm.flgchd(1, 2), 1u << 28);
    });
    // "K-0" is a key change like "K+0", in both passes.
    readboth(langtest::header() + "c0 /\nK-0-3 c0 /", 2, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.keysig, -3);
        EXPECT_EQ(sm.itransp, 0);
        EXPECT_EQ(sm.flgchd(1, 1), 1u << 28);
    });
    readboth(langtest::header() + "c0 /\nm3/4/6/8 c2d /", 2, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.lenbar, 48);
        EXPECT_EQ(sm.mtrnumpr, 6);
        EXPECT_EQ(sm.mtrdenpr, 8);
        EXPECT_EQ(sm.nbarv, 1);
    });
    // "R" flags the next note of voice 1; an option directly before the
    // voice's "/" is the block's end symbol, otherwise it is dropped.
    readboth(langtest::header() + "Rl c0 Rr /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgbeam(1, 1), 1u << 5);
        EXPECT_EQ(sm.flgbeam(1, 2), 1u << 6);
        EXPECT_EQ(sm.endsym, 'r');
    });
    readboth(langtest::header() + "Rdz c0 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgbeam(1, 1), 1u << 8);
        EXPECT_EQ(sm.flgorn(1, 1), 1u << 29);
        EXPECT_EQ(sm.endsym, ' ');
    });
    readboth(langtest::header() + "V1,2 c0 Vx2 c0 Vb /", 1, [](const ScoreModel& sm) {
        ASSERT_EQ(sm.nvolta, 2);
        EXPECT_EQ(sm.voltatext(1).trimmed(), "1,2");
        EXPECT_EQ(sm.voltatext(2).trimmed(), "2");
        EXPECT_EQ(sm.flgbeam(1, 1), 1u << 7);
        EXPECT_EQ(sm.flgbeam(1, 2), (1u << 9) | (1u << 7));
        EXPECT_EQ(sm.flgbeam(1, 3), (1u << 9) | (1u << 10));
    });
    readboth(langtest::header() + "B c0 W2.5 B B /", 1, [](const ScoreModel& sm) { EXPECT_TRUE(sm.midlinedown); });
}

TEST(NoteReader, KeyAndVoltaAfterTheLastNoteOfABlock) {
    // A key change or volta after a block's last note stands at the bar line
    // after the block: the next block's first note carries it, as if the
    // symbol began that block.
    const std::string twostaves = langtest::header(2);
    readboth(twostaves + "c0 Vb V2 /\nc0 K+0+1 /\nc0 /\nc0 /", 2, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgbeam(1, 1), (1u << 7) | (1u << 9) | (1u << 10));
        ASSERT_EQ(sm.nvolta, 1);
        EXPECT_EQ(sm.voltatext(1).trimmed(), "2");
        EXPECT_EQ(sm.flgchd(1, 1), 0u);
        EXPECT_EQ(sm.flgchd(2, 1), 1u << 28);
        EXPECT_EQ(sm.keysig, 1);
    });
    // A volta that ends mid-block carries nothing.
    readboth(langtest::header() + "c2 Vb c2 /\nc0 /", 2, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.flgbeam(1, 1), 0u);
        EXPECT_EQ(sm.nvolta, 0);
    });
}

TEST(NoteReader, Shifts) {
    // A point shift of 1.5 heads of 0.3 x 20 points, and one of 3 points.
    readboth(langtest::header() + "X1.5 c2 X-3p c2 /", 1, [](const ScoreModel& sm) {
        ASSERT_EQ(sm.npshift, 2);
        EXPECT_DOUBLE_EQ(sm.pshift(1), 9.0);
        EXPECT_DOUBLE_EQ(sm.pshifttime(1), 0.0);
        EXPECT_DOUBLE_EQ(sm.pshift(2), -3.0);
        EXPECT_DOUBLE_EQ(sm.pshifttime(2), 32.0);
        EXPECT_EQ(sm.flgorn(1, 1), 1u << 26);
        EXPECT_EQ(sm.flgorn(1, 2), 1u << 26);
    });
    // Between the notes of an xtuplet a point shift is timed at the next
    // note: a triplet of 16 units after a half starts at 32, its second note
    // at 32 + 16/3, its third at 32 + 32/3; a doubled note takes two shares.
    readboth(langtest::header() + "c2 c4x3 X1 d X3 e f4 /", 1, [](const ScoreModel& sm) {
        ASSERT_EQ(sm.npshift, 2);
        EXPECT_DOUBLE_EQ(sm.pshifttime(1), 32.0 + 16.0 / 3.0);
        EXPECT_DOUBLE_EQ(sm.pshifttime(2), 32.0 + 32.0 / 3.0);
        EXPECT_DOUBLE_EQ(sm.pshift(2), 18.0);
    });
    readboth(langtest::header() + "c2 c4x3D X1 d f4 /", 1, [](const ScoreModel& sm) {
        ASSERT_EQ(sm.npshift, 1);
        EXPECT_DOUBLE_EQ(sm.pshifttime(1), 32.0 + 32.0 / 3.0);
    });
    // A group shift splits where the duration changes, each part with the
    // same shift; "X:" ends it on the last note.
    readboth(langtest::header() + "X:2 c4 d e8 f g4 X: /", 1, [](const ScoreModel& sm) {
        ASSERT_EQ(sm.nushift(1), 3);
        for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(sm.ushift(1, k), 12.0);
        const std::uint32_t start = 1u << 16, end = 1u << 17;
        EXPECT_EQ(sm.flgrest(1, 1), start);
        EXPECT_EQ(sm.flgrest(1, 2), end);
        EXPECT_EQ(sm.flgrest(1, 3), start);
        EXPECT_EQ(sm.flgrest(1, 4), end);
        EXPECT_EQ(sm.flgrest(1, 5), start | end);
        EXPECT_FALSE(sm.grpshift);
    });
    readboth(langtest::header() + "XS1 c0 XP2 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.nushift(1), 1);
        EXPECT_DOUBLE_EQ(sm.ushift(1, 1), 6.0);
        EXPECT_EQ(sm.flgrest(1, 1), 1u << 15);
        EXPECT_EQ(sm.npshift, 0);
    });
    // A point shift that meets the bar line before its note goes to the end
    // of the bar.
    readboth(langtest::header() + "c4 c c c X2 | c0 X1 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.npshift, 0);
        ASSERT_EQ(sm.nushift(1), 2);
        EXPECT_DOUBLE_EQ(sm.ushift(1, 1), 12.0);
        EXPECT_DOUBLE_EQ(sm.ushift(1, 2), 6.0);
        EXPECT_EQ(sm.flgrest(1, 4), 1u << 18);
        EXPECT_EQ(sm.flgrest(1, 5), 1u << 18);
        EXPECT_EQ(sm.flgorn(1, 5), 0u);
        EXPECT_EQ(sm.flgorn(1, 6), 0u);
    });
}

TEST(NoteReader, NotesInsideAForcedBeam) {
    readboth(langtest::header() + "[ c8 d ] e4 f2 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(readbits(sm.flgchd(1, 1), 1, qtv::kInForcedBeamBit), 1u);
        EXPECT_EQ(readbits(sm.flgchd(1, 2), 1, qtv::kInForcedBeamBit), 1u);
        EXPECT_EQ(readbits(sm.flgchd(1, 3), 1, qtv::kInForcedBeamBit), 0u);
        EXPECT_EQ(sm.nfbeam(1), 1);
    });
    // A beam opened right after a note that a stand-alone "." lengthens
    // starts where the note now ends.
    readboth(langtest::header() + "c4 [ .d ] e2 /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.notedur(1, 1), 24);
        EXPECT_EQ(sm.notedur(1, 2), 8);
        EXPECT_DOUBLE_EQ(sm.fbstart(1, 1), 24.0);
    });
}

TEST(NoteReader, CommentsToTheTexOutput) {
    Rig rig(langtest::header() + "% 12\n%x\n% a\n%  3\nc0 /\n% b  \n%B\nc0 /\n");
    ASSERT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    rig.run->tex.outputon = true;
    ASSERT_EQ(langtest::secondpassblocks(rig), -1);
    EXPECT_EQ(rig.run->tex.body, (std::vector<std::string>{"% 12", "% b"}));
    Rig quiet(langtest::header() + "% 12\nc0 /\n");
    ASSERT_EQ(langtest::firstpassblocks(quiet), -1);
    ASSERT_EQ(langtest::secondpassblocks(quiet), -1);
    EXPECT_TRUE(quiet.run->tex.body.empty());
}

TEST(NoteReader, SourceCompletedByTheFirstPass) {
    readboth(langtest::header() + "c4 d e f\n", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.nn(1), 4);
        EXPECT_EQ(sm.nbarv, 1);
    });
}

TEST(NoteReader, PickupBar) {
    readboth(langtest::header(2, "4 4 4 4", "1") + "c4 c0 /\nc4 c2 c /", 1, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.ipbarend(1, 1), 1);
        EXPECT_EQ(sm.ipbarend(1, 2), 2);
        EXPECT_EQ(sm.ipbarend(2, 1), 1);
        EXPECT_EQ(sm.ipbarend(2, 2), 3);
        EXPECT_EQ(sm.lenbar, 64);
    });
    readboth(langtest::header(1, "4 4 4 4", "1") + "c4 /\nc0 c0 /", 2, [](const ScoreModel& sm) {
        EXPECT_EQ(sm.ipbarend(1, 1), 1);
        EXPECT_EQ(sm.ipbarend(1, 2), 2);
    });
}

}  // namespace

namespace {

// Faults the first pass refuses, met by the second pass alone: each stops
// the run with its own console line.
TEST(NoteReader, SecondPassStops) {
    struct Row {
        const char* music;
        const char* line;
    } rows[] = {
        {"c444 /", " >2 digits in note sym., ivx,nn: 1 1"},
        {"c4 cq /", " Illegal character in note: q, ivx,nn: 1 2"},
        {"c5 /", " You entered an invalid note value"},
        {"c0 m34 /", " You entered \"m\" not at beginning of block"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.music);
        Rig rig(langtest::header() + r.music);
        qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr);
        EXPECT_EQ(langtest::secondpassblocks(rig), 1);
        EXPECT_EQ(rig.console(), (std::vector<std::string>{r.line}));
    }
}

}  // namespace
