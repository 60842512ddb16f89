// Optimisation with a global include file: the first run of the first pass
// inserts the file; the loop's later first pass, started afresh from the
// source as loaded, inserts it again and must refuse to go on, with status 1
// and no TeX file.
#include <gtest/gtest.h>

#include <filesystem>

#include "testutil.h"

namespace qtvtest {
namespace {

namespace fs = std::filesystem;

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
