// A score whose MIDI track passes its buffer: the recording ends with a
// message, the TeX is still written, and no (corrupt) MIDI file is left.
#include <gtest/gtest.h>

#include "testutil.h"

namespace {

TEST(MidiOverflow, TexIsWrittenAndNoMidiFile) {
    qtvtest::TempDir dir;
    // 150 blocks of two bars of 16 sixteenths: 4800 notes of some 8 bytes
    // each, more than one track holds. The notes lie above the middle line,
    // so their stems go down and no bar needs a hard space at its start.
    std::string src = "1 1 4 4 4 4 0 0 0 3 20 0.0\nPiano\nt\n./\nIt100 ";
    std::string bar;
    for (int i = 0; i < 16; ++i) bar += i == 0 ? "c15 " : "c1 ";
    for (int b = 0; b < 150; ++b) src += bar + bar + "/\n";
    qtvtest::writefile(dir / "long.qtv", src);
    auto r = qtvtest::runinprocess(dir.path(), {"long"});
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_NE(r.out.find(" needs more than 24576 bytes; the MIDI file cannot be written\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "long.tex"));
    EXPECT_FALSE(std::filesystem::exists(dir / "long.mid"));
}

}  // namespace
