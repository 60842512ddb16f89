// The bar writer: note groups with their "\pnotes" factor, pitch codes,
// "\sk" fillers, staff and voice separators, rest heights, the output line
// break and the end-of-bar lines. Every expected line is worked out from
// the spacing rule (f(d) = sqrt(d / 2)), the pitch-code rule and the
// separator rules by hand.
#include <gtest/gtest.h>

#include "bartest.h"
#include "midi/recorder.h"

namespace qtvtest {
namespace {

using Lines = std::vector<std::string>;

TEST(MakeABar, FourQuartersInOneGroup) {
    // "c4 d e f /" in 4/4: one section of step 16, f(16) = 2.828; levels 29
    // to 32 lie below the treble middle line, so every stem goes up.
    BarFixture f(1);
    f.voice(1, {note(16, 29), note(16, 30), note(16, 31), note(16, 32)});
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.83}\\qu c\\qu d\\qu e\\qu f\\en%"});
}

TEST(MakeABar, TwoInstrumentsWithSkips) {
    // 2/4. Bass staff: quarter rest, quarter C3; treble staff: four unbeamed
    // eighths G4 A4 B4 C5. One section of step 8 (f(8) = 2). The bass voice
    // starts from octave -2 and has no note at 8, so it gets "\sk"; "&"
    // separates the instruments. B4 sits on the middle line: stem down.
    BarFixture f(2, 32);
    f.clef(1, 23);
    f.voice(1, {rest(16), note(16, 22)});
    f.voice(2, {note(8, 33, kNoBeam), note(8, 34, kNoBeam), note(8, 35, kNoBeam), note(8, 36, kNoBeam)});
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.00}\\qp\\sk\\qu{'C}&\\cu g\\cu{'a}\\cl b\\cl c\\en%"});
}

// Staff 1 holds two voices (1 below, 3 above), staff 2 one voice in the
// bass clef, joined as one instrument ("|"). 2/4, one section of step 16.
void twovoicebar(BarFixture& f) {
    f.clef(2, 23);
    f.secondvoice(1, 3);
    f.run->bs.setup.staffsep(1) = '|';
    f.voice(1, {rest(16, -4), note(16, 31)});  // lower voice: rest code -4
    f.voice(3, {note(16, 36), rest(16, 2)});   // upper voice: rest code 2
    f.voice(2, {note(32, 22)});
}

TEST(MakeABar, SecondVoiceRestsAndSeparators) {
    // Rest codes give Q = -4 and Q = 2; stems are down in the first voice and
    // up in the second; "\nextvoice" stands between the voices of a staff.
    // The upper voice's rest would take the line to 75 characters, so the
    // line breaks in front of it.
    BarFixture f(2, 32);
    twovoicebar(f);
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.83}\\lower4\\internote\\qp\\ql e\\nextvoice\\qu{'c}%",
                              "\\raise2\\internote\\qp|\\hu{'C}\\en%"}));
}

TEST(MakeABar, AutomaticRestHeightInTwoVoiceStaff) {
    // Lower rest: its voice goes on to E4 (position 0), the upper voice
    // sounds C5 (position 5): 0 - 7 + 2 = -5, at most 5 - 7 - 3 = -5, odd so
    // -6. Upper rest: its voice's earlier C5 (5), the lower voice sounds E4
    // (0): 5 - 1 = 4, at least 0 - 1 + 3 = 2, even: 4.
    BarFixture f(2, 32);
    twovoicebar(f);
    f.run->bs.autorest = true;
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.83}\\lower6\\internote\\qp\\ql e\\nextvoice\\qu{'c}%",
                              "\\raise4\\internote\\qp|\\hu{'C}\\en%"}));
}

TEST(MakeABar, LongGroupBreaksWithinTheLimit) {
    // Sixteen unbeamed sixteenths on middle C: step 4, f(4) = 1.414. Each
    // "\ccu c" is 6 characters: 13 + 9 x 6 = 67 fit, the tenth would make 73.
    BarFixture f(1);
    f.voice(1, std::vector<N>(16, note(4, 29, kNoBeam)));
    Lines got = f.bar();
    std::string six = "\\ccu c";
    std::string nine, seven;
    for (int i = 0; i < 9; ++i) nine += six;
    for (int i = 0; i < 7; ++i) seven += six;
    EXPECT_EQ(got, (Lines{"\\pnotes{1.41}" + nine + "%", seven + "\\en%"}));
    for (const std::string& line : got) {
        EXPECT_LE(line.size(), 73u) << line;
        EXPECT_EQ(line.back(), '%') << line;
    }
}

TEST(MakeABar, WholeBarRestsAreCentredAtTheBarEnd) {
    // "rp" in both staves: nothing inside the group; the rests go to the
    // "\atnextbar" line, the lifted one in its centred form.
    BarFixture f(2);
    f.voice(1, {rest(64, 0, bit(19))});
    f.voice(2, {rest(64, 104, bit(19))});
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{5.66}&\\en%",
                              "\\def\\atnextbar{\\znotes\\centerbar{\\pausc}&\\centerbar{\\liftpausc2}\\en}%"}));
    EXPECT_TRUE(f.run->bs.wholerest(1));
}

TEST(MakeABar, MultibarRestLine) {
    // Four bars of rest in two staves, with 11 pt in front: "\mbrest" with
    // the bar count and the rounded extra space, then the bar counter moves
    // on by three.
    BarFixture f(2);
    f.voice(1, {rest(64, 0, bit(19))});
    f.voice(2, {rest(64, 0, bit(19))});
    f.run->bs.setup.mbrnbars = 4;
    f.run->bs.setup.mbrextra = 11.0;
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{5.66}&\\en%", "\\def\\atnextbar{\\znotes\\mbrest4{11}0&\\mbrest4{11}0\\en}%",
                              "\\advance\\barno3%"}));
    EXPECT_EQ(f.run->bs.setup.mbrextra, 0.0);
}

TEST(MakeABar, MultibarRestClosingCountsForTheBreak) {
    // Seven staves, twelve bars, 15 pt: each staff's piece "\mbrest{12}{15}0"
    // is 16 characters. The opening 22 and three pieces with two separators
    // make 72; the next line holds a separator and four pieces with three
    // separators, 68 characters, so the closing "\en}%" (5) would make 73
    // and goes on a line of its own.
    BarFixture f(7);
    for (int iv = 1; iv <= 7; ++iv) f.voice(iv, {rest(64, 0, bit(19))});
    f.run->bs.setup.mbrnbars = 12;
    f.run->bs.setup.mbrextra = 15.0;
    std::string p = "\\mbrest{12}{15}0";
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{5.66}&&&&&&\\en%", "\\def\\atnextbar{\\znotes" + p + "&" + p + "&" + p + "%",
                              "&" + p + "&" + p + "&" + p + "&" + p + "%", "\\en}%", "\\advance\\barno11%"}));
}

TEST(MakeABar, MidBarRepeatAndSegnoLines) {
    // A left repeat before the third quarter: the second group is preceded
    // by the bar-number correction and the repeat, each on its own line.
    BarFixture f(1);
    f.voice(1, {note(16, 29), note(16, 30), note(16, 31, bit(5)), note(16, 32)});
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.83}\\qu c\\qu d\\en%", "\\advance\\barno-1%", "\\leftrepeat",
                              "\\pnotes{2.83}\\qu e\\qu f\\en%"}));

    // A segno on the first note of a two-staff bar.
    BarFixture g(2);
    N segno = note(64, 29);
    segno.flgorn = bit(4);
    g.voice(1, {segno});
    g.voice(2, {note(64, 36)});
    EXPECT_EQ(g.bar(), (Lines{"\\znotes\\segnoo09&\\segnoo09\\en", "\\pnotes{5.66}\\wh c&\\wh{'c}\\en%"}));
}

TEST(MakeABar, MidBarClefChange) {
    // "c4 d Cb e f": the change to the bass clef (code 6) at the third
    // quarter opens a section. Before its group the staff's clef is stored
    // and set ("\setclef16%"), then "\qtvnewclefs"; at the note stands
    // "\qtvclef66" (code 6, line 2 x 6 - 6). From there the middle line is
    // 23: octave -2, upper case, E4 is "{''E}" with its stem down.
    BarFixture f(1);
    f.run->ws.outputmode = true;
    f.run->ws.noinst = 1;
    f.run->ws.nsperi(1) = 1;
    f.run->sm.nclefch(1) = 2;
    f.run->sm.clefchtime.grow(1, 2);
    f.run->sm.clefchtime(1, 2) = 32.0;
    f.run->sm.clefchmid.grow(1, 2);
    f.run->sm.clefchmid(1, 2) = 23;
    f.voice(1, {note(16, 29), note(16, 30), note(16, 31, bit(11) | (6u << 12) | bit(15)), note(16, 32)});
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.83}\\qu c\\qu d\\en%", "\\setclef16%", "\\qtvnewclefs",
                              "\\pnotes{2.83}\\qtvclef66\\ql{''E}\\ql F\\en%"}));
    EXPECT_EQ(f.run->ws.clefs(1), '6');
}

TEST(MakeABar, StemLengthIsSetAndRestored) {
    // Shortening code 0: 4.66 - 0.667 x 0.5 = 4.33; the next note restores it.
    BarFixture f(1, 32);
    N shortened = note(16, 29);
    shortened.flgstem = bit(27);
    f.voice(1, {shortened, note(16, 30)});
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.83}\\stemlength{4.33}\\qu c\\stemlength{4.66}\\qu d\\en%"});
}

TEST(PnotesValue, AlwaysFourCharacters) {
    struct Row {
        double v;
        const char* text;
    };
    const Row rows[] = {{0.05, "0.05"}, {0.5, "0.50"}, {1.6, "1.60"}, {2.828, "2.83"}, {12.5, "12.5"},
                        {9.996, "10.0"}, {0.996, "1.00"}, {0.0949, "0.09"}, {0.0951, "0.10"}};
    for (const Row& r : rows) EXPECT_EQ(qtv::pnotesvalue(r.v), r.text) << r.v;
}

TEST(CentredRest, OnlyPlainLiftedWholeRestsChange) {
    EXPECT_EQ(qtv::centredrest("\\liftpause2"), "\\liftpausc2");
    EXPECT_EQ(qtv::centredrest("\\liftPAuse{-2}"), "\\liftPAusc{-2}");
    EXPECT_EQ(qtv::centredrest("\\liftpausep1"), "\\liftpausep1");
    EXPECT_EQ(qtv::centredrest("\\hpausep"), "\\hpausep");
    EXPECT_EQ(qtv::stemlengthtext(7), "1.99");
}

}  // namespace
}  // namespace qtvtest

namespace qtvtest {
namespace {

using Lines = std::vector<std::string>;

TEST(MakeABar, HeadingAndTextLineGoOnTheTopStaffOnce) {
    // Two staves: the texts follow the separator of staff 2, the top staff.
    BarFixture f(2);
    f.voice(1, {note(64, 29)});
    f.voice(2, {note(64, 29)});
    f.run->bs.headingpending = true;
    f.run->bs.headingtext.assign("Allegro");
    f.run->bs.textlinepending = true;
    f.run->bs.textline.assign("dolce");
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{5.66}\\wh c&\\zcharnote{16}{\\bigfont\\kern-30pt Allegro}%",
                              "\\zcharnote{-6}{\\tempo\\kern-10pt dolce}\\wh c\\en%"}));
    EXPECT_FALSE(f.run->bs.headingpending);
    EXPECT_FALSE(f.run->bs.textlinepending);
}

}  // namespace
}  // namespace qtvtest

namespace qtvtest {
namespace {

TEST(MakeABar, BeamedEighthsNextToABassStaff) {
    // The two-instrument bar of 2/4 again, the treble eighths now joined by
    // the automatic beam (one group of 16 slots, all eighths): they rise by
    // one level every 2 units, so every pair slope is 0.5 and with a slope
    // scale of 4 the slope code is nint(0.5 x 4 x 0.5) = 1; the height is
    // nint((138 - 1 x 12 / 4) / 4) = 34, the "a" above middle C, and no stem
    // needs a correction. The beam opens at the first note, the pitch codes
    // follow the octave state, and the closing macro goes with the last
    // note. The whole group fits in 71 characters.
    BarFixture f(2, 32);
    f.clef(1, 23);
    f.run->bs.setup.beamgroups = 1;
    f.run->bs.setup.beamgroupcode = 1;
    f.run->bm.slopescale = 4.0;
    f.voice(1, {rest(16), note(16, 22)});
    f.voice(2, {note(8, 33), note(8, 34), note(8, 35), note(8, 36)});
    EXPECT_EQ(f.bar(),
              std::vector<std::string>{"\\pnotes{2.00}\\qp\\sk\\qu{'C}&\\ibu2{'a}1\\qb2{`g}\\qb2{'a}\\qb2b\\tbu2\\qb2c\\en%"});
}

}  // namespace
}  // namespace qtvtest


namespace qtvtest {
namespace {

TEST(MakeABar, NotesAreRecordedForMidi) {
    // "c4 d e f" with MIDI on: each quarter is 240 ticks, sounding 230 (the
    // gap of 10 before the next note-on); middle C is note 60. The clock
    // moves on by the bar, 15 x 64 ticks.
    BarFixture f(1);
    f.run->midi.midion = true;
    f.run->bs.setup.midion = true;
    qtv::assignchan(f.run->io, f.run->midi, 1);
    f.voice(1, {note(16, 29), note(16, 30), note(16, 31), note(16, 32)});
    f.bar();
    const std::vector<int> want = {0x00, 0x90, 60, 0x7F, 0x81, 0x66, 0x80, 60, 0x00,  //
                                   0x0A, 0x90, 62, 0x7F, 0x81, 0x66, 0x80, 62, 0x00,  //
                                   0x0A, 0x90, 64, 0x7F, 0x81, 0x66, 0x80, 64, 0x00,  //
                                   0x0A, 0x90, 65, 0x7F, 0x81, 0x66, 0x80, 65, 0x00};
    const qtv::MidiState& m = f.run->midi;
    int t = qtv::miditrack(m, 1, 1);
    ASSERT_EQ(m.nmidi(t), static_cast<int>(want.size()));
    for (int i = 0; i < m.nmidi(t); ++i) EXPECT_EQ(m.imidi(t, i + 1), want[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(m.miditime, 960);
}

}  // namespace
}  // namespace qtvtest
