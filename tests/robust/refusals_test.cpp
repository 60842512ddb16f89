// Inputs that once reached an internal stop, a wrong result or a report
// without a place: each is refused by the first pass with a message at its
// line and column (and the line in "qtvaerr.dat"), or, where the score is
// valid, compiled with status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

const std::string kOne = "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\n";
const std::string kTwo = "2 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nbt\n./\n";

struct Report {
    std::string line;  // the " ERROR in line ..." line, empty when none
    int marker = 0;    // column of the "v" marker line, 0 when none
};

Report report(const std::string& out) {
    std::vector<std::string> con = qtvtest::splitlines(out);
    for (std::size_t i = 0; i + 1 < con.size(); ++i)
        if (con[i].rfind(" ERROR in line", 0) == 0) return {con[i], static_cast<int>(con[i + 1].size()) - 1};
    return {};
}

std::string head(int line, int bar, const std::string& msg) {
    return " ERROR in line " + std::to_string(line) + ", bar " + std::to_string(bar) + " " + msg;
}

// Source errors in the standard report form. The marker stands over the
// column (all columns here are below 79).
TEST(Refusals, AtTheirPlace) {
    const std::string s64 = [] {
        std::string t = "c6";
        for (int k = 1; k < 64; ++k) t += k % 30 == 0 ? "\nc" : " c";
        return t;
    }();
    struct Row {
        const char* name;
        std::string source;
        int line;
        int bar;
        int column;
        std::string message;
    } rows[] = {
        {"multibar rest past bar 4000", kOne + "rm4001 /\n", 5, 1, 6, "No more than 4000 bars in a piece!"},
        {"multibar rest ending in bar 4001", kOne + "c0 /\nrm4000 /\n", 6, 2, 6, "No more than 4000 bars in a piece!"},
        {"huge multibar rests", kOne + "rm999999999 /\nrm999999999 /\nrm999999999 /\n", 5, 1, 11,
         "No more than 4000 bars in a piece!"},
        {"gap over a quarter", kOne + "Ig241 c4 d e f /\n", 5, 1, 7,
         "This note lasts 240 ticks, less than the midi gap of 241!"},
        // The notes before the first gap are played with the last one set.
        {"gap set after the note", kOne + "It90 c4 d e f /\nIg241 c2 d /\n", 5, 1, 6,
         "This note lasts 240 ticks, less than the midi gap of 241!"},
        {"64th against a gap of 16", kOne + "Ig16 " + s64 + " /\n", 5, 1, 6,
         "This note lasts 15 ticks, less than the midi gap of 16!"},
        // A 64th in a dotted pair leaves its partner no time at all.
        {"zero-length note", kOne + "It96 c6.d " + s64.substr(s64.find(' ') + 1) + " /\n", 5, 1, 9,
         "This note lasts 0 ticks, less than the midi gap of 10!"},
        {"bad duration digit", kOne + "c5 d e f /\n", 5, 1, 2, "You entered an invalid note-length value: 5"},
        {"bad meter denominator", kOne + "c0 /\nm3/5/3/4/ c4 d e /\n", 6, 2, 4,
         "You entered an invalid note-length value: 5"},
        {"header value not a number", "1 1 4 4 4 4 0 0 1 x 20 0.0\n\nt\n./\nc0 /\n", 1, 0, 19,
         "Found \"x\" instead of number"},
        {"header value out of range", "1 1 4 4 4 4 0 0 1 1 21 0.0\n\nt\n./\nc0 /\n", 1, 0, 21,
         "Musicsize must be 16, 20, 24, or 29"},
        {"missing / between staves", kTwo + "c0 /\nc0 /\nc4 d e f\nc4 d e f /\n", 8, 2, 10,
         "The source ends inside the unfinished block that starts in line 7!"},
        {"block left open after a comment", kOne + "c0 /\nc4 d e f\n% end\n", 7, 3, 5,
         "The source ends inside the unfinished block that starts in line 6!"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "job.qtv", r.source);
        qtvtest::Result res = qtvtest::runinprocess(dir.path(), {"job"});
        EXPECT_EQ(res.status, 1) << res.out;
        Report rep = report(res.out);
        EXPECT_EQ(rep.line, head(r.line, r.bar, r.message)) << res.out;
        EXPECT_EQ(rep.marker, r.column);
        EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), std::string(6 - std::to_string(r.line).size(), ' ') +
                                                              std::to_string(r.line) + "\n");
        EXPECT_EQ(res.out.find("Internal error"), std::string::npos);
    }
}

// Refusals when the source is loaded: the line number and the limit, the
// line in the error file, and nothing compiled.
TEST(Refusals, LongLinesAtLoading) {
    qtvtest::TempDir dir;
    // 128 characters (trailing blanks aside) load; 129 do not.
    const std::string full = "c4 d e f /" + std::string(118, ' ');
    qtvtest::writefile(dir / "ok.qtv", kOne + "%" + std::string(127, 'x') + "\n" + full + "   \n");
    EXPECT_EQ(qtvtest::runinprocess(dir.path(), {"ok"}).status, 0);

    qtvtest::writefile(dir / "long.qtv", kOne + "c0 /\n%" + std::string(128, 'x') + "\nc0 /\n");
    qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"long"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\n Line 6 is longer than 128 characters\n"), std::string::npos) << r.out;
    EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "     6\n");
    EXPECT_NE(qtvtest::readfile(dir / "long.qtl").find("Line 6 is longer than 128 characters\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "long.tex"));

    // A line of an include file: its line within that file.
    qtvtest::TempDir mod;
    qtvtest::writefile(mod / "qtv.mod", "% global\n%" + std::string(130, 'y') + "\n");
    qtvtest::Result g = qtvtest::runinprocess(dir.path(), {"ok"}, "", mod.path().string() + "/");
    EXPECT_EQ(g.status, 1);
    const std::string name = mod.path().string() + "/qtv.mod";
    EXPECT_NE(g.out.find("\n Line 2 of include file " + name + " is longer than 128 characters\n"),
              std::string::npos)
        << g.out;
    EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "     2\n");
}

// A run stopped by a message meant for the console still has it in the
// log, after the report it follows.
TEST(Refusals, TheLogSaysWhyARunStopped) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "job.qtv", kOne + "[12 c8 d ] c4 d e /\n");
    qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"job"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> log = qtvtest::splitlines(qtvtest::readfile(dir / "job.qtl"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"You will have to edit older sources to meet this rqmt,",
                                        "but it was needed to allow 2-digit height adjustments.",
                                        "Sorry for the inconvenience.  --The Management"}));
}

// A forced beam interrupted ("]-[") or restarted ("][") on a bar line runs
// over the bar line: the bar that holds its start warns that its notes do
// not end the beam there, the beam is not drawn, and its marks act on
// nothing, also where the beam resumes on a rest.
TEST(Refusals, ForcedBeamOverABarLineCompiles) {
    const char* bodies[] = {
        "c2 d4 [ e8 f ]-[ | g8 a ] f4 g2 /\n",
        "c2 d4 [ e8 f ]-[ | r8 a ] f4 g2 /\n",
        "c2 d4 [ e8 f ][ | r8 a ] f4 g2 /\n",
        "c2 d4 [u e1 f g a ]-[ | b1 c d e ]-[ f8 g ] g2 /\n",
        "c2 d4 [ e8 f ]-[ | g8 a ] f4 g2 //\nc2 d4 [l e8 f ]-[ | r8 a ] f4 g2 /\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "job.qtv", kOne + body);
        qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"job"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("\n Timing problem w/ forced beams\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir / "job.tex"));
    }
}

}  // namespace
