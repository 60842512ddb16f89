// Long scores: every list of intermediate results grows with the music, so
// a score is limited only by the source store and the notation. The scores
// are generated here; what they must produce follows from the music:
//
// - A bar whose last note is an unbeamed up-stem eighth alone in the bar's
//   last spacing section leaves 0.7 note-head widths sticking out to the
//   right; in a system as crowded as these, the next bar then starts with a
//   hard space, one for every bar after the first.
// - A MIDI note records 8 bytes on its track (note-on: delta, status, note,
//   velocity; note-off: delta, status, note, 0) while its deltas fit one
//   byte, so a track of sixteenths passes 24576 bytes after 3072 notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "midi/miditest.h"
#include "testutil.h"

namespace {

// Lines of the midicsv listing that start a note (velocity above 0) on a
// track, and those that end one (a note-off, or a note-on of velocity 0).
int notestarts(const std::vector<std::string>& csv, int track) {
    const std::regex on(std::to_string(track) + ", [0-9]+, Note_on_c, [0-9]+, [0-9]+, [1-9][0-9]*");
    return static_cast<int>(std::count_if(csv.begin(), csv.end(), [&](const std::string& l) {
        return std::regex_match(l, on);
    }));
}
int noteends(const std::vector<std::string>& csv, int track) {
    const std::regex off(std::to_string(track) + ", [0-9]+, (Note_off_c, [0-9]+, [0-9]+, 0|Note_on_c, [0-9]+, [0-9]+, 0)");
    return static_cast<int>(std::count_if(csv.begin(), csv.end(), [&](const std::string& l) {
        return std::regex_match(l, off);
    }));
}

std::string tail(const std::string& s) { return s.substr(s.size() > 1500 ? s.size() - 1500 : 0); }

// The piece of the report that found the hard-space list too small: two
// staves, 400 bars of 4/4 in blocks of four, eight bars to a system; the
// treble bars end on an up-stem eighth (g above middle C).
TEST(LongScores, FourHundredBarsWithAHardSpaceAtEveryBar) {
    qtvtest::TempDir dir;
    std::string src = "2 2 4 4 4 4 0 0 0 8 20 0.0\nBass\nTreble\nbt\n./\nIt100\n";
    for (int b = 0; b < 100; ++b) {
        src += "c23 g | c g | c g | c g /\n";
        src += "c44 d e4d g8 | c44 d e4d g8 | c44 d e4d g8 | c44 d e4d g8 /\n";
    }
    qtvtest::writefile(dir / "long.qtv", src);
    auto r = qtvtest::runinprocess(dir.path(), {"long"});
    ASSERT_EQ(r.status, 0) << tail(r.out);

    const std::vector<std::string> tex = qtvtest::splitlines(qtvtest::readfile(dir / "long.tex"));
    const std::regex filled(R"(\\hardspace\{[ 0-9][0-9]\.[0-9]pt\}%)");
    int hard = 0;
    for (const std::string& line : tex) {
        EXPECT_EQ(line.find("\\xardspace"), std::string::npos) << line;
        if (line.rfind("\\hardspace", 0) != 0) continue;
        ++hard;
        EXPECT_TRUE(std::regex_match(line, filled)) << line;
    }
    EXPECT_EQ(hard, 399);

    // The treble staff (the last) owns track 0, listed by midicsv as track
    // 2; the bass owns track 1 (listed as 3).
    const auto csv = miditest::midicsv(dir / "long.mid");
    EXPECT_EQ(notestarts(csv, 2), 1600);
    EXPECT_EQ(noteends(csv, 2), 1600);
    EXPECT_EQ(notestarts(csv, 3), 800);
    EXPECT_EQ(noteends(csv, 3), 800);

    // The built program writes the same files.
    qtvtest::TempDir again;
    qtvtest::writefile(again / "long.qtv", src);
    auto p = qtvtest::runprogram(again.path(), {"long"});
    ASSERT_EQ(p.status, 0) << tail(p.out);
    EXPECT_EQ(qtvtest::readfile(again / "long.tex"), qtvtest::readfile(dir / "long.tex"));
    EXPECT_EQ(qtvtest::readfile(again / "long.mid"), qtvtest::readfile(dir / "long.mid"));
}

// 150 blocks of two bars of 16 sixteenths on one staff: 4800 notes of 8
// bytes, 38400 bytes on track 0, all written and read back. The notes (c
// above middle C, note 72) sound 60 ticks less the gap of 10, so the last
// note ends at 4800 x 60 - 10 ticks.
TEST(LongScores, AMidiTrackLongerThanTheOldBufferIsWrittenWhole) {
    qtvtest::TempDir dir;
    std::string src = "1 1 4 4 4 4 0 0 0 3 20 0.0\nPiano\nt\n./\nIt100 ";
    std::string bar;
    for (int i = 0; i < 16; ++i) bar += i == 0 ? "c15 " : "c1 ";
    for (int b = 0; b < 150; ++b) src += bar + bar + "/\n";
    qtvtest::writefile(dir / "long.qtv", src);
    auto r = qtvtest::runinprocess(dir.path(), {"long"});
    ASSERT_EQ(r.status, 0) << tail(r.out);
    EXPECT_NE(r.out.find("  Bytes used: 38400"), std::string::npos) << tail(r.out);
    const auto csv = miditest::midicsv(dir / "long.mid");
    EXPECT_EQ(notestarts(csv, 2), 4800);
    EXPECT_EQ(noteends(csv, 2), 4800);
    EXPECT_NE(std::find(csv.begin(), csv.end(), "2, 0, Note_on_c, 0, 72, 127"), csv.end());
    EXPECT_NE(std::find(csv.begin(), csv.end(), "2, 287990, Note_off_c, 0, 72, 0"), csv.end());

    qtvtest::TempDir again;
    qtvtest::writefile(again / "long.qtv", src);
    auto p = qtvtest::runprogram(again.path(), {"long"});
    ASSERT_EQ(p.status, 0) << tail(p.out);
    EXPECT_EQ(qtvtest::readfile(again / "long.mid"), qtvtest::readfile(dir / "long.mid"));
}

// Scores at the limits of the source store compile to TeX and MIDI (these
// runs also go through the sanitizer build). Dense: one staff of sixteenths,
// three bars to a line, until the store's 65536 characters are full to the
// last one (a final comment makes up the rest).
TEST(LongScores, AStoreFullOfDenseMusicCompiles) {
    qtvtest::TempDir dir;
    const std::string head = "1 1 4 4 4 4 0 0 0 6 20 0.0\nPiano\nt\n./\n";
    const std::string bar = "c14 d e f g f e d c d e f g f e d";
    const std::string line = bar + " | " + bar + " | " + bar + " /";
    std::string src = head + "It100 " + line + "\n";
    long chars = static_cast<long>(head.size()) - 4 + 6 + static_cast<long>(line.size());  // stored without newlines
    int lines = 1;
    while (chars + static_cast<long>(line.size()) + 2 <= 65536) {
        src += line + "\n";
        chars += static_cast<long>(line.size());
        ++lines;
    }
    src += "%" + std::string(static_cast<std::size_t>(65536 - chars - 1), 'x') + "\n";
    qtvtest::writefile(dir / "dense.qtv", src);
    auto r = qtvtest::runinprocess(dir.path(), {"dense"});
    ASSERT_EQ(r.status, 0) << tail(r.out);
    EXPECT_TRUE(std::filesystem::exists(dir / "dense.tex"));
    const auto csv = miditest::midicsv(dir / "dense.mid");
    EXPECT_EQ(notestarts(csv, 2), lines * 48);
    EXPECT_EQ(noteends(csv, 2), lines * 48);

    // One character more is refused by the store.
    qtvtest::writefile(dir / "over.qtv", src.substr(0, src.size() - 1) + "x\n");
    auto over = qtvtest::runinprocess(dir.path(), {"over"});
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.out.find("Too many characters in input file (more than 65536)"), std::string::npos);
}

// The most lines the store takes, 3999: a header of five lines and 3994
// blocks of one whole note each.
TEST(LongScores, AStoreFullOfLinesCompiles) {
    qtvtest::TempDir dir;
    std::string src = "1 1 4 4 4 4 0 0 0 10 20 0.0\nPiano\nt\n./\nIt100 c04 /\n";
    for (int k = 6; k <= 3999; ++k) src += "c0 /\n";
    qtvtest::writefile(dir / "lines.qtv", src);
    auto r = qtvtest::runinprocess(dir.path(), {"lines"});
    ASSERT_EQ(r.status, 0) << tail(r.out);
    EXPECT_TRUE(std::filesystem::exists(dir / "lines.tex"));
    const auto csv = miditest::midicsv(dir / "lines.mid");
    EXPECT_EQ(notestarts(csv, 2), 3995);
}

// Block lists past the sizes that once refused them, each in one block of
// one staff: 48 forced beams of two eighths (each opens one up-stem beam,
// "\ibu"), 30 shifted dots, 41 single user shifts, 101 point shifts, twelve
// clef changes after the block's opening clef (13 clefs written), and seven
// voltas (each a "\Setvolta"; every one after the first is a warning).
TEST(LongScores, BlockListsTakeWhatTheBlockGives) {
    auto music = [](const std::vector<std::string>& items) {
        std::string m;
        for (std::size_t i = 0; i < items.size(); ++i) m += (i == 0 ? "" : i % 10 == 0 ? "\n" : " ") + items[i];
        return m + " /\n";
    };
    auto repeat = [](std::vector<std::string> v, const std::string& item, int n) {
        for (int i = 0; i < n; ++i) v.push_back(item);
        return v;
    };
    std::vector<std::string> clefs{"Cb c6 Ct"};
    for (int i = 0; i < 11; ++i) clefs.push_back(i % 2 ? "c Cb" : "c Ct");
    clefs.push_back("c2 c4 c1");
    std::vector<std::string> voltas{"V1 c0"};
    for (int k = 2; k <= 7; ++k) voltas.push_back("| V" + std::to_string(k) + " c0");
    struct Row {
        const char* what;
        std::vector<std::string> items;
        const char* macro;
        int count;
    } rows[] = {
        {"forced beams", repeat({"[ c84 d ]"}, "[ c d ]", 47), "\\ibu", 48},
        {"shifted dots", repeat(repeat({"c6d+1"}, "cd+1", 29), "c", 34), "", 0},
        {"user shifts", repeat(repeat({"XS1 c6"}, "XS1 c", 40), "c", 23), "", 0},
        {"point shifts", repeat(repeat({"X1 c6"}, "X1 c", 100), "c", 27), "", 0},
        {"clef changes", clefs, "\\qtvclef", 13},
        {"voltas", voltas, "\\Setvolta", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "list.qtv", "1 1 4 4 4 4 0 0 0 4 20 0.0\nPiano\nt\n./\n" + music(row.items));
        auto r = qtvtest::runinprocess(dir.path(), {"list"});
        ASSERT_EQ(r.status, 0) << tail(r.out);
        const std::string tex = qtvtest::readfile(dir / "list.tex");
        if (row.count == 0) continue;
        int n = 0;
        for (std::size_t at = tex.find(row.macro); at != std::string::npos; at = tex.find(row.macro, at + 1)) ++n;
        EXPECT_EQ(n, row.count);
    }
}

}  // namespace
