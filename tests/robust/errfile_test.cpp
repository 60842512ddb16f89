// The error file is what front ends read for a run's result: when it cannot
// be written, the run says so and ends with status 1, and a source error is
// still reported in full.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "source/srcerror.h"
#include "testutil.h"

using qtvtest::runinprocess;
using qtvtest::TempDir;
using qtvtest::writefile;

namespace {

TEST(ErrorFile, UnwritableAtTheStartStopsACleanRun) {
    TempDir dir;
    std::filesystem::create_directory(dir / "qtvaerr.dat");
    writefile(dir / "song.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\nc4 d e f /\n");
    auto r = runinprocess(dir.path(), {"song"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("\n Cannot write the error file qtvaerr.dat\n"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "song.tex"));
}

TEST(ErrorFile, UnwritableAtASourceErrorFollowsTheReport) {
    TempDir dir;
    std::filesystem::create_directory(dir / "qtvaerr.dat");
    qtv::Io io;
    std::ostringstream out;
    io.out = &out;
    io.workdir = dir.path();
    qtv::SourceStore st;
    st.nlineread = 7;
    qtv::Line line;
    line.assign("c4 d x f /");
    qtv::srcerror(io, st, line, 6, 2, "Bad thing!");
    // The report of the error, then the line about the error file.
    EXPECT_EQ(out.str(), "\n\n ERROR in line 7, bar 2 Bad thing!\n      v\n c4 d x f /" + std::string(68, ' ') +
                             "\n      ^\n Cannot write the error file qtvaerr.dat\n");
}

}  // namespace
