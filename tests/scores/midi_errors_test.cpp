// Faults in MIDI commands of a whole score, as a user or an editor front end
// sees them: the message, the line and bar of the report, the marker column,
// the line in "qtvaerr.dat" and the editor line on standard error. Some
// checks need what the second pass has recorded; those reports must name the
// command's own line and bar as well as the first pass's do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

// Two staves with a pickup of one beat, then a multibar rest of six bars
// written as two of three: the block at line 12 starts bar 6.
std::string score(const std::string& block12, const std::string& after = "") {
    return "2 2 4 4 4 4 1 0 1 1 20 0\n"
           "Cello\n"
           "Violin\n"
           "bt\n"
           "./\n"
           "c44 /\n"
           "e45 /\n"
           "rm3 /\n"
           "rm3 /\n"
           "c24 g | c0 /\n"
           "e45 d c2 | c0 /\n" +
           block12 + " c24 g | c0 /\n" + "e45 d c2 | c0 /\n" + after;
}

struct Report {
    std::string head;  // the " ERROR in line ..." line
    int marker = 0;    // column of the "v" over the source line
};

Report report(const std::string& out) {
    std::vector<std::string> con = qtvtest::splitlines(out);
    for (std::size_t i = 0; i + 1 < con.size(); ++i)
        if (con[i].rfind(" ERROR in line", 0) == 0) return {con[i], static_cast<int>(con[i + 1].size()) - 1};
    return {};
}

TEST(MidiErrors, ReportedAtTheCommandsLineAndBarInEitherPass) {
    struct Row {
        const char* name;
        std::string source;
        int line, bar, column;
        const char* message;
    } rows[] = {
        // First pass, for comparison: the place every report of the block
        // must show.
        {"illegal item", score("Ix"), 12, 6, 2, "Illegal character in MIDI input data!"},
        // Second pass: the checks that need the recording. The column is the
        // last digit of the ID.
        {"play before recording", score("IMP2"), 12, 6, 4, "Cannot play a MIDI macro before recording it!"},
        {"play ID above 20", score("IMP21"), 12, 6, 5, "MidiMacro ID cannot exceed 20!"},
        {"record ID above 20", score("IMR21", "IM c24 g | c0 /\ne45 d c2 | c0 /\n"), 12, 6, 5,
         "MidiMacro ID cannot exceed 20!"},
        // The recording flag is set once for the run: a recording the first
        // pass left open is still open when the second pass meets its "R".
        {"recording never ended", score("IMR1"), 12, 6, 3,
         "You tried to record a MidiMacro while already recording!"},
    };
    for (const auto& r : rows) {
        for (bool inprocess : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (inprocess ? ", in-process" : ", program"));
            qtvtest::TempDir dir;
            qtvtest::writefile(dir / "job.qtv", r.source);
            qtvtest::Result res = inprocess ? qtvtest::runinprocess(dir.path(), {"job"})
                                            : qtvtest::runprogram(dir.path(), {"job"});
            EXPECT_EQ(res.status, 1) << res.out;
            Report rep = report(res.out);
            EXPECT_EQ(rep.head, " ERROR in line " + std::to_string(r.line) + ", bar " +
                                    std::to_string(r.bar) + " " + r.message)
                << res.out;
            EXPECT_EQ(rep.marker, r.column);
            EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "    " + std::to_string(r.line) + "\n");
            EXPECT_NE(res.err.find("job.qtv:" + std::to_string(r.line) + ":" + std::to_string(r.column) +
                                   ": error: " + r.message),
                      std::string::npos)
                << res.err;
            EXPECT_FALSE(std::filesystem::exists(dir / "job.mid"));
        }
    }
}

// With "-o" no MIDI is recorded: a macro recorded and played back must not
// be taken for one that was never recorded, which stopped the first
// measuring run of a score the plain run compiles.
TEST(MidiErrors, OptimisedRunPlaysRecordedMacros) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "job.qtv", score("IMR1", "IM IMP1 c24 g | c0 /\ne45 d c2 | c0 /\n"));
    qtvtest::Result plain = qtvtest::runinprocess(dir.path(), {"job"});
    EXPECT_EQ(plain.status, 0) << plain.out;
    qtvtest::Result optimised = qtvtest::runinprocess(dir.path(), {"-o", "job"});
    EXPECT_EQ(optimised.status, 0) << optimised.out;
    EXPECT_NE(optimised.out.find("Final bars/system:"), std::string::npos) << optimised.out;
}

}  // namespace
