// A piece that starts with a pickup bar numbers it 0 and the bars after it
// 1, 2, ...; a meter change ends the pickup's length, not that numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

using qtvtest::readfile;
using qtvtest::runinprocess;
using qtvtest::splitlines;
using qtvtest::TempDir;
using qtvtest::writefile;

namespace {

TEST(BarNumbers, PickupThenMeterChange) {
    TempDir dir;
    // A one-beat pickup and two bars of 4/4, then two bars of 3/4.
    writefile(dir / "pk.qtv",
              "1 1 4 4 4 4 1 0 1 1 20 0.0\nPiano\nt\n./\n"
              "c44 | d4 e f g | a2 b /\n"
              "m3434 c4 d e | f2d /\n");
    auto r = runinprocess(dir.path(), {"pk"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> counts;
    for (const std::string& l : splitlines(readfile(dir / "pk.tex")))
        if (l.rfind("% Bar count", 0) == 0) counts.push_back(l);
    const std::vector<std::string> expected = {"% Bar count 0", "% Bar count 1", "% Bar count 2", "% Bar count 3",
                                               "% Bar count 4"};
    EXPECT_EQ(counts, expected);
    // The second pass's progress display counts the same bars.
    std::string second = r.out.substr(r.out.find("Starting second QTV pass"));
    EXPECT_NE(second.find("  Bar 2  Bar 3  Bar 4"), std::string::npos) << r.out;
    EXPECT_EQ(second.find("  Bar 5"), std::string::npos) << r.out;
}

}  // namespace
