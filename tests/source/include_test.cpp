// Include files: splicing lines into the store where reading stands, the
// counters for error reports, the messages, and the store's limits.
#include "source/include.h"

#include <gtest/gtest.h>

#include <sstream>

#include "include/runstop.h"
#include "source/store.h"
#include "testutil.h"

namespace {

// Puts a source text into a store and stands reading before its first line, so that a test can
// move on with readto and then include a file there. Console and log text are kept apart for
// comparison. The order of the members matters: io is destroyed before out and dir, so the stream
// it points to outlives it and its log is closed first.
struct Fixture {
    qtvtest::TempDir dir;
    std::ostringstream out;
    qtv::Io io;
    qtv::SourceStore st;

    explicit Fixture(const std::string& source, std::string moddir = "") {
        io.out = &out;
        io.workdir = dir.path();
        io.qtvmoddir = std::move(moddir);
        io.log.open(dir / "job.qtl");
        std::istringstream in(source);
        qtv::loadsource(io, st, in);
        // srctotal counts characters, not lines; srcnext is the 1-based number of the line to be
        // read next, so 1 with srcpos 0 means that nothing has been read.
        st.srctotal = static_cast<int>(st.srctext.size());
        st.srcnext = 1;
        st.srcpos = 0;
    }
    // Reads lines up to (not including) store line k.
    void readto(int k) {
        // Reading through readstoreline moves srcnext and srcpos together, which setting srcnext
        // by hand would not. A k already reached reads nothing.
        qtv::Line line;
        while (st.srcnext < k) qtv::readstoreline(st, line);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        for (int k = 1; k <= st.nsrclines; ++k) v.push_back(qtv::storedline(st, k));
        return v;
    }
    std::string log() {
        // The log is still open for writing, so its buffer must reach the disk before the file is
        // read back.
        io.log.flush();
        return qtvtest::readfile(dir / "job.qtl");
    }
};

// Both ends are included: numbered(1, 3) gives line1, line2 and line3, each with its newline.
std::string numbered(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line" + std::to_string(i) + "\n";
    return s;
}

// Three lines (one of them empty) included at store line 10: they become
// lines 10..12 and the former line 10 moves to 13; each is echoed between
// "Adding include data" and "Closing ".
TEST(Include, NormalIncludeSplicesLinesWhereReadingStands) {
    Fixture f(numbered(1, 12));
    qtvtest::writefile(f.dir / "part.inc", "a b c\n\n  d   \n");
    f.readto(10);
    // The new text goes in at the reading position itself, so srcpos and srcnext must come out
    // unchanged for the next read to give the first included line.
    int pos = f.st.srcpos;
    // The blanks after the name must not reach the file lookup or the messages, which show
    // "part.inc" alone.
    qtv::includefile(f.io, f.st, false, "part.inc        ");
    auto l = f.lines();
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[8], "line9");
    EXPECT_EQ(l[9], "a b c");
    // An empty line is stored as one blank; below, "  d   " loses its trailing blanks but keeps
    // the leading ones.
    EXPECT_EQ(l[10], " ");
    EXPECT_EQ(l[11], "  d");
    EXPECT_EQ(l[12], "line10");
    EXPECT_EQ(f.st.ninclines, 3);
    EXPECT_EQ(f.st.incstartline, 10);
    EXPECT_EQ(f.st.srcnext, 10);
    EXPECT_EQ(f.st.srcpos, pos);
    EXPECT_EQ(f.st.srctotal, static_cast<int>(f.st.srctext.size()));
    qtv::Line line;
    qtv::readstoreline(f.st, line);
    EXPECT_EQ(line.trimmed(), "a b c");
    // The console puts a blank before each line and the log does not, so the empty line shows as
    // two blanks here and as one in the log.
    EXPECT_EQ(f.out.str(),
              "\n Opening normal include file part.inc\n Adding include data\n a b c\n  \n   d\n Closing part.inc\n");
    EXPECT_EQ(f.log(), "\nOpening normal include file part.inc\nAdding include data\na b c\n \n  d\nClosing part.inc\n");
}

TEST(Include, NormalIncludeFoundInQtvmoddir) {
    // This fixture only lends its directory, which must last until f has read from it.
    Fixture probe("x\n");
    std::string moddir = (probe.dir / "mods").string() + "/";
    std::filesystem::create_directory(probe.dir / "mods");
    qtvtest::writefile(probe.dir / "mods" / "lib.inc", "% lib\n");
    Fixture f("x\n", moddir);
    qtvtest::writefile(f.dir / "unused", "");
    // The only line is now read and srcnext is one past the end, so the included line is appended.
    f.readto(2);
    qtv::includefile(f.io, f.st, false, "lib.inc");
    EXPECT_EQ(f.out.str(), "\n Could not find lib.inc, checking further.\n Opening normal include file " + moddir +
                               "lib.inc\n Adding include data\n % lib\n Closing " + moddir + "lib.inc\n");
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"x", "% lib"}));
}

TEST(Include, MissingNormalIncludeStops) {
    struct Row {
        std::string moddir, console;
    } rows[] = {
        {"", "\n Could not find gone.inc, checking further.\n No other directory defined by QTVMODDIR, stopping\n"},
        // A value of blanks defines no directory.
        {"   ", "\n Could not find gone.inc, checking further.\n No other directory defined by QTVMODDIR, stopping\n"},
        {"/nonexistent/", "\n Could not find gone.inc, checking further.\n Could not find /nonexistent/gone.inc, stopping.\n"},
    };
    for (const auto& r : rows) {
        Fixture f("x\n", r.moddir);
        try {
            // The messages must be written before the stop is thrown, since the console is
            // compared after the catch.
            qtv::includefile(f.io, f.st, false, "gone.inc");
            FAIL() << "no stop";
        } catch (const qtv::RunStop& stop) {
            EXPECT_EQ(stop.status, 1);
        }
        EXPECT_EQ(f.out.str(), r.console);
    }
}

TEST(Include, GlobalIncludeOnlyWhenQtvmoddirNamesIt) {
    Fixture probe("x\n");
    std::filesystem::create_directory(probe.dir / "mods");
    qtvtest::writefile(probe.dir / "mods" / "qtv.mod", "Aa2\n");
    std::string dir = (probe.dir / "mods").string();
    // Without the trailing separator the name glues onto the folder's name.
    for (const std::string& moddir : {std::string(), dir}) {
        // With dir alone the path looked for ends in "modsqtv.mod". A global include that is not
        // found passes silently, whereas a normal one stops the run.
        Fixture f("x\n", moddir);
        qtv::includefile(f.io, f.st, true, "");
        EXPECT_EQ(f.out.str(), "");
        EXPECT_EQ(f.st.ninclines, 0);
    }
    Fixture f("x\ny\n", dir + "/");
    f.readto(2);
    qtv::includefile(f.io, f.st, true, "");
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"x", "Aa2", "y"}));
    EXPECT_EQ(f.out.str(), " Opening global include file " + dir + "/qtv.mod\n Adding include data\n Aa2\n Closing " +
                               dir + "/qtv.mod\n");
    EXPECT_EQ(f.st.ninclines, 1);
}

// An include inside an included file: every stored line is traced back to
// its own file and its line there, also the outer file's lines after the
// inner one and the source's lines after both.
TEST(Include, LinesTraceBackToTheirFiles) {
    Fixture f(numbered(1, 6));
    f.st.srcname = "main.qtv";
    qtvtest::writefile(f.dir / "outer.inc", "o1\no2\no3\n");
    qtvtest::writefile(f.dir / "inner.inc", "i1\ni2\n");
    f.readto(3);
    qtv::includefile(f.io, f.st, false, "outer.inc");
    f.readto(5);  // the include command stands on o2
    qtv::includefile(f.io, f.st, false, "inner.inc");
    ASSERT_EQ(f.lines(), (std::vector<std::string>{"line1", "line2", "o1", "o2", "i1", "i2", "o3", "line3", "line4",
                                                   "line5", "line6"}));
    const std::vector<std::pair<std::string, int>> want = {
        {"main.qtv", 1}, {"main.qtv", 2}, {"outer.inc", 1}, {"outer.inc", 2}, {"inner.inc", 1}, {"inner.inc", 2},
        {"outer.inc", 3}, {"main.qtv", 3}, {"main.qtv", 4}, {"main.qtv", 5}, {"main.qtv", 6}};
    for (int k = 1; k <= 11; ++k) {
        qtv::SourcePlace p = qtv::lineorigin(f.st, k);
        EXPECT_EQ(std::make_pair(p.file, p.line), want[static_cast<std::size_t>(k - 1)]) << "store line " << k;
    }
}

TEST(Include, StoreLimitsAreNotPassed) {
    {
        // 3990 + 20 lines would make 4010, so the stop comes with the store filled to exactly
        // 4000. The lines are short enough to stay well below the character limit.
        Fixture f(numbered(1, 3990));
        qtvtest::writefile(f.dir / "big.inc", numbered(1, 20));
        EXPECT_THROW(qtv::includefile(f.io, f.st, false, "big.inc"), qtv::RunStop);
        EXPECT_EQ(f.st.nsrclines, 4000);
        EXPECT_NE(f.out.str().find(" Include file makes the source longer than 4000 lines\n"), std::string::npos);
    }
    {
        std::string longline(120, 'c');
        std::string src;
        for (int i = 0; i < 540; ++i) src += longline + "\n";  // 64800 characters
        Fixture f(src);
        // Each line is 120 characters and a newline, so this cuts ten whole lines. Their 1200
        // characters exceed the 736 left (65536 - 64800), while 550 lines are far from the line
        // limit.
        qtvtest::writefile(f.dir / "wide.inc", src.substr(0, 121 * 10));
        EXPECT_THROW(qtv::includefile(f.io, f.st, false, "wide.inc"), qtv::RunStop);
        EXPECT_LE(f.st.srctext.size(), 65536u);
        EXPECT_NE(f.out.str().find(" Include file makes the source longer than 65536 characters\n"),
                  std::string::npos);
    }
}

}  // namespace
