// Whole scores through both passes, in-process and through the built
// program: the bar's TeX lines as the bar writer must give them.
#include <gtest/gtest.h>

#include <algorithm>

#include "testutil.h"

namespace qtvtest {
namespace {

const char* kScore =
    "1 1 4 4 4 4 0 0 1 1 20 0.0\n"  // one staff, one instrument, 4/4, no pickup, C major
    "\n"                             // instrument name: blank
    "t\n"                            // treble clef
    "./\n"                           // path
    "c4 d e f /\n";

// The lines from the piece start to the piece end, in order. The bar
// comment counts the first bar as 1; the group is one section of step 16
// and ratio 1, so its factor is f(16) = sqrt(8) = 2.83; the four quarters
// sit below the middle line (stems up), middle C in octave 0 after the
// reset; a piece without an end symbol closes with "\Endpiece".
const std::vector<std::string> kBody = {
    "\\readmod{one}",
    "\\startmuflex\\startpiece\\addspace\\afterruleskip%",
    "\\znotes\\zcharnote{16}{\\titles{2.0}{}{0}{}{0}{}{0}}\\en%",
    "% Bar count 1",
    "\\pnotes{2.83}\\qu c\\qu d\\qu e\\qu f\\en%",
    "\\Endpiece",
};

void checktex(const std::string& tex) {
    std::vector<std::string> lines = splitlines(tex);
    // The banner names the job; the one staff gets no start rule.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "% one.tex");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\\setstaffs11"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\\setclef10"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\\nostartrule"), lines.end());
    auto at = std::search(lines.begin(), lines.end(), kBody.begin(), kBody.end());
    ASSERT_NE(at, lines.end()) << tex;
    EXPECT_EQ(lines.back(), "\\bye");
}

TEST(OneNoteScore, InProcess) {
    TempDir dir;
    writefile(dir / "one.qtv", kScore);
    Result r = runinprocess(dir.path(), {"one"});
    ASSERT_EQ(r.status, 0) << r.out;
    checktex(readfile(dir / "one.tex"));
}

TEST(OneNoteScore, BuiltProgram) {
    TempDir dir;
    writefile(dir / "one.qtv", kScore);
    Result r = runprogram(dir.path(), {"one"});
    ASSERT_EQ(r.status, 0) << r.out;
    checktex(readfile(dir / "one.tex"));
}

// 2/4, one instrument of two staves ("|" between them): the treble staff has
// a second voice. The note reader gives the first voice's rest the code -4
// and the second voice's rest 2; the first voice's stems go down, the
// second's up, "\nextvoice" stands between them, and the bass staff starts
// from octave -2. The upper rest would take the line to 75 characters.
const char* kTwoVoices =
    "2 1 2 4 2 4 0 0 1 1 20 0.0\n"
    "\n"
    "tb\n"
    "./\n"
    "r4 e //\n"
    "c45 r4 /\n"
    "c23 /\n";

const std::vector<std::string> kTwoVoicesBar = {
    "% Bar count 1",
    "\\pnotes{2.83}\\lower4\\internote\\qp\\ql e\\nextvoice\\qu{'c}%",
    "\\raise2\\internote\\qp|\\hu{'C}\\en%",
    "\\Endpiece",
};

TEST(TwoVoiceScore, RestHeightsAndSeparators) {
    for (bool inprocess : {true, false}) {
        TempDir dir;
        writefile(dir / "two.qtv", kTwoVoices);
        Result r = inprocess ? runinprocess(dir.path(), {"two"}) : runprogram(dir.path(), {"two"});
        ASSERT_EQ(r.status, 0) << r.out;
        std::vector<std::string> lines = splitlines(readfile(dir / "two.tex"));
        EXPECT_NE(std::search(lines.begin(), lines.end(), kTwoVoicesBar.begin(), kTwoVoicesBar.end()), lines.end())
            << readfile(dir / "two.tex");
    }
}

}  // namespace
}  // namespace qtvtest
