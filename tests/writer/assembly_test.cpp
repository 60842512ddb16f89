// The final file: insertions at their places, the placeholders filled with
// the values the driver settled, and the file written whole or not at all.
#include "writer/assembly.h"

#include <gtest/gtest.h>

#include <sstream>

#include "source/outfiles.h"
#include "testutil.h"
#include "writer/extraspace.h"
#include "writertest.h"

namespace {

// Seven lines, which the index arithmetic below relies on: a literal block goes in after the
// fifth, and the first line of a test's own body stands at index 7.
std::vector<std::string> banner() {
    return {"%%%%%%%%%%%%%%%%%", "%", "% job.tex", "%", "%%%%%%%%%%%%%%%%", "\\input musixtex", "\\input qtv"};
}

std::vector<std::string> withbanner(std::vector<std::string> rest) {
    std::vector<std::string> body = banner();
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
}

// The rows sit on both sides of the points where the field changes its form: a negative width has
// one decimal after a blank, one below 0.995 drops its leading zero, and one from 9.995 on takes
// five characters. A field longer than four characters pushes the rest of the record to the right.
TEST(Assembly, FillaskWidthFields) {
    struct Row {
        double w;
        const char* out;
    } rows[] = {
        {-1.5, "\\ast{ -1.5}\\qa c"}, {0.5, "\\ast{.50}\\qa c"},    {0.994, "\\ast{.99}\\qa c"},
        {0.995, "\\ast{1.00}\\qa c"}, {2.25, "\\ast{2.25}\\qa c"},  {9.994, "\\ast{9.99}\\qa c"},
        {9.995, "\\ast{10.00}\\qa c"}, {12.0, "\\ast{12.00}\\qa c"}, {0.0, "\\ast{.00}\\qa c"},
    };
    for (const auto& r : rows) {
        // The placeholder is nine characters, "\ask" and five blanks, as long as "\ast{.50}". The
        // second argument of the call is its column, counted from 1.
        std::string rec = "\\ask     \\qa c";
        qtv::fillask(r.w, 1, rec);
        // The record comes back padded with blanks to 129 columns, so the comparison below trims
        // it first.
        ASSERT_EQ(rec.size(), 129u);
        EXPECT_EQ(rec.substr(0, rec.find_last_not_of(' ') + 1), r.out) << r.w;
    }
}

TEST(Assembly, FillaskDropsTextPushedPastTheRecord) {
    std::string rec(120, 'x');
    rec += "\\ask     ";  // the placeholder fills columns 121-129
    // "\ast{12.00}" needs 11 characters but only 9 columns are left, so the last "0}" falls off
    // the end.
    qtv::fillask(12.0, 121, rec);
    EXPECT_EQ(rec, std::string(120, 'x') + "\\ast{12.0");
}

// Widths and hard spaces are two separate lists, each used up in the order its placeholders occur:
// two widths go to the first "\ask" line and the third to the "\pnotes" line further down. Amounts
// get one decimal in four columns, so 2.5 becomes " 2.5" and 12.25 becomes "12.3".
TEST(Assembly, PlainBodyGetsOnlyItsPlaceholdersFilled) {
    std::vector<std::string> body = withbanner({"\\readmod{job}", "\\ask     \\qa c\\ask     \\qa d   ",
                                                "\\xardspace{    pt}%", "\\pnotes{1.00}\\ask     \\ca e\\en%",
                                                "\\xardspace{    pt}%", "\\bye"});
    std::vector<double> widths = {2.25, -1.5, 0.5};
    std::vector<double> amounts = {2.5, 12.25};
    qtv::AssemblyInput in;
    in.body = &body;
    in.askwidths = &widths;
    in.hardamounts = &amounts;
    std::vector<std::string> expected = withbanner({"\\readmod{job}", "\\ast{2.25}\\qa c\\ast{ -1.5}\\qa d",
                                                    "\\hardspace{ 2.5pt}%", "\\pnotes{1.00}\\ast{.50}\\ca e\\en%",
                                                    "\\hardspace{12.3pt}%", "\\bye"});
    EXPECT_EQ(qtv::assemblelines(in), expected);
}

// The expected order is the literal block between the comment banner and "\input musixtex", the
// two extra inputs and the figure block after "\input qtv", and the type 2 lines straight after
// "\readmod". Trailing blanks of an inserted line are cut, as "\def\x{1}" shows.
TEST(Assembly, InsertionsStandAtTheirPlaces) {
    std::vector<std::string> body = withbanner({"\\input musixmad", "\\readmod{job}", "\\startpiece"});
    std::vector<std::string> literal = {"\\def\\x{1}   ", "% mine"};
    std::vector<std::string> figdrop = {"\\def\\fixdrop{\\advance\\sysno by 1\\ifcase\\sysno%",
                                        "\\figdrop= 4     \\fi}%"};
    std::vector<std::string> type2 = {"\\def\\y{2}", "\\def\\z{3}"};
    // The body has no placeholders, so empty value lists are enough.
    std::vector<double> none;
    qtv::AssemblyInput in;
    in.body = &body;
    in.literalblock = &literal;
    in.figdrop = &figdrop;
    in.type2 = &type2;
    in.type2open = true;
    in.extramacros = true;
    in.manybeams = true;
    in.askwidths = &none;
    in.hardamounts = &none;
    std::vector<std::string> b = banner();
    std::vector<std::string> expected = {b[0], b[1], b[2], b[3], b[4], "\\def\\x{1}", "% mine", b[5], b[6],
                                         "\\input musixpoi", "\\input musixbbm", figdrop[0], figdrop[1],
                                         "\\input musixmad", "\\readmod{job}", "\\def\\y{2}", "\\def\\z{3}",
                                         "\\startpiece"};
    EXPECT_EQ(qtv::assemblelines(in), expected);

    // A closed collection puts nothing after "\readmod".
    in.type2open = false;
    std::vector<std::string> out = qtv::assemblelines(in);
    // Before "\startpiece" stand 5 + 2 + 2 banner and literal lines, 2 inputs, 2 figure lines,
    // "\input musixmad" and "\readmod", 15 in all, so it has index 15. The size is asserted first
    // because reading past the end would be undefined.
    ASSERT_GT(out.size(), 15u);
    EXPECT_EQ(out[15], "\\startpiece");
}

TEST(Assembly, TypeTwoCollectionIsCutAfterAThousandLines) {
    std::vector<std::string> body = withbanner({"\\readmod{job}", "\\startpiece"});
    std::vector<std::string> type2;
    for (int i = 1; i <= 1001; ++i) type2.push_back("%" + std::to_string(i));
    std::vector<double> none;
    // The initializers are positional: body, literal block, figure block, type 2 lines, the open
    // flag, the two macro flags, then widths and amounts. Reordering the fields of AssemblyInput
    // would silently change what these tests set.
    qtv::AssemblyInput in{&body, nullptr, nullptr, &type2, true, false, false, &none, &none};
    std::vector<std::string> out = qtv::assemblelines(in);
    // Seven banner lines, "\readmod", the 1000 lines kept and "\startpiece". The collection thus
    // fills indexes 8 to 1007, and line "%1001" is the one dropped.
    ASSERT_EQ(out.size(), 7u + 1 + 1000 + 1);
    EXPECT_EQ(out[8], "%1");
    EXPECT_EQ(out[1007], "%1000");
    EXPECT_EQ(out[1008], "\\startpiece");
}

// The only width goes to the real placeholder. "\asked" also begins with "\ask", and it must come
// through unchanged when the list is used up.
TEST(Assembly, AskWithoutAWidthLeftIsKeptAsWritten) {
    std::vector<std::string> body = withbanner({"\\ask     \\qa c", "\\def\\asked{}"});
    std::vector<double> widths = {1.5};
    std::vector<double> none;
    qtv::AssemblyInput in{&body, nullptr, nullptr, nullptr, false, false, false, &widths, &none};
    std::vector<std::string> out = qtv::assemblelines(in);
    EXPECT_EQ(out[7], "\\ast{1.50}\\qa c");
    EXPECT_EQ(out[8], "\\def\\asked{}");
}

// The driver settles each system's placeholder entries with the system's
// real points per unit; the assembly writes them in placeholder order.
TEST(Assembly, SettledValuesFillThePlaceholders) {
    qtv::WriterState ws;
    ws.addask(6.0, 1.0);   // 6/4 - 1 = 0.5
    ws.addask(3.0, 1.0);   // 3/4 - 1 < 0, raised to 0
    ws.addask(-2.0, 1.0);  // b negated: -2/4 - 1 = -1.5, kept negative
    ws.addhard(10.0, 2.0); // 10 - 4 x 2 = 2
    ws.addhard(3.0, 1.0);  // 3 - 4 < 0, raised to 0
    // Set to a nonzero value so that the reset to 0 checked below is visible.
    ws.asksum = 7.0;
    // Settling moves the results to askwidths and hardamounts and empties the per-system lists, so
    // the next system starts afresh.
    qtv::settlesystem(ws, 4.0);
    EXPECT_EQ(ws.asklist.count(), 0);
    EXPECT_EQ(ws.hardlist.count(), 0);
    EXPECT_EQ(ws.asksum, 0.0);
    std::vector<std::string> body = withbanner({"\\ask     \\qa c", "\\ask     \\qa d", "\\ask     \\qa e",
                                                "\\xardspace{    pt}%", "\\xardspace{    pt}%"});
    // The input points into ws, which must therefore outlive the assembly call.
    qtv::AssemblyInput in{&body, nullptr, nullptr, nullptr, false, false, false, &ws.askwidths, &ws.hardamounts};
    std::vector<std::string> out = qtv::assemblelines(in);
    std::vector<std::string> tail(out.begin() + 7, out.end());
    std::vector<std::string> expected = {"\\ast{.50}\\qa c", "\\ast{.00}\\qa d", "\\ast{ -1.5}\\qa e",
                                         "\\hardspace{ 2.0pt}%", "\\hardspace{ 0.0pt}%"};
    EXPECT_EQ(tail, expected);
}

TEST(Assembly, PointsPerUnitOfASystem) {
    qtv::WriterState ws;
    ws.lay.linewidthpt = 500.0;
    ws.lay.barallow = 2.0;
    ws.musicsize = 20;
    ws.sysnbars = 4;
    ws.syswtotal = 100.0;
    ws.sysfix = 1.0;
    // (0.9 x 500 - 20 x 1 - 0.4 x 4) / (2 x 4 + 100)
    EXPECT_DOUBLE_EQ(qtv::pointsperunit(ws, 0.1), (450.0 - 20.0 - 1.6) / 108.0);
    ws.asksum = 8.4;
    ws.askspace = 8.0;
    EXPECT_DOUBLE_EQ(qtv::pointsperunit(ws, 0.1), (450.0 - 20.0 - 1.6 - 8.4) / 100.0);
}

// The placeholder lists hold intermediate results: a crowded system keeps
// every entry, settled in the order written (here p = i points against no
// space, so amount i is i; the ask a = i against 1 unit at P = 1 gives i - 1).
TEST(Assembly, CrowdedSystemsKeepEveryPlaceholder) {
    qtv::WriterState ws;
    for (int i = 1; i <= 1000; ++i) ws.addask(i, 1.0);
    for (int i = 1; i <= 30; ++i) ws.addhard(i, 0.0);
    qtv::settlesystem(ws, 1.0);
    // The second system appends to the settled amounts. Index 29 is therefore the last of the
    // first system and index 30 the first of the second; the ask widths stay at 1000 because the
    // second system has none.
    for (int i = 1; i <= 30; ++i) ws.addhard(100.0 + i, 0.0);
    qtv::settlesystem(ws, 1.0);
    ASSERT_EQ(ws.askwidths.size(), 1000u);
    ASSERT_EQ(ws.hardamounts.size(), 60u);
    EXPECT_DOUBLE_EQ(ws.askwidths[999], 999.0);
    EXPECT_DOUBLE_EQ(ws.hardamounts[29], 30.0);
    EXPECT_DOUBLE_EQ(ws.hardamounts[30], 101.0);
    EXPECT_DOUBLE_EQ(ws.hardamounts[59], 130.0);
}

TEST(Assembly, FileIsWrittenWholeUnderItsName) {
    qtvtest::TempDir dir;
    qtv::Io io;
    std::ostringstream console;
    io.out = &console;
    io.workdir = dir.path();
    std::vector<std::string> body = withbanner({"\\bye"});
    std::vector<double> none;
    qtv::AssemblyInput in{&body, nullptr, nullptr, nullptr, false, false, false, &none, &none};
    qtv::assembletex(io, "job.tex", in);
    // Nothing reaches the destination before the run commits its outputs.
    EXPECT_FALSE(std::filesystem::exists(dir / "job.tex"));
    qtv::commitoutputs(io);
    EXPECT_EQ(qtvtest::readfile(dir / "job.tex"), "%%%%%%%%%%%%%%%%%\n%\n% job.tex\n%\n%%%%%%%%%%%%%%%%\n"
                                                  "\\input musixtex\n\\input qtv\n\\bye\n");
    // The directory listing also shows that no temporary file stays behind after the commit.
    EXPECT_EQ(qtvtest::filesin(dir.path()), std::vector<std::string>{"job.tex"});

    // A destination that cannot be written stops the run and leaves nothing.
    EXPECT_THROW(qtv::assembletex(io, "missing/job.tex", in), qtv::RunStop);
    EXPECT_EQ(console.str(), " Cannot write missing/job.tex\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A file larger than one write goes out in pieces; every line arrives whole
// and in order, cut to its record of 129 characters without trailing
// blanks, and a failed destination still leaves nothing behind.
TEST(Assembly, LargeFileIsWrittenInPiecesUnchanged) {
    qtvtest::TempDir dir;
    qtv::Io io;
    std::ostringstream console;
    io.out = &console;
    io.workdir = dir.path();
    std::vector<std::string> lines;
    std::string expected = "%%%%%%%%%%%%%%%%%\n%\n% job.tex\n%\n%%%%%%%%%%%%%%%%\n\\input musixtex\n\\input qtv\n";
    for (int i = 1; i <= 3000; ++i) {
        std::string text = "\\notes line " + std::to_string(i);
        // Every seventh line is filled up to 200 characters and expected at 129; the others carry
        // four trailing blanks that must go.
        if (i % 7 == 0) {
            // Longer than the record: the tail past column 129 is cut.
            lines.push_back(text + std::string(200 - text.size(), 'x'));
            expected += text + std::string(129 - text.size(), 'x') + "\n";
        } else {
            lines.push_back(text + "    ");
            expected += text + "\n";
        }
    }
    std::vector<std::string> body = withbanner(lines);
    std::vector<double> none;
    qtv::AssemblyInput in{&body, nullptr, nullptr, nullptr, false, false, false, &none, &none};
    qtv::assembletex(io, "job.tex", in);
    EXPECT_FALSE(std::filesystem::exists(dir / "job.tex"));
    qtv::commitoutputs(io);
    const std::string written = qtvtest::readfile(dir / "job.tex");
    // The expected text is only a little longer than 3 x 32768 = 98304 bytes, so a smaller line
    // count or shorter lines would make this check fail.
    EXPECT_GT(written.size(), 3u * 32768u);  // several pieces
    EXPECT_EQ(written, expected);
    EXPECT_EQ(qtvtest::filesin(dir.path()), std::vector<std::string>{"job.tex"});

    EXPECT_THROW(qtv::assembletex(io, "missing/job.tex", in), qtv::RunStop);
    EXPECT_EQ(console.str(), " Cannot write missing/job.tex\n");
    // The file committed earlier stays in place when a later assembly fails.
    EXPECT_EQ(qtvtest::filesin(dir.path()), std::vector<std::string>{"job.tex"});
}

}  // namespace
