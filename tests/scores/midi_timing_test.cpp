// Where MIDI events fall in whole scores, read back through midicsv: the time
// signature of meters whose denominator is a duration digit, key changes
// sounding from the bar (and the place in it) where they stand, and
// multibar rests lasting all their bars in every track and on the
// conductor's clock. Expected ticks follow from 15 ticks per time unit (a
// quarter is 240); midicsv writes a time signature's denominator as its
// power of two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/miditest.h"
#include "testutil.h"

namespace {

// The conductor's events and every note-on of a compiled score; the fixed
// events around them (headers, program, pan, names) are left out.
std::vector<std::string> events(const std::string& source, bool inprocess) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "t.qtv", source);
    auto r = inprocess ? qtvtest::runinprocess(dir.path(), {"t"}) : qtvtest::runprogram(dir.path(), {"t"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> kept;
    for (const std::string& line : miditest::midicsv(dir / "t.mid")) {
        for (const char* kind : {"Time_signature", "Key_signature", "Tempo", "Note_on_c"})
            if (line.find(kind) != std::string::npos) kept.push_back(line);
    }
    return kept;
}

std::vector<std::string> withboth(const std::string& source) {
    std::vector<std::string> a = events(source, true);
    EXPECT_EQ(events(source, false), a) << "the program and the in-process compile differ";
    return a;
}

// Each denominator digit as the header meter 2/d and as a block meter 3/d.
// The first block opens with a pause of two sixteenths (a bar of 2/16, then
// the header meter again 120 ticks later) and rests one bar of 2/d; the
// block meter comes one bar later. The digit stands for its note value:
// 1 and 16 a sixteenth (2^4), 3 a 32nd (2^5), 6 a 64th (2^6); the breve's
// value lies below one and takes the exponent 0, as the whole note does.
TEST(MidiTiming, MeterDenominatorsGivenAsDurationDigits) {
    struct Row {
        int digit;
        int printed;  // printed denominator of the header meter
        int power;    // the time signature's denominator as a power of two
        int barunits; // a bar of 2/digit in time units
    } rows[] = {{1, 16, 4, 8},  {2, 2, 1, 64}, {3, 32, 5, 4}, {4, 4, 2, 32},
                {6, 64, 6, 2},  {8, 8, 3, 16}, {9, 0, 0, 256}, {16, 16, 4, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.digit);
        const std::string d = std::to_string(row.digit), e = std::to_string(row.power);
        const std::string src = "1 1 2 " + d + " 2 " + std::to_string(row.printed) +
                                " 0 0 1 1 20 0.0\n\nt\n./\nIp2 rp /\nm3/" + d + "/3/" + d + " rp /\n";
        const std::string block2 = std::to_string(120 + 15 * row.barunits);
        const std::vector<std::string> expected = {
            "1, 0, Key_signature, 0, \"major\"",
            "1, 0, Time_signature, 2, " + e + ", 24, 8",
            "1, 0, Time_signature, 2, 4, 24, 8",
            "1, 120, Time_signature, 2, " + e + ", 24, 8",
            "1, 120, Tempo, 625000",
            "1, " + block2 + ", Time_signature, 3, " + e + ", 24, 8",
        };
        EXPECT_EQ(withboth(src), expected);
    }
}

// A pickup of 1.5 beats of 3/16: 3 of the next smaller value, 3/32, then
// the full meter 3/16 after its 90 ticks.
TEST(MidiTiming, PickupMeterOfASixteenthsMeter) {
    const std::vector<std::string> expected = {
        "1, 0, Key_signature, 0, \"major\"",
        "1, 0, Time_signature, 3, 5, 24, 8",
        "1, 0, Tempo, 625000",
        "1, 90, Time_signature, 3, 4, 24, 8",
        "2, 0, Note_on_c, 0, 60, 127",
        "2, 90, Note_on_c, 0, 62, 127",
    };
    EXPECT_EQ(withboth("1 1 3 1 3 16 1.5 0 1 1 20 0.0\n\nt\n./\nI c1d d8d /\n"), expected);
}

// A key change at a bar line inside a block: the first bar keeps C major
// (c 60, f 65), the second is in D major from its start (c sharp 61, f
// sharp 66), where the key event stands.
TEST(MidiTiming, KeyChangeAtABarLineInsideABlock) {
    const std::vector<std::string> expected = {
        "1, 0, Key_signature, 0, \"major\"",
        "1, 0, Time_signature, 4, 2, 24, 8",
        "1, 0, Tempo, 625000",
        "1, 960, Key_signature, 2, \"major\"",
        "2, 0, Note_on_c, 0, 60, 127",
        "2, 240, Note_on_c, 0, 62, 127",
        "2, 480, Note_on_c, 0, 64, 127",
        "2, 720, Note_on_c, 0, 65, 127",
        "2, 960, Note_on_c, 0, 61, 127",
        "2, 1200, Note_on_c, 0, 62, 127",
        "2, 1440, Note_on_c, 0, 64, 127",
        "2, 1680, Note_on_c, 0, 66, 127",
    };
    EXPECT_EQ(withboth("1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nI c4 d e f | K+0+2 c d e f /\n"), expected);
}

// Chord notes sound in the key of their main note: the chord c-f of bar 1
// comes before the change to two sharps and plays f (65); the same chord
// in bar 2 plays c sharp and f sharp (61, 66).
TEST(MidiTiming, ChordNotesBeforeAKeyChangeKeepTheOldKey) {
    const std::vector<std::string> expected = {
        "1, 0, Key_signature, 0, \"major\"",
        "1, 0, Time_signature, 4, 2, 24, 8",
        "1, 0, Tempo, 625000",
        "1, 960, Key_signature, 2, \"major\"",
        "2, 0, Note_on_c, 0, 60, 127",
        "2, 0, Note_on_c, 0, 65, 127",
        "2, 240, Note_on_c, 0, 62, 127",
        "2, 480, Note_on_c, 0, 64, 127",
        "2, 720, Note_on_c, 0, 65, 127",
        "2, 960, Note_on_c, 0, 61, 127",
        "2, 960, Note_on_c, 0, 66, 127",
        "2, 1200, Note_on_c, 0, 62, 127",
        "2, 1440, Note_on_c, 0, 64, 127",
        "2, 1680, Note_on_c, 0, 66, 127",
    };
    EXPECT_EQ(withboth("1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nI c44 zf d e f | K+0+2 c44 zf d e f /\n"), expected);
}

// A key change inside a bar of the upper staff, in the second block: both
// staves play f until the change and f sharp after it, and the event
// stands at the change's place (the bar at 960 plus a half note, 480).
// The lower staff owns the first channel track (channel 0).
TEST(MidiTiming, KeyChangeInsideABarHoldsForEveryStaffFromItsPlace) {
    const std::vector<std::string> expected = {
        "1, 0, Key_signature, 0, \"major\"",
        "1, 0, Time_signature, 4, 2, 24, 8",
        "1, 0, Tempo, 625000",
        "1, 1440, Key_signature, 1, \"major\"",
        "2, 0, Note_on_c, 0, 65, 127",
        "2, 960, Note_on_c, 0, 65, 127",
        "2, 1200, Note_on_c, 0, 65, 127",
        "2, 1440, Note_on_c, 0, 66, 127",
        "2, 1680, Note_on_c, 0, 66, 127",
        "3, 0, Note_on_c, 1, 65, 127",
        "3, 960, Note_on_c, 1, 65, 127",
        "3, 1200, Note_on_c, 1, 65, 127",
        "3, 1440, Note_on_c, 1, 66, 127",
        "3, 1680, Note_on_c, 1, 66, 127",
    };
    EXPECT_EQ(withboth("2 2 4 4 4 4 0 0 1 1 20 0.0\n\n\ntt\n./\nI f0 /\nf0 /\nf4 f K+0+1 f f /\nf4 f f f /\n"),
              expected);
}

// A multibar rest of six bars of 2/2 after one bar of notes lasts 6 x 960
// ticks: the next notes sound at 960 + 5760 = 6720, and a tempo given with
// them stands there on the conductor's clock.
TEST(MidiTiming, MultibarRestLastsAllItsBars) {
    const std::vector<std::string> expected = {
        "1, 0, Key_signature, 0, \"major\"",
        "1, 0, Time_signature, 2, 1, 24, 8",
        "1, 0, Tempo, 625000",
        "1, 6720, Tempo, 500000",
        "2, 0, Note_on_c, 0, 60, 127",
        "2, 480, Note_on_c, 0, 62, 127",
        "2, 6720, Note_on_c, 0, 60, 127",
        "2, 7200, Note_on_c, 0, 62, 127",
    };
    EXPECT_EQ(withboth("1 1 2 2 2 2 0 0 1 1 20 0.0\n\nt\n./\nI c2 d /\nrm6 /\nIt120 c2 d /\n"), expected);
}

// Two staves resting together, the upper one with a second voice that is
// silent in the rest's block: all three tracks (the lower staff, then the
// upper staff's second voice, then its first) and the conductor go on at
// 6720.
TEST(MidiTiming, MultibarRestInEveryTrackOfTwoStaves) {
    const std::vector<std::string> expected = {
        "1, 0, Key_signature, 0, \"major\"",
        "1, 0, Time_signature, 2, 1, 24, 8",
        "1, 0, Tempo, 625000",
        "1, 6720, Tempo, 500000",
        "2, 0, Note_on_c, 0, 60, 127",
        "2, 480, Note_on_c, 0, 62, 127",
        "2, 6720, Note_on_c, 0, 60, 127",
        "2, 7200, Note_on_c, 0, 62, 127",
        "3, 0, Note_on_c, 1, 64, 127",
        "3, 480, Note_on_c, 1, 65, 127",
        "3, 6720, Note_on_c, 1, 64, 127",
        "3, 7200, Note_on_c, 1, 65, 127",
        "4, 0, Note_on_c, 2, 60, 127",
        "4, 480, Note_on_c, 2, 62, 127",
        "4, 6720, Note_on_c, 2, 60, 127",
        "4, 7200, Note_on_c, 2, 62, 127",
    };
    EXPECT_EQ(withboth("2 2 2 2 2 2 0 0 1 1 20 0.0\n\n\ntt\n./\n"
                       "I c2 d //\ne2 f /\nc2 d /\n"
                       "rm6 /\nrm6 /\n"
                       "It120 c2 d //\ne2 f /\nc2 d /\n"),
              expected);
}

}  // namespace
