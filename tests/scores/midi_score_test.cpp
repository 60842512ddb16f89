// A whole score with a MIDI command: both passes run, the tracks are
// assigned and <job>.mid is written, read back through midicsv. The
// expectations follow from the notation: a quarter note is 240 ticks and
// sounds 230 of them (the default gap of 10 ticks), middle C is note 60, the
// last staff gets the lowest track, and "It100" is 600000 microseconds per
// quarter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "midi/miditest.h"
#include "testutil.h"

namespace {


TEST(MidiScore, TwoStavesThroughBothPasses) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "duo.qtv",
                       "2 2 4 4 4 4 0 0 1 1 20 0.0\n"
                       "Bass\n"
                       "Piano\n"
                       "bt\n"
                       "./\n"
                       "It100 Iivcpi c4 d e f /\n"
                       "c44 e g c /\n");
    for (bool inprocess : {true, false}) {
        SCOPED_TRACE(inprocess ? "in-process" : "program");
        std::filesystem::remove(dir / "duo.mid");
        auto r = inprocess ? qtvtest::runinprocess(dir.path(), {"duo"}) : qtvtest::runprogram(dir.path(), {"duo"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("\n Writing duo.mid\n"), std::string::npos) << r.out;
        auto lines = miditest::midicsv(dir / "duo.mid");
        const std::vector<std::string> expected = {
            "0, 0, Header, 1, 3, 240",
            "1, 0, Start_track",
            "1, 0, Text_t, \"duo.mid, produced by QTV 2.515\"",
            "1, 0, Key_signature, 0, \"major\"",
            "1, 0, Time_signature, 4, 2, 24, 8",
            "1, 0, Tempo, 600000",
            "1, 0, End_track",
            // The treble staff (staff 2) on the first channel track.
            "2, 0, Start_track",
            "2, 0, Program_c, 0, 0",
            "2, 0, Control_c, 0, 10, 64",
            "2, 0, Title_t, \"Piano\"",
            "2, 0, Note_on_c, 0, 60, 127",
            "2, 230, Note_off_c, 0, 60, 0",
            "2, 240, Note_on_c, 0, 64, 127",
            "2, 470, Note_off_c, 0, 64, 0",
            "2, 480, Note_on_c, 0, 67, 127",
            "2, 710, Note_off_c, 0, 67, 0",
            "2, 720, Note_on_c, 0, 72, 127",
            "2, 950, Note_off_c, 0, 72, 0",
            "2, 950, End_track",
            // The bass staff, cello (program 42), its first note within three
            // steps of middle C.
            "3, 0, Start_track",
            "3, 0, Program_c, 1, 42",
            "3, 0, Control_c, 1, 10, 64",
            "3, 0, Title_t, \"Bass\"",
            "3, 0, Note_on_c, 1, 60, 127",
            "3, 230, Note_off_c, 1, 60, 0",
            "3, 240, Note_on_c, 1, 62, 127",
            "3, 470, Note_off_c, 1, 62, 0",
            "3, 480, Note_on_c, 1, 64, 127",
            "3, 710, Note_off_c, 1, 64, 0",
            "3, 720, Note_on_c, 1, 65, 127",
            "3, 950, Note_off_c, 1, 65, 0",
            "3, 950, End_track",
            "0, 0, End_of_file",
        };
        EXPECT_EQ(lines, expected);
    }
}

// A MIDI command that fills its line to column 128 ends with the line; the
// music follows on the next line. Tempo items fill the line: "It8", then
// sixty-one "t8", then the violin (program 40); the last tempo, 8, is
// 7500000 microseconds a quarter.
TEST(MidiScore, ACommandFillingItsLine) {
    std::string cmd = "It8";
    for (int k = 0; k < 61; ++k) cmd += "t8";
    cmd += "ivl";
    ASSERT_EQ(cmd.size(), 128u);
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "full.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nViolin\nt\n./\n" + cmd + "\nc44 d e f /\n");
    auto r = qtvtest::runinprocess(dir.path(), {"full"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> kept;
    for (const std::string& line : miditest::midicsv(dir / "full.mid"))
        if (line.find("Program_c") != std::string::npos || line.find("Note_on_c") != std::string::npos)
            kept.push_back(line);
    EXPECT_EQ(kept, (std::vector<std::string>{"2, 0, Program_c, 0, 40", "2, 0, Note_on_c, 0, 60, 127",
                                              "2, 240, Note_on_c, 0, 62, 127", "2, 480, Note_on_c, 0, 64, 127",
                                              "2, 720, Note_on_c, 0, 65, 127"}));
    auto lines = miditest::midicsv(dir / "full.mid");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1, 0, Tempo, 7500000"), lines.end());
}

TEST(MidiScore, NoMidiFileWhileOptimising) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "duo.qtv",
                       "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\nIt100 c4 d e f /\n");
    auto r = qtvtest::runinprocess(dir.path(), {"-o", "duo"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "duo.mid"));
}

}  // namespace
