// A two-staff score with a tempo, instruments by name and by number,
// velocities, a transposition, a key of one sharp, an accidental held through
// its bar and rests: the whole MIDI file, read back through midicsv and
// compared byte for byte with a file built here event by event, and the
// console lines of the MIDI writer.
//
// Worked out by hand: "It120" is 500000 us per quarter (07 A1 20); "ivc74"
// gives staff 1 program 42 and staff 2 program 73; "v100:80" velocities 99
// and 79; "T-12+0" moves the cello down an octave. The last staff owns track
// 0 (channel 0), the first staff track 1 (channel 1), the conductor track 2.
// Every note is shortened by the gap of 10 ticks and the next note-on comes
// 10 ticks later; a pending quarter rest adds 240 ticks to the next note-on
// delta. Level 29 is note 60; F is raised by the key; the sharp on c holds for
// the next c of its bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "midi/miditest.h"
#include "testutil.h"

namespace {

const char* kSource =
    "2 2 4 4 4 4 0 1 1 1 20 0.0\n"
    "Cello\n"
    "Flute\n"
    "bt\n"
    "./\n"
    "It120ivc74v100:80T-12+0 c4 cs c r /\n"
    "g84 a b c d4 r /\n"
    "e2 f /\n"
    "e4 f g a /\n";


using Bytes = std::vector<unsigned char>;

void add(Bytes& b, std::initializer_list<int> v) {
    for (int x : v) b.push_back(static_cast<unsigned char>(x));
}

void addtext(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

void addlen(Bytes& b, std::size_t n) {
    add(b, {int(n >> 24) & 255, int(n >> 16) & 255, int(n >> 8) & 255, int(n) & 255});
}

Bytes chunk(const Bytes& body) {
    Bytes b;
    addtext(b, "MTrk");
    addlen(b, body.size());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes expectedfile() {
    Bytes f;
    addtext(f, "MThd");
    add(f, {0, 0, 0, 6, 0, 1, 0, 3, 0, 0xF0});

    Bytes cond;
    add(cond, {0, 0xFF, 0x01, 3 + 27});
    addtext(cond, "duo.mid, produced by QTV 2.515");
    add(cond, {0, 0xFF, 0x59, 2, 1, 0});              // one sharp, major
    add(cond, {0, 0xFF, 0x58, 4, 4, 2, 24, 8});       // 4/4
    add(cond, {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});  // 120 a minute
    add(cond, {0, 0xFF, 0x2F, 0});
    Bytes out = f;
    Bytes c = chunk(cond);
    out.insert(out.end(), c.begin(), c.end());

    // Flute, channel 0, velocity 79 (0x4F). Deltas: 110 = 6E, 230 = 81 66,
    // 250 = 81 7A (gap plus the quarter rest).
    Bytes fl;
    add(fl, {0, 0xC0, 73, 0, 0xB0, 0x0A, 64, 0, 0xFF, 0x03, 5});
    addtext(fl, "Flute");
    add(fl, {0, 0x90, 67, 79, 0x6E, 0x80, 67, 0});
    add(fl, {10, 0x90, 69, 79, 0x6E, 0x80, 69, 0});
    add(fl, {10, 0x90, 71, 79, 0x6E, 0x80, 71, 0});
    add(fl, {10, 0x90, 72, 79, 0x6E, 0x80, 72, 0});
    add(fl, {10, 0x90, 74, 79, 0x81, 0x66, 0x80, 74, 0});
    add(fl, {0x81, 0x7A, 0x90, 76, 79, 0x81, 0x66, 0x80, 76, 0});
    add(fl, {10, 0x90, 78, 79, 0x81, 0x66, 0x80, 78, 0});  // F sharp by the key
    add(fl, {10, 0x90, 79, 79, 0x81, 0x66, 0x80, 79, 0});
    add(fl, {10, 0x90, 81, 79, 0x81, 0x66, 0x80, 81, 0});
    add(fl, {0, 0xFF, 0x2F, 0});
    c = chunk(fl);
    out.insert(out.end(), c.begin(), c.end());

    // Cello, channel 1, velocity 99 (0x63), an octave down. Half notes sound
    // 470 ticks (83 56).
    Bytes vc;
    add(vc, {0, 0xC1, 42, 0, 0xB1, 0x0A, 64, 0, 0xFF, 0x03, 5});
    addtext(vc, "Cello");
    add(vc, {0, 0x91, 48, 99, 0x81, 0x66, 0x81, 48, 0});
    add(vc, {10, 0x91, 49, 99, 0x81, 0x66, 0x81, 49, 0});
    add(vc, {10, 0x91, 49, 99, 0x81, 0x66, 0x81, 49, 0});  // the sharp still holds
    add(vc, {0x81, 0x7A, 0x91, 52, 99, 0x83, 0x56, 0x81, 52, 0});
    add(vc, {10, 0x91, 54, 99, 0x83, 0x56, 0x81, 54, 0});
    add(vc, {0, 0xFF, 0x2F, 0});
    c = chunk(vc);
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

TEST(MidiScoreFile, TwoStavesWithSettingsByteForByte) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "duo.qtv", kSource);
    const Bytes expected = expectedfile();
    for (bool inprocess : {true, false}) {
        SCOPED_TRACE(inprocess ? "in-process" : "program");
        std::filesystem::remove(dir / "duo.mid");
        auto r = inprocess ? qtvtest::runinprocess(dir.path(), {"duo"}) : qtvtest::runprogram(dir.path(), {"duo"});
        ASSERT_EQ(r.status, 0) << r.out;
        std::string bytes = qtvtest::readfile(dir / "duo.mid");
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
        // The writer's report: tracks 0 and 1, then the conductor's 21 bytes.
        const std::string tail =
            " Writing duo.mid\n"
            " MIDI instrument  0 is  73\n"
            " MIDI instrument  1 is  42\n"
            "  Bytes used:    78    46    21\n";
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    }
    // An independent reader sees the same events at the same times.
    auto lines = miditest::midicsv(dir / "duo.mid");
    const std::vector<std::string> csv = {
        "0, 0, Header, 1, 3, 240",
        "1, 0, Start_track",
        "1, 0, Text_t, \"duo.mid, produced by QTV 2.515\"",
        "1, 0, Key_signature, 1, \"major\"",
        "1, 0, Time_signature, 4, 2, 24, 8",
        "1, 0, Tempo, 500000",
        "1, 0, End_track",
        "2, 0, Start_track",
        "2, 0, Program_c, 0, 73",
        "2, 0, Control_c, 0, 10, 64",
        "2, 0, Title_t, \"Flute\"",
        "2, 0, Note_on_c, 0, 67, 79",
        "2, 110, Note_off_c, 0, 67, 0",
        "2, 120, Note_on_c, 0, 69, 79",
        "2, 230, Note_off_c, 0, 69, 0",
        "2, 240, Note_on_c, 0, 71, 79",
        "2, 350, Note_off_c, 0, 71, 0",
        "2, 360, Note_on_c, 0, 72, 79",
        "2, 470, Note_off_c, 0, 72, 0",
        "2, 480, Note_on_c, 0, 74, 79",
        "2, 710, Note_off_c, 0, 74, 0",
        "2, 960, Note_on_c, 0, 76, 79",
        "2, 1190, Note_off_c, 0, 76, 0",
        "2, 1200, Note_on_c, 0, 78, 79",
        "2, 1430, Note_off_c, 0, 78, 0",
        "2, 1440, Note_on_c, 0, 79, 79",
        "2, 1670, Note_off_c, 0, 79, 0",
        "2, 1680, Note_on_c, 0, 81, 79",
        "2, 1910, Note_off_c, 0, 81, 0",
        "2, 1910, End_track",
        "3, 0, Start_track",
        "3, 0, Program_c, 1, 42",
        "3, 0, Control_c, 1, 10, 64",
        "3, 0, Title_t, \"Cello\"",
        "3, 0, Note_on_c, 1, 48, 99",
        "3, 230, Note_off_c, 1, 48, 0",
        "3, 240, Note_on_c, 1, 49, 99",
        "3, 470, Note_off_c, 1, 49, 0",
        "3, 480, Note_on_c, 1, 49, 99",
        "3, 710, Note_off_c, 1, 49, 0",
        "3, 960, Note_on_c, 1, 52, 99",
        "3, 1430, Note_off_c, 1, 52, 0",
        "3, 1440, Note_on_c, 1, 54, 99",
        "3, 1910, Note_off_c, 1, 54, 0",
        "3, 1910, End_track",
        "0, 0, End_of_file",
    };
    EXPECT_EQ(lines, csv);
}

}  // namespace
