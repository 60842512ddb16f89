// The bars-per-system optimisation: its statistics, its system order, and
// whole runs with "-o" (the report, the final output, the refusal of a
// header without pages).
#include "layout/optimise.h"

#include <gtest/gtest.h>

#include "testutil.h"

namespace {

TEST(Optimise, SpreadIsTheDeviationOverTheMean) {
    double m = 0, d = 0;
    qtv::ppustats({2.0, 4.0}, m, d);
    EXPECT_DOUBLE_EQ(m, 3.0);
    // sqrt(2 x 20 / 36 - 1) = 1/3: deviation 1 over mean 3.
    EXPECT_NEAR(d, 1.0 / 3.0, 1e-6);
    qtv::ppustats({5.0, 5.0, 5.0}, m, d);
    EXPECT_NEAR(d, 0.0, 1e-3);
}

TEST(Optimise, SystemsByAscendingPointsPerUnit) {
    EXPECT_EQ(qtv::sortsys({3.0, 1.0, 2.0}), (std::vector<int>{2, 3, 1}));
    // The exchange sort compares each place with every later one, so equal
    // values can change order: 1,2,3,4 -> 2,1,3,4 -> 2,4,3,1.
    EXPECT_EQ(qtv::sortsys({2.0, 1.0, 2.0, 1.0}), (std::vector<int>{2, 4, 3, 1}));
}

const std::string kTwoSystems =
    "1 1 4 4 4 4 0 0 1 2 20 0.0\n"
    "Piano\n"
    "t\n"
    "./\n"
    "c8 d e f g a b c | c4 d e f | c1 d e f g a b c c d e f g a b c | c2 d /\n";

TEST(Optimise, RunReportsAndWritesTheTex) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "opt.qtv", kTwoSystems);
    auto r = qtvtest::runinprocess(dir.path(), {"-o", "opt"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto lines = qtvtest::splitlines(r.out);
    // No progress display while optimising; the loop's lines in order.
    EXPECT_EQ(r.out.find("Starting first QTV pass"), std::string::npos);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], " Starting an iteration");
    auto has = [&](const std::string& prefix) {
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has(" isysu= "));
    EXPECT_TRUE(has(" Optimum located, numit: "));
    EXPECT_TRUE(has(" Final error: "));
    EXPECT_TRUE(has(" Percentage improvement: "));
    EXPECT_TRUE(has(" Initial bars/system:"));
    EXPECT_TRUE(has(" Final bars/system:"));
    EXPECT_TRUE(std::filesystem::exists(dir / "opt.tex"));
    // Every bar is still there: four "% Bar count" lines.
    int bars = 0;
    for (const auto& l : qtvtest::splitlines(qtvtest::readfile(dir / "opt.tex")))
        if (l.rfind("% Bar count", 0) == 0) ++bars;
    EXPECT_EQ(bars, 4);
}

TEST(Optimise, HeaderWithoutPagesIsRefusedAfterTheFirstMeasure) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "opt.qtv", "1 1 4 4 4 4 0 0 0 3 20 0.0\nPiano\nt\n./\nc4 d e f | c4 d e f | c4 d e f /\n");
    auto r = qtvtest::runinprocess(dir.path(), {"-o", "opt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" Starting an iteration\n"), std::string::npos);
    EXPECT_NE(r.out.find(" Sorry, must have npages>0 for optimization.\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "opt.tex"));
}

}  // namespace
