// The command line of the qtv program: job name, option, extension removal,
// source lookup and their messages, run against the built program.
#include <gtest/gtest.h>

#include "testutil.h"

using qtvtest::Result;
using qtvtest::runprogram;
using qtvtest::splitlines;
using qtvtest::TempDir;

namespace {

// Shared by the cases that need a source. It compiles with status 0, so a case's outcome depends
// on the command line and the file names alone.
const std::string kScore =
    "1 1 4 4 4 4 0 0 1 1 20 0.0\n"
    "Piano\n"
    "t\n"
    "./\n"
    "c4 d e f /\n";

// The console and the log show a file name filled with blanks to 47 characters: "song.qtv" has 8,
// so 39 blanks follow. The name must not be longer than 47, because the unsigned subtraction would
// wrap round.
std::string pad47(const std::string& s) { return s + std::string(47 - s.size(), ' '); }

// One run of the program: files are created first, each holding kScore, then args go on the
// command line and input is what the run is given to read. Lines after those in firstlines are not
// compared, so a case lists just the ones it is about.
struct CliCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::vector<std::string> firstlines;  // the console output begins with these
};

// A source named like the option, such as "--help.qtv", is put in place for the help and version
// cases. The usage or version text then proves that the option wins over a job of that name, while
// "./-h" and "-o --help" show how such a job is still reached.
TEST(CommandLine, TableOfCases) {
    const std::string banner = " This is QTV, Version 2.515, 21 Dec 07";
    const std::vector<CliCase> cases = {
        {"no argument, empty answer", {}, {}, "\n", 1,
         {" You could have entered a jobname on the command line,", "       but you may enter one now:",
          " No was jobname entered. Try again."}},
        {"no argument, name answered", {"song.qtv"}, {}, "song\n", 0,
         {" You could have entered a jobname on the command line,", "       but you may enter one now:",
          banner, " Opening " + pad47("song.qtv")}},
        {"-o and a name", {"song.qtv"}, {"-o", "song"}, "", 0, {banner, " Opening " + pad47("song.qtv")}},
        {"two arguments, other first", {"song.qtv"}, {"-x", "song"}, "", 1, {" Illegal option on command line"}},
        {"-o alone is a job name", {}, {"-o"}, "", 1, {" Cannot find file " + pad47("-o.qtv")}},
        {"three arguments", {"song.qtv"}, {"song", "-o", "x"}, "", 0, {banner, " Opening " + pad47("song.qtv")}},
        {"name with .qtv", {"song.qtv"}, {"song.qtv"}, "", 0, {banner, " Opening " + pad47("song.qtv")}},
        {"name with .QTV", {"song.qtv"}, {"song.QTV"}, "", 0, {banner, " Opening " + pad47("song.qtv")}},
        {"only the upper-case file", {"song.QTV"}, {"song"}, "", 0, {banner, " Opening " + pad47("song.QTV")}},
        {"missing file", {}, {"nothere"}, "", 1, {" Cannot find file " + pad47("nothere.qtv")}},
        {"--help", {"--help.qtv"}, {"--help"}, "", 0, {"Usage: qtv [-o] [--musicxml] [jobname]"}},
        {"-h", {"-h.qtv"}, {"-h"}, "", 0, {"Usage: qtv [-o] [--musicxml] [jobname]"}},
        {"--version", {"--version.qtv"}, {"--version"}, "", 0, {"qtv 2.515 (21 Dec 07)"}},
        {"a job named -h, through its folder", {"-h.qtv"}, {"./-h"}, "", 0, {banner, " Opening " + pad47("./-h.qtv")}},
        {"-h with a second argument is no option", {"song.qtv"}, {"-h", "song"}, "", 1,
         {" Illegal option on command line"}},
        {"-o and a job named --help", {"--help.qtv"}, {"-o", "--help"}, "", 0, {banner, " Opening " + pad47("--help.qtv")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since a leftover source or output of the case before could
        // change which file is found.
        TempDir dir;
        for (const auto& f : c.files) qtvtest::writefile(dir / f, kScore);
        Result r = runprogram(dir.path(), c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        auto lines = splitlines(r.out);
        // Must stop the test when output is short, as the loop below indexes lines up to the size
        // of firstlines.
        ASSERT_GE(lines.size(), c.firstlines.size()) << r.out;
        for (std::size_t i = 0; i < c.firstlines.size(); ++i) EXPECT_EQ(lines[i], c.firstlines[i]);
    }
}

// The usage and version answers write nothing but their text: no log, no
// error file, nothing on standard error.
TEST(CommandLine, HelpAndVersionTouchNoFile) {
    for (const char* arg : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(arg);
        TempDir dir;
        Result r = runprogram(dir.path(), {arg});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        // The version answer is compared whole, the usage text by one of its lines, so options can
        // be added to it without touching this test. The newline in front of that line means it
        // cannot be the first one.
        if (std::string(arg) == "--version") EXPECT_EQ(r.out, "qtv 2.515 (21 Dec 07)\n");
        else EXPECT_NE(r.out.find("\n  -h, --help    show this text\n"), std::string::npos) << r.out;
    }
}

// The extension is taken off before the log's name is formed: "song.qtv" gives "song.qtl". The
// log's lines also lack the leading blank that the same messages have on the console.
TEST(CommandLine, LogIsNamedWithoutTheExtension) {
    TempDir dir;
    qtvtest::writefile(dir / "song.qtv", kScore);
    Result r = runprogram(dir.path(), {"song.qtv"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto log = splitlines(qtvtest::readfile(dir / "song.qtl"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "This is QTV, Version 2.515, 21 Dec 07");
    EXPECT_EQ(log[1], "Opening " + pad47("song.qtv"));
}

// A run that finds no source ends before a log exists, so its message is on the console alone and
// no "nothere.qtl" is left.
TEST(CommandLine, MessagesBeforeTheLogNeverReachIt) {
    TempDir dir;
    Result r = runprogram(dir.path(), {"nothere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "nothere.qtl"));
}

// Both runs share one process and one folder, so state kept from the first run, or a reaction to
// the files it wrote, would show as a different status or console text in the second.
TEST(CommandLine, InProcessCompileRunsTwiceAlike) {
    TempDir dir;
    qtvtest::writefile(dir / "song.qtv", kScore);
    Result a = qtvtest::runinprocess(dir.path(), {"song"});
    Result b = qtvtest::runinprocess(dir.path(), {"song"});
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
}

}  // namespace
