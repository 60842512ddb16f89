// Include files in whole runs, through the program and in-process: one that
// cannot be found stops the run; optimisation with a global include file is
// refused, since the loop's later first pass, started afresh from the source
// as loaded, inserts it again.
#include <gtest/gtest.h>

#include <filesystem>

#include "testutil.h"

namespace qtvtest {
namespace {

namespace fs = std::filesystem;

// Not beside the score and no QTVMODDIR: an empty line, the two lines and
// the stop with status 1 (the source name stands in its field of 47); the
// error file keeps the 0 of the pass's start.
TEST(IncludeScores, MissingIncludeFileStops) {
    for (bool inprocess : {true, false}) {
        SCOPED_TRACE(inprocess ? "in-process" : "built program");
        TempDir dir;
        writefile(dir / "miss.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nARgone.inc\nc4 d e f /\n");
        Result r = inprocess ? runinprocess(dir.path(), {"miss"}) : runprogram(dir.path(), {"miss"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, " This is QTV, Version 2.515, 21 Dec 07\n Opening miss.qtv" + std::string(39, ' ') +
                             "\n\n Starting first QTV pass\n\n Could not find gone.inc, checking further.\n"
                             " No other directory defined by QTVMODDIR, stopping\n");
        EXPECT_EQ(readfile(dir / "qtvaerr.dat"), "     0\n");
        EXPECT_FALSE(fs::exists(dir / "miss.tex"));
    }
}

TEST(IncludeScores, OptimisingRefusesAGlobalIncludeFile) {
    for (bool inprocess : {true, false}) {
        SCOPED_TRACE(inprocess ? "in-process" : "built program");
        TempDir dir;
        fs::create_directory(dir / "mods");
        writefile(dir / "opt.qtv", "1 1 4 4 4 4 0 0 1 2 20 0.0\n\nt\n./\nc4 d e f /\nc4 d e f /\n");
        writefile(dir / "mods" / "qtv.mod", "% mod\n");
        const std::string moddir = (dir / "mods").string() + "/";
        Result r = inprocess ? runinprocess(dir.path(), {"-o", "opt"}, "", moddir)
                             : runprogram(dir.path(), {"-o", "opt"}, "", moddir);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(fs::exists(dir / "opt.tex"));
        const std::string inserted = " Opening global include file " + moddir + "qtv.mod\n Adding include data\n % mod\n Closing " +
                                     moddir + "qtv.mod\n";
        const std::size_t first = r.out.find(inserted);
        ASSERT_NE(first, std::string::npos) << r.out;
        const std::size_t again = r.out.find(inserted, first + 1);
        ASSERT_NE(again, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(again + inserted.size()), " Sorry, cannot optimize if there is a qtv.mod file\n");
    }
}

}  // namespace
}  // namespace qtvtest
