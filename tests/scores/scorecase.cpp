#include "scorecase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testutil.h"

namespace qtvtest {

namespace fs = std::filesystem;

namespace {

void checkfile(const fs::path& expected, const fs::path& actual) {
    if (!fs::exists(expected)) return;
    ASSERT_TRUE(fs::exists(actual)) << actual;
    EXPECT_EQ(readfile(actual), readfile(expected)) << "differs from " << expected;
}

}  // namespace

void runscorecase(const ScoreCase& c, bool inprocess) {
    SCOPED_TRACE(std::string(c.name) + (inprocess ? " in-process" : " built program") + ": " + c.pins);
    const fs::path src = fs::path(QTV_SOURCE_DIR) / "tests" / "scores" / c.name;
    TempDir dir;
    const std::string job = c.name;
    fs::copy_file(src / (job + ".qtv"), dir / (job + ".qtv"));
    Result r = inprocess ? runinprocess(dir.path(), {job}) : runprogram(dir.path(), {job});
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(fs::exists(dir / (job + ".tex")), c.status == 0);
    checkfile(src / (job + ".tex"), dir / (job + ".tex"));
    checkfile(src / (job + ".qtl"), dir / (job + ".qtl"));
    checkfile(src / "qtvaerr.dat", dir / "qtvaerr.dat");
    if (fs::exists(src / (job + ".con"))) {
        EXPECT_EQ(r.out, readfile(src / (job + ".con")));
    }
}

}  // namespace qtvtest
