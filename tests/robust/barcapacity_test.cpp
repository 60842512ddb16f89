// The typesetter lists all notes of a bar, every voice together, in a table
// of 255 entries. The first pass refuses a fuller bar with a source error at
// the end of its block; a bar of exactly 255 notes is typeset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testutil.h"

using qtvtest::runinprocess;
using qtvtest::TempDir;
using qtvtest::writefile;

namespace {

// Four staves in 4/4; each staff's bar is given over two lines. Staves 1 to
// 3 hold 64 notes of a 64th; staff 4 holds 64 of them, or 62 and a closing
// 32nd.
std::string score(bool full) {
    std::string s = "4 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\ntttt\n./\n";
    std::string run31;
    for (int i = 0; i < 31; ++i) run31 += " d";
    for (int staff = 1; staff <= 4; ++staff) {
        s += "c64" + run31 + "\n";
        bool short4 = staff == 4 && !full;
        s += (short4 ? "d" + run31.substr(0, 58) + " d3" : "d" + run31) + " /\n";
    }
    return s;
}

TEST(BarCapacity, NotesOfAllVoicesInOneBar) {
    {
        TempDir dir;
        writefile(dir / "ok.qtv", score(false));
        auto r = runinprocess(dir.path(), {"ok"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir / "ok.tex"));
    }
    {
        TempDir dir;
        writefile(dir / "full.qtv", score(true));
        auto r = runinprocess(dir.path(), {"full"});
        EXPECT_EQ(r.status, 1) << r.out;
        // Line 12 is the block's last line; its "/" stands in column 65.
        EXPECT_NE(r.out.find("\n ERROR in line 12, bar 1 More than 255 notes in this bar, counting all voices!\n" +
                             std::string(65, ' ') + "v\n"),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "full.tex"));
    }
}

}  // namespace
