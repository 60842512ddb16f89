/*
 * Plays one case folder through the program and holds the outcome against the hand-written files.
 * The inputs are copied to a scratch folder, the run takes place there, and then the status, the
 * files and the console text are compared, with the scratch path masked in what the run wrote.
 * Expected outputs stay behind in the case folder, so an output found after the run must come from
 * the run.
 */
#include "scorecase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testutil.h"

namespace qtvtest {

namespace fs = std::filesystem;

namespace {

// The text with every occurrence of the scratch folder's path as "@DIR@".
std::string placeless(std::string text, const std::string& dir) {
    // The dir must not be empty: find would match again at the same place and the loop would not
    // end.
    for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
        text.replace(at, dir.size(), "@DIR@");
    return text;
}

void checkfile(const fs::path& expected, const fs::path& actual, const std::string& dir) {
    if (!fs::exists(expected)) return;
    // A failure here returns from this function alone, so the caller still compares the remaining
    // files.
    ASSERT_TRUE(fs::exists(actual)) << actual;
    EXPECT_EQ(placeless(readfile(actual), dir), readfile(expected)) << "differs from " << expected;
}

// Also true for the score itself, which is copied first: fs::copy throws when its target file
// already exists.
bool expectedfile(const fs::path& p, const std::string& job) {
    const std::string name = p.filename().string();
    return name == job + ".tex" || name == job + ".qtl" || name == job + ".con" || name == "qtvaerr.dat" ||
           name == job + ".qtv";
}

}  // namespace

void runscorecase(const ScoreCase& c, bool inprocess) {
    SCOPED_TRACE(std::string(c.name) + (inprocess ? " in-process" : " built program") + ": " + c.pins);
    const fs::path src = fs::path(QTV_SOURCE_DIR) / "tests" / "scores" / c.name;
    TempDir dir;
    const std::string job = c.name;
    fs::copy_file(src / (job + ".qtv"), dir / (job + ".qtv"));
    for (const auto& entry : fs::directory_iterator(src))
        if (!expectedfile(entry.path(), job))
            fs::copy(entry.path(), dir / entry.path().filename().string(), fs::copy_options::recursive);
    const std::string where = dir.path().string();
    const std::string moddir = fs::exists(src / "mods") ? where + "/mods/" : "";
    std::vector<std::string> args = {job};
    if (c.optimise) args.insert(args.begin(), "-o");
    Result r = inprocess ? runinprocess(dir.path(), args, "", moddir) : runprogram(dir.path(), args, "", moddir);
    EXPECT_EQ(r.status, c.status) << r.out;
    // Ties the .tex to the expected status, so an error case fails when a .tex is left, although
    // its folder has none to compare.
    EXPECT_EQ(fs::exists(dir / (job + ".tex")), c.status == 0);
    checkfile(src / (job + ".tex"), dir / (job + ".tex"), where);
    checkfile(src / (job + ".qtl"), dir / (job + ".qtl"), where);
    checkfile(src / "qtvaerr.dat", dir / "qtvaerr.dat", where);
    if (fs::exists(src / (job + ".con"))) {
        EXPECT_EQ(placeless(r.out, where), readfile(src / (job + ".con")));
    }
}

}  // namespace qtvtest
