// The header reader: where the numbers are found, the instrument staff
// counts, the order of the checks with their messages and columns, and the
// derived bar and pickup lengths.
#include "language/header.h"

#include <gtest/gtest.h>

#include "langtest.h"

namespace {

using langtest::Rig;

// The twelve numbers of a one-staff score in 4/4, then one name, the clef
// line and the path.
const std::string kNumbers = "1 1 4 4 4 4 0 0 1 1 20 0.0\n";
const std::string kTail = "Piano\nt\n./\n";

TEST(Header, FindsTheNumbersAfterCommentsAndTexBlock) {
    struct Row {
        const char* name;
        std::string src;
        int blockline;  // store line of the first input block
    } rows[] = {
        {"plain", kNumbers + kTail + "c4 /\n", 5},
        {"comments first", "% a\n%b\n" + kNumbers + kTail, 7},
        {"tex block", "% c\n---\n\\def\\x{1}\n% kept\n---\n" + kNumbers + kTail, 10},
        {"numbers spread with comments", "1\n1 4\n% between\n  4 4\n%\n4 0 0 1 1 20\n0.0\n" + kTail, 11},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(r.src);
        EXPECT_EQ(rig.attempt([&] { qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr); }), -1)
            << rig.out.str();
        const qtv::Header& h = rig.run->hdr;
        EXPECT_EQ(h.nstaff, 1);
        EXPECT_EQ(h.mtrnum, 4);
        EXPECT_EQ(h.musicsize, 20);
        EXPECT_EQ(h.instname(1).trimmed(), "Piano");
        EXPECT_EQ(h.cleflet(1), 't');
        EXPECT_TRUE(h.istreble);
        EXPECT_EQ(h.pathname, "./");
        EXPECT_EQ(h.blockstart, r.blockline);
        EXPECT_EQ(rig.run->src.srcnext, r.blockline);
        EXPECT_EQ(rig.run->src.nlineread, r.blockline - 1);
    }
    Rig rig("% c\n---\n\\def\\x{1}\n% kept\n---\n" + kNumbers + kTail);
    qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr);
    EXPECT_EQ(rig.run->hdr.texlines, (std::vector<std::string>{"\\def\\x{1}", "% kept"}));
}

TEST(Header, AllTwelveValuesAndDerivedLengths) {
    Rig rig("2 -2 1 1 3 4 6 8 1.5 -3 2 5 16 0.12\nViolin\n% skipped\nCello\ntb \n/home/me/\n");
    qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr);
    const qtv::Header& h = rig.run->hdr;
    EXPECT_EQ(h.nstaff, 2);
    EXPECT_EQ(h.noinst, 2);
    EXPECT_EQ(h.nsperi(1), 1);
    EXPECT_EQ(h.nsperi(2), 1);
    EXPECT_EQ(h.mtrnum, 3);
    EXPECT_EQ(h.mtrden, 4);
    EXPECT_EQ(h.mtrnumpr, 6);
    EXPECT_EQ(h.mtrdenpr, 8);
    EXPECT_DOUBLE_EQ(h.mtrnum0, 1.5);
    EXPECT_EQ(h.keysig, -3);
    EXPECT_EQ(h.npages, 2);
    EXPECT_EQ(h.nsyst, 5);
    EXPECT_EQ(h.musicsize, 16);
    EXPECT_DOUBLE_EQ(h.indentfrac, 0.12);
    EXPECT_EQ(h.instname(2).trimmed(), "Cello");
    EXPECT_EQ(h.cleflet(2), 'b');
    EXPECT_EQ(h.pathname, "/home/me/");
    // 3/4: a bar of three quarters; 1.5 beats of a quarter make 24 units.
    EXPECT_EQ(h.lenbar, 48);
    EXPECT_EQ(h.lenpickup, 24);
}

TEST(Header, InstrumentStaffCounts) {
    struct Row {
        std::string numbers;
        std::string names;
        int noinst;
        std::vector<int> counts;
    } rows[] = {
        {"3 -2 2 1 4 4 4 4 0 0 1 1 20 0", "A\nB\n", 2, {2, 1}},
        {"3 2 4 4 4 4 0 0 1 1 20 0", "A\nB\n", 2, {2, 1}},
        {"3 3 4 4 4 4 0 0 1 1 20 0", "A\nB\nC\n", 3, {1, 1, 1}},
        {"3 1 4 4 4 4 0 0 1 1 20 0", "A\n", 1, {3}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.numbers);
        Rig rig(r.numbers + "\n" + r.names + "ttb\n./\n");
        qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr);
        ASSERT_EQ(rig.run->hdr.noinst, r.noinst);
        for (int i = 1; i <= r.noinst; ++i) EXPECT_EQ(rig.run->hdr.nsperi(i), r.counts[i - 1]);
    }
}

// Checks that stop the run with a console message and no source report.
TEST(Header, ConsoleStops) {
    struct Row {
        const char* name;
        std::string src;
        std::string message;  // the console line, with its leading blank
    } rows[] = {
        {"unterminated tex block", "---\n\\relax\n", " You did not terminate type 0 TeX input with \"---\""},
        {"header cut short", "1 1 4 4 4 4 0 0 1 1 20 0\nPiano\nt\n",
         " Input file ended before the header was complete"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(r.src);
        EXPECT_EQ(rig.attempt([&] { qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr); }), 1);
        auto con = rig.console();
        ASSERT_FALSE(con.empty());
        EXPECT_EQ(con.back(), r.message);
    }
    // Fourteen staves are allowed.
    std::string clefs(14, 't');
    Rig ok("14 1 4 4 4 4 0 0 1 1 20 0\nOrgan\n" + clefs + "\n./\n");
    EXPECT_EQ(ok.attempt([&] { qtv::readheader(ok.run->io, ok.run->src, ok.run->hdr); }), -1) << ok.out.str();
}

// A header number that cannot be read or used is a source error at the
// number, in bar 0, with its line in the error file; the message is the one
// the check always had.
TEST(Header, ValueErrorsAtTheirNumbers) {
    struct Row {
        std::string src;
        int line;
        int column;
        std::string message;
    } rows[] = {
        {"15 1 4 4 4 4 0 0 1 1 20 0\n", 1, 1, "Number of voices cannot exceed 14"},
        {"% c\n0 1 4 4 4 4 0 0 1 1 20 0\n", 2, 1, "Number of staves must be at least 1"},
        {"1 1 4 4 4 4 0 0 3 2 18 0\n" + kTail, 1, 17, "Error in input file: npages > nsyst"},
        {"1 1 4 4 4 4 0 0 1 1 18 0\n" + kTail, 1, 21, "Musicsize must be 16, 20, 24, or 29"},
        {"1 1 4 x\n", 1, 7, "Found \"x\" instead of number"},
        {"1 1\n%\n  4 5 4 4 0 0 1 1 20 0\n" + kTail, 3, 5, "You entered an invalid note-length value: 5"},
        {"1 1 0 4 4 4 0 0 1 1 20 0\n" + kTail, 1, 5, "Meter numerator must be at least 1"},
        {"1 1 999999999 9 4 4 0 0 1 1 20 0\n" + kTail, 1, 5, "Meter numerator must be at most 999"},
        {"1 1 4 4 4 4 -1 0 1 1 20 0\n" + kTail, 1, 13, "The pickup (mtrnum0) cannot be negative"},
        {"3 -2 1 1 4 4 4 4 0 0 1 1 20 0\n", 1, 8, "Staves of the instruments do not add up to the number of staves"},
        {"3 -2 1 0 4 4 4 4 0 0 1 1 20 0\n", 1, 8, "Every instrument must have at least one staff"},
        {"1 2 4 4 4 4 0 0 1 1 20 0\n", 1, 3, "Number of instruments cannot exceed number of staves"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.src);
        Rig rig(r.src);
        EXPECT_EQ(rig.attempt([&] { qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr); }), 1);
        auto con = rig.console();
        EXPECT_EQ(langtest::errorline(con), langtest::errorhead(r.line, 0, r.message));
        EXPECT_EQ(langtest::markedcolumn(con), r.column);
        EXPECT_EQ(rig.errfile(), "     " + std::to_string(r.line) + "\n");
    }
}

// Clef and path faults are source errors at a line and column.
TEST(Header, ClefAndPathErrorsAtTheirColumns) {
    const std::string two = "% comment\n2 2 4 4 4 4 0 0 1 1 20 0\nA\nB\n";
    const std::string pathmsg = "Last character of pathname is not \"/\",\":\", or \"\\\"!";
    struct Row {
        std::string tail;
        int line;
        int column;
        std::string message;
    } rows[] = {
        {"tbx\n./\n", 5, 3, "There should be a blank here!"},
        {"tx \n./\n", 5, 2, "There should be a clef symbol here!"},
        {" t \n./\n", 5, 1, "There should be a clef symbol here!"},
        {"tb\n%\nmusic \n", 7, 5, pathmsg},
        {"tb\n  /x/\n", 6, 1, pathmsg},
        {"tb\nc:\\dir\\x y/\n", 6, 8, pathmsg},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tail);
        Rig rig(two + r.tail);
        EXPECT_EQ(rig.attempt([&] { qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr); }), 1);
        auto con = rig.console();
        EXPECT_EQ(langtest::errorline(con), langtest::errorhead(r.line, 0, r.message));
        EXPECT_EQ(langtest::markedcolumn(con), r.column);
        EXPECT_EQ(rig.errfile(), "     " + std::to_string(r.line) + "\n");
    }
    for (const char* ok : {"tb\nc:\\dir\\ x\n", "7b\nd:\n", "f0 \nd:\n"}) {
        Rig rig(two + ok);
        EXPECT_EQ(rig.attempt([&] { qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr); }), -1) << ok;
    }
    // A path line without a blank is a path of the whole line.
    std::string longpath(127, 'p');
    Rig rig(two + "tb\n" + longpath + "/\n");
    qtv::readheader(rig.run->io, rig.run->src, rig.run->hdr);
    EXPECT_EQ(rig.run->hdr.pathname, longpath + "/");
}

}  // namespace
