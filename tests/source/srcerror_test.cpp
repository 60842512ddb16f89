// The standard source-error report: console and log layout, the display
// line and its markers, the error file, and the include-file case.
#include "source/srcerror.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testutil.h"

namespace {

using qtv::Line;

// The console and the log are kept as separate lines because their layouts differ. The error file
// is kept as raw text so that its padding can be compared.
struct Report {
    std::vector<std::string> console, log;
    std::string errfile;
};

// Runs one error report in a scratch folder and reads back the three places it goes to. The files
// are read while the return value is built, before the folder is removed with dir.
Report report(const Line& line, int column, int bar, int nlineread, std::vector<qtv::IncludeSpan> spans = {}) {
    qtvtest::TempDir dir;
    qtv::Io io;
    std::ostringstream out;
    io.out = &out;
    io.workdir = dir.path();
    io.log.open(dir / "job.qtl");
    qtv::SourceStore st;
    st.nlineread = nlineread;
    for (const auto& span : spans) {
        st.ninclines += span.count;
        // With several spans, ninclines holds the sum of their lines and incstartline the start of
        // the last one.
        st.incstartline = span.start;
    }
    st.incspans = std::move(spans);
    qtv::srcerror(io, st, line, column, bar, "Something is wrong here");
    // Closing the log writes out what is still buffered, which the read below would otherwise
    // miss.
    io.log.close();
    return {qtvtest::splitlines(out.str()), qtvtest::splitlines(qtvtest::readfile(dir / "job.qtl")),
            qtvtest::readfile(dir / "qtvaerr.dat")};
}

// Fills all 128 columns with letters that change from one column to the next, starting with B, so
// a marker that is one column off meets a different letter.
std::string source() {
    std::string s;
    for (int i = 1; i <= 128; ++i) s += static_cast<char>('A' + (i % 26));
    return s;
}

TEST(SrcError, ColumnsUpToAndPast78) {
    const Line line(source());
    const std::string first78 = line.sub(1, 78);
    // Past column 78 the display is cut at the front: four characters of dots and blank plus
    // columns 55 to 128 again make 78. With the leading blank, column 55 lands at offset 5, so a
    // column's offset is the column less 50: 79 gives 29 and 100 gives 50.
    const std::string tail = "... " + line.sub(55, 128);
    struct Row {
        int column;
        std::string display;
        int marker;  // blanks before the markers
    } rows[] = {{12, first78, 12}, {78, first78, 78}, {79, tail, 29}, {100, tail, 50}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.column);
        Report rep = report(line, r.column, 7, 40);
        const std::string v = std::string(static_cast<std::size_t>(r.marker), ' ') + "v";
        const std::string up = std::string(static_cast<std::size_t>(r.marker), ' ') + "^";
        EXPECT_EQ(rep.console, (std::vector<std::string>{"", "", " ERROR in line 40, bar 7 Something is wrong here", v,
                                                         " " + r.display, up}));
        // The log has one empty line at the top where the console has two, and no blank between
        // the bar number and the message.
        EXPECT_EQ(rep.log, (std::vector<std::string>{"", " ERROR in line 40, bar 7Something is wrong here", v,
                                                     " " + r.display, up}));
        // The line number is right-aligned in six places.
        EXPECT_EQ(rep.errfile, "    40\n");
        // The marker stands over the offending source character.
        EXPECT_EQ(rep.console[4][static_cast<std::size_t>(r.marker)], line(r.column));
    }
}

TEST(SrcError, DigitCountsOfLineAndBar) {
    Line line("c4 d e f /");
    EXPECT_EQ(report(line, 1, 0, 9).console[2], " ERROR in line 9, bar 0 Something is wrong here");
    EXPECT_EQ(report(line, 1, 10, 10).console[2], " ERROR in line 10, bar 10 Something is wrong here");
    EXPECT_EQ(report(line, 1, 123, 3999).errfile, "  3999\n");
}

// A line inside an include file is numbered from that file's own start: 11 - 10 + 1 = 2, and its
// bar is given as 0 whatever bar was passed in. After the file, its three lines are subtracted, 20
// - 3 = 17, and the bar is kept.
TEST(SrcError, InsideAndAfterAnIncludeFile) {
    Line line("c4 d e f /");
    // Three lines were inserted at store line 10; line 11 is the second of them.
    Report inside = report(line, 1, 5, 11, {{10, 3, "part.inc"}});
    EXPECT_EQ(inside.console[1], " ERROR in include file named above, description given below");
    EXPECT_EQ(inside.console[3], " ERROR in line 2, bar 0 Something is wrong here");
    EXPECT_EQ(inside.errfile, "     2\n");
    Report after = report(line, 1, 5, 20, {{10, 3, "part.inc"}});
    EXPECT_EQ(after.console[2], " ERROR in line 17, bar 5 Something is wrong here");
}

// Several include files: only those before the line are left out of the
// score's line number, and the line right after an include file's lines is
// the score's again.
TEST(SrcError, LineNumbersAroundIncludeFiles) {
    const Line line("c4 d e f /");
    const std::vector<qtv::IncludeSpan> two = {{10, 3, "a.inc"}, {20, 2, "b.inc"}};
    struct Row {
        int nlineread;
        std::string head;
        bool inside;
    } rows[] = {
        {13, " ERROR in line 10, bar 5 Something is wrong here", false},
        {19, " ERROR in line 16, bar 5 Something is wrong here", false},
        {21, " ERROR in line 2, bar 0 Something is wrong here", true},
        {22, " ERROR in line 17, bar 5 Something is wrong here", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.nlineread);
        Report rep = report(line, 1, 5, r.nlineread, two);
        // The include heading pushes the error line down by one place.
        const std::size_t at = r.inside ? 3 : 2;
        ASSERT_GT(rep.console.size(), at);
        EXPECT_EQ(rep.console[at], r.head);
        // Compared as a truth value, so the heading must appear for a line inside a file and must
        // be missing for one outside.
        EXPECT_EQ(rep.console[1] == " ERROR in include file named above, description given below", r.inside);
    }
}

}  // namespace
