// A meter field that runs to the end of a full source line (column 128):
// the reader stops at the line end instead of reading past the line buffer.
#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

using qtvtest::runinprocess;
using qtvtest::TempDir;
using qtvtest::writefile;

namespace {

TEST(MeterField, SlashFormRunningToColumn128) {
    // "m3/" and 125 digits fill the line: the timing denominator takes the
    // rest of it, and the printed meter starts where the line is used up.
    const std::string full = "m3/" + std::string(125, '4');
    ASSERT_EQ(full.size(), 128u);
    TempDir dir;
    writefile(dir / "m.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\nc4 d e f /\n" + full + "\nc0 d e /\n");
    auto r = runinprocess(dir.path(), {"m"});
    // The overlong denominator reads as 0, a whole note: the bar of three
    // whole notes on the next line fits it.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << r.out;
}

}  // namespace
