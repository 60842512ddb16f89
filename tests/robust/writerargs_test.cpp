// Numbers that the preamble and the bar-line writer pass to TeX macros as
// bare one-digit arguments: a value of two digits must not turn into a stray
// character in the TeX file.
#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

using qtvtest::readfile;
using qtvtest::runinprocess;
using qtvtest::TempDir;
using qtvtest::writefile;

namespace {

std::string header(int nstaff, const std::string& clefs) {
    return std::to_string(nstaff) + " 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\n" + clefs + "\n./\n";
}

// One instrument holding all twelve staves: the count 12 is written braced,
// "\setstaffs1{12}", the way TeX reads a two-digit argument.
TEST(WriterArgs, TwelveStavesOfOneInstrument) {
    TempDir dir;
    std::string score = header(12, "tttttttttttt");
    for (int i = 0; i < 12; ++i) score += "c4 d e f /\n";
    writefile(dir / "big.qtv", score);
    auto r = runinprocess(dir.path(), {"big"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::string tex = readfile(dir / "big.tex");
    EXPECT_NE(tex.find("\\setstaffs1{12}\n"), std::string::npos) << tex;
}

// A key change to twelve sharps in the second block is either refused with a
// message or written whole inside a system as
// "\xbar\addspace{-\afterruleskip}\generalsignature{12}%"; never as the
// character that follows "9" in the character set.
TEST(WriterArgs, TwoDigitKeyChange) {
    TempDir dir;
    writefile(dir / "key.qtv", header(1, "t") + "c4 d e f /\nK+0+12 c4 d e f /\n");
    auto r = runinprocess(dir.path(), {"key"});
    if (r.status != 0) {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("ERROR"), std::string::npos) << r.out;
        return;
    }
    std::string tex = readfile(dir / "key.tex");
    EXPECT_NE(tex.find("\\generalsignature{12}%"), std::string::npos) << tex;
    EXPECT_EQ(tex.find("\\generalsignature{<}"), std::string::npos) << tex;
}

}  // namespace
