// The README's table of what the notation still refuses is run: the sample
// block of every row must stop with the "not available" refusal, so that the
// table cannot fall behind the notation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

// The last backticked text of every table row between the two markers;
// found tells whether the markers are there.
std::vector<std::string> refusedsamples(const std::string& readme, bool& found) {
    std::vector<std::string> samples;
    bool inside = false;
    found = false;
    for (const std::string& line : qtvtest::splitlines(readme)) {
        if (line == "<!-- refused: begin -->") inside = found = true;
        if (line == "<!-- refused: end -->") inside = false;
        if (!inside || line.rfind("| ", 0) != 0) continue;
        std::size_t close = line.rfind('`');
        if (close == std::string::npos || close == 0) continue;
        std::size_t open = line.rfind('`', close - 1);
        if (open == std::string::npos) continue;
        samples.push_back(line.substr(open + 1, close - open - 1));
    }
    return samples;
}

TEST(Readme, EveryRefusedSampleIsRefused) {
    const std::string readme = qtvtest::readfile(QTV_SOURCE_DIR "/README.md");
    bool found = false;
    const auto samples = refusedsamples(readme, found);
    ASSERT_TRUE(found) << "no table of refused symbols found in README.md";
    for (const std::string& sample : samples) {
        SCOPED_TRACE(sample);
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "song.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\n" + sample + "\n");
        qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"song"});
        EXPECT_EQ(r.status, 1) << "README.md lists \"" << sample
                               << "\" as refused, but it compiles: move it to what the notation does";
        EXPECT_NE(r.err.find("are not available in this version!"), std::string::npos) << r.out;
    }
}

}  // namespace
