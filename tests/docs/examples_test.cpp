// The example scores of examples/: each compiles with status 0, through the
// built program as a user runs it, and the MIDI file of a score that asks
// for one reads back through midicsv, its tracks complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "midi/miditest.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

TEST(Examples, EveryExampleCompilesAndItsMidiReadsBack) {
    int examples = 0, withmidi = 0;
    for (const auto& e : fs::directory_iterator(fs::path(QTV_SOURCE_DIR) / "examples")) {
        if (e.path().extension() != ".qtv") continue;
        ++examples;
        const std::string job = e.path().stem().string();
        SCOPED_TRACE(job);
        qtvtest::TempDir dir;
        fs::copy_file(e.path(), dir / (job + ".qtv"));
        const qtvtest::Result r = qtvtest::runprogram(dir.path(), {job});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(fs::exists(dir / (job + ".tex")));
        if (!fs::exists(dir / (job + ".mid"))) continue;
        ++withmidi;
        const std::vector<std::string> csv = miditest::midicsv(dir / (job + ".mid"));
        ASSERT_GE(csv.size(), 3u);
        EXPECT_EQ(csv.front().rfind("0, 0, Header, 1, ", 0), 0u) << csv.front();
        EXPECT_EQ(csv.back(), "0, 0, End_of_file");
        int notes = 0;
        for (const std::string& line : csv) notes += line.find(", Note_on_c, ") != std::string::npos;
        EXPECT_GT(notes, 0);
    }
    EXPECT_GE(examples, 5);
    EXPECT_GE(withmidi, 1);  // the piece with MIDI commands
}

}  // namespace
