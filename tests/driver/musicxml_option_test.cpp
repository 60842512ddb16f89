// The option "--musicxml" on the command line of the built program: before
// the job name, alone or with "-o" in either order, it adds job.musicxml to
// the run's outputs; alone it is a job name, as "-o" is; a run stopped by a
// source error leaves neither the file nor a temporary one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;

const std::string kScore = "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\nc4 d e f /\n";

TEST(MusicXmlOption, CommandLines) {
    struct Row {
        std::vector<std::string> args;
        int status;
        bool written;
    };
    const std::vector<Row> rows = {
        {{"--musicxml", "song"}, 0, true},
        {{"--musicxml", "-o", "song"}, 0, true},
        {{"-o", "--musicxml", "song"}, 0, true},
        {{"--musicxml", "song.qtv"}, 0, true},
        {{"song"}, 0, false},
        {{"-o", "song"}, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args[0] + " " + r.args.back());
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "song.qtv", kScore);
        const qtvtest::Result res = qtvtest::runprogram(dir.path(), r.args);
        EXPECT_EQ(res.status, r.status) << res.out;
        EXPECT_TRUE(fs::exists(dir / "song.tex"));
        EXPECT_EQ(fs::exists(dir / "song.musicxml"), r.written);
        if (r.written) {
            EXPECT_NE(qtvtest::readfile(dir / "song.musicxml").find("<score-partwise version=\"4.0\">"),
                      std::string::npos);
        }
    }
}

TEST(MusicXmlOption, AloneItIsAJobName) {
    qtvtest::TempDir dir;
    const qtvtest::Result r = qtvtest::runprogram(dir.path(), {"--musicxml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" Cannot find file --musicxml.qtv"), std::string::npos) << r.out;
}

TEST(MusicXmlOption, AStoppedRunLeavesNoFile) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "bad.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\nc4 d e /\n");
    const qtvtest::Result r = qtvtest::runprogram(dir.path(), {"--musicxml", "bad"});
    EXPECT_EQ(r.status, 1);
    for (const std::string& f : qtvtest::filesin(dir.path())) {
        EXPECT_EQ(f.find(".musicxml"), std::string::npos) << f;
        EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
    }
}

}  // namespace
