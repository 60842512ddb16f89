// Numbers that the preamble and the bar-line writer pass to TeX macros as
// one-digit arguments: a value of two digits must not turn into a stray
// character or asterisks in the TeX file.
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

// The TeX holds a key signature's count of sharps or flats as one digit: a
// key beyond nine, from the header, a key change or a transposition, is
// refused after the first pass; nine itself is written, in the preamble as
// the key in two columns.
TEST(WriterArgs, KeySignatureRange) {
    struct Case {
        const char* name;
        std::string key;    // header key
        std::string music;  // the blocks
        int shown;          // the key named in the refusal; 0 when accepted
    };
    const Case cases[] = {
        {"header key", "99999999", "c4 d e f /\n", 99999999},
        {"key change", "0", "c4 d e f /\nK+0+12 c4 d e f /\n", 12},
        {"key change after a transposition", "0", "K+1+5 c4 d e f /\nK+0+5 c4 d e f /\n", 10},
        {"transposition", "0", "K+3-10 c4 d e f /\n", -10},
        {"nine sharps", "9", "c4 d e f /\n", 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writefile(dir / "key.qtv", "1 1 4 4 4 4 0 " + c.key + " 1 1 20 0.0\nPiano\nt\n./\n" + c.music);
        auto r = runinprocess(dir.path(), {"key"});
        if (c.shown == 0) {
            EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
            EXPECT_NE(readfile(dir / "key.tex").find("\n\\generalsignature{ 9}%\n"), std::string::npos) << c.name;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(" Key signature " + std::to_string(c.shown) + " has more than 9 sharps or flats\n"),
                  std::string::npos)
            << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << c.name << "\n" << r.out;
    }
}

}  // namespace
