// Scores found by crash hunts that the first pass accepted and the second
// pass then refused for room or stopped on: each compiles now, with the TeX
// that matters.
#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

namespace {

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Forced beams of two 32nds, sixteen to a 4/4 bar, over three bars: more
// beams in one bar than nine and more in one voice of the block than forty.
// Every beam is opened once with three beam levels ("\ibbb", then its
// direction), so the TeX holds 48 beam starts.
TEST(Findings, ManyForcedBeamsCompile) {
    std::string body;
    for (int bar = 1; bar <= 3; ++bar) {
        for (int k = 1; k <= 16; ++k) body += k % 8 == 0 ? "[ c3 d ]\n" : "[ c3 d ] ";
        body += bar < 3 ? "|\n" : "/\n";
    }
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "job.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\n" + body);
    qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"job"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string tex = qtvtest::readfile(dir / "job.tex");
    EXPECT_EQ(count(tex, "\\ibbbl") + count(tex, "\\ibbbu"), 48u);
}

// A clef change at the start of every bar of a one-system score of 30 bars
// in 1/4 asks for a hard space after most bar lines, more than the 23 a
// system once held; every placeholder is filled in as "\hardspace".
TEST(Findings, ManyHardSpacesInOneSystem) {
    std::string body;
    for (int block = 1; block <= 3; ++block) {
        for (int k = 1; k <= 10; ++k) body += std::string(k % 2 ? "Cb" : "Ct") + " c4" + (k < 10 ? " | " : " /\n");
    }
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "job.qtv", "1 1 1 4 1 4 0 0 1 1 20 0.0\nPiano\nt\n./\n" + body);
    qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"job"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string tex = qtvtest::readfile(dir / "job.tex");
    EXPECT_GT(count(tex, "\\hardspace{"), 23u);
    EXPECT_EQ(count(tex, "\\xardspace"), 0u);
}

}  // namespace
