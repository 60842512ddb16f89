// The one-line reports on standard error that editors and build tools read:
// "file:line:column: error: message" for a fault with a place (the file the
// line came from, the line counted in that file, the column in the source
// line itself), "warning:" for a fault the run goes on after, and
// "file: error: message" for a stop without a place. Run through the built
// program; the console report and "qtvaerr.dat" stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "testutil.h"

using qtvtest::Result;
using qtvtest::runprogram;
using qtvtest::TempDir;

namespace {

const std::string kHeader = "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n./\n";
const std::string kBlock = "c4 d e f /\n";
// Three quarters then a bar line: the "|" in column 8 is out of place.
const std::string kBadBar = "c4 d e | f g /\n";
// The same fault far to the right: "d" in column 99, the "|" in column 103.
const std::string kBadBarFar = "c4" + std::string(96, ' ') + "d e | f g /\n";
// "+" after an octave digit (column 4) only warns.
const std::string kOctaveWarning = "c45+ d4 e f /\n";

struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    std::string moddir;
    int status;
    std::string err;                     // the whole of standard error
    std::vector<std::string> conlines;   // lines the console report still holds
    std::string errfile;                 // "qtvaerr.dat", empty: not written
};

TEST(EditorLines, TableOfFaults) {
    // One staff: one clef letter, then a blank.
    const std::string clef = "There should be a blank here!";
    const std::string bar = "Bar line marker out of place!";
    const std::string octave = "Before version 1.2, +/- was ignored if octave was!";
    const std::vector<Case> cases = {
        {"header fault",
         {{"song.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\ntx \n./\n" + kBlock}},
         {"song"}, "", 1,
         "song.qtv:3:2: error: " + clef + "\n",
         {" ERROR in line 3, bar 0 " + clef, "  v", " tx " + std::string(75, ' '), "  ^"},
         "     3\n"},
        {"note fault in the second block",
         {{"song.qtv", kHeader + kBlock + kBadBar}}, {"song"}, "", 1,
         "song.qtv:6:8: error: " + bar + "\n",
         {" ERROR in line 6, bar 2 " + bar, std::string(8, ' ') + "v"},
         "     6\n"},
        {"fault past column 78: the real column, the console's shifted marker",
         {{"song.qtv", kHeader + kBlock + kBadBarFar}}, {"song"}, "", 1,
         "song.qtv:6:103: error: " + bar + "\n",
         {" ERROR in line 6, bar 2 " + bar, std::string(53, ' ') + "v"},
         "     6\n"},
        {"the source as found, upper-case extension",
         {{"song.QTV", kHeader + kBlock + kBadBar}}, {"song"}, "", 1,
         "song.QTV:6:8: error: " + bar + "\n",
         {" ERROR in line 6, bar 2 " + bar},
         "     6\n"},
        {"fault in the global include file, counted in that file",
         {{"song.qtv", kHeader + kBlock}, {"mod/qtv.mod", kBlock + kBadBar}}, {"song"}, "mod/", 1,
         "mod/qtv.mod:2:8: error: " + bar + "\n",
         {" ERROR in include file named above, description given below", " ERROR in line 2, bar 0 " + bar},
         "     2\n"},
        {"fault after the include file, counted in the source",
         {{"song.qtv", kHeader + kBlock + kBadBar}, {"mod/qtv.mod", kBlock + kBlock}}, {"song"}, "mod/", 1,
         "song.qtv:6:8: error: " + bar + "\n",
         {" ERROR in line 6, bar 4 " + bar},
         "     6\n"},
        {"warning: the run goes on",
         {{"song.qtv", kHeader + kOctaveWarning}}, {"song"}, "", 0,
         "song.qtv:5:4: warning: " + octave + "\n",
         {" ERROR in line 5, bar 1 " + octave},
         "     5\n"},
        {"a warning, then an error",
         {{"song.qtv", kHeader + kOctaveWarning + kBadBar}}, {"song"}, "", 1,
         "song.qtv:5:4: warning: " + octave + "\nsong.qtv:6:8: error: " + bar + "\n",
         {" ERROR in line 6, bar 2 " + bar},
         "     6\n"},
        {"a report the caller stops after is an error",
         {{"song.qtv", kHeader + "c4 d e f g /\n"}}, {"song"}, "", 1,
         "song.qtv:5:12: error: Block duration not divisible by lenbar!\n",
         {" ERROR in line 5, bar 2 Block duration not divisible by lenbar!", " lenbar is 64"},
         "     5\n"},
        {"stop without a place",
         {{"song.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\nPiano\nt\n"}}, {"song"}, "", 1,
         "song.qtv: error: Input file ended before the header was complete\n",
         {" Input file ended before the header was complete"},
         ""},
        {"stop before a source is found: the program's name, the blanks trimmed",
         {}, {"nothere"}, "", 1,
         "qtv: error: Cannot find file nothere.qtv\n",
         {" Cannot find file nothere.qtv" + std::string(36, ' ')},
         ""},
        {"-o reruns the passes: the console repeats the report, standard error gives it once",
         {{"song.qtv", "1 1 4 4 4 4 0 0 1 2 20 0.0\nPiano\nt\n./\n" + kOctaveWarning + kBlock + kBlock}},
         {"-o", "song"}, "", 0,
         "song.qtv:5:4: warning: " + octave + "\n",
         {" ERROR in line 5, bar 1 " + octave},
         "     5\n"},
        {"clean run: nothing on standard error",
         {{"song.qtv", kHeader + kBlock}}, {"song"}, "", 0, "", {}, "     0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, text] : c.files) {
            std::filesystem::create_directories((dir / name).parent_path());
            qtvtest::writefile(dir / name, text);
        }
        Result r = runprogram(dir.path(), c.args, "", c.moddir);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(r.err, c.err);
        auto lines = qtvtest::splitlines(r.out);
        for (const auto& want : c.conlines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << "\n" << r.out;
        // The console never gets the editor form.
        EXPECT_EQ(r.out.find(": error: "), std::string::npos);
        EXPECT_EQ(r.out.find(": warning: "), std::string::npos);
        if (c.errfile.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir / "qtvaerr.dat") &&
                         qtvtest::readfile(dir / "qtvaerr.dat") != "     0\n");
        } else {
            EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), c.errfile);
        }
    }
}

}  // namespace
