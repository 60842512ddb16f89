// Whole scores, from the source to the finished files. Each case folder in
// tests/scores/ holds a small <name>.qtv and what the run must leave: the
// complete <name>.tex, and where given the console text (<name>.con), the
// log (<name>.qtl) and "qtvaerr.dat". Every expected file was written by hand
// from the behaviour the case pins (listed below), and each case runs both
// in-process and through the built program.
#include <gtest/gtest.h>

#include <filesystem>

#include "testutil.h"

namespace qtvtest {
namespace {

namespace fs = std::filesystem;

struct ScoreCase {
    const char* name;
    const char* pins;
};

const ScoreCase kCases[] = {
    {"one", "one staff in 4/4, four quarters: the whole file with its page size, the wide-spacing "
            "staff line of a one-staff page, the empty title macro, one note group and the filled page end; "
            "console, log and error file of a clean run"},
};

fs::path casedir(const std::string& name) { return fs::path(QTV_SOURCE_DIR) / "tests" / "scores" / name; }

void checkfile(const fs::path& expected, const fs::path& actual) {
    if (!fs::exists(expected)) return;
    ASSERT_TRUE(fs::exists(actual)) << actual;
    EXPECT_EQ(readfile(actual), readfile(expected)) << "differs from " << expected;
}

void runcase(const ScoreCase& c, bool inprocess) {
    SCOPED_TRACE(std::string(c.name) + (inprocess ? " in-process" : " built program") + ": " + c.pins);
    fs::path src = casedir(c.name);
    TempDir dir;
    std::string job = c.name;
    fs::copy_file(src / (job + ".qtv"), dir / (job + ".qtv"));
    Result r = inprocess ? runinprocess(dir.path(), {job}) : runprogram(dir.path(), {job});
    EXPECT_EQ(r.status, 0) << r.out;
    checkfile(src / (job + ".tex"), dir / (job + ".tex"));
    checkfile(src / (job + ".qtl"), dir / (job + ".qtl"));
    checkfile(src / "qtvaerr.dat", dir / "qtvaerr.dat");
    if (fs::exists(src / (job + ".con"))) {
        EXPECT_EQ(r.out, readfile(src / (job + ".con")));
    }
}

TEST(WholeScores, InProcess) {
    for (const ScoreCase& c : kCases) runcase(c, true);
}

TEST(WholeScores, BuiltProgram) {
    for (const ScoreCase& c : kCases) runcase(c, false);
}

}  // namespace
}  // namespace qtvtest
