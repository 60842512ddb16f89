// Moving over a run of blanks in one step must read the same characters, at
// the same lines and columns, as fetching the blanks one at a time.
#include "language/cursor.h"

#include <tuple>
#include <vector>

#include "langtest.h"

namespace {

using Seen = std::vector<std::tuple<int, int, char>>;  // line read, column, character

// Reads the whole store with the pass's fetch, keeping every character that
// is not a blank; with skip, each blank passes the blanks after it too.
Seen readall(const std::string& source, bool pass1, bool skip, char& lastnonblank) {
    langtest::Rig rig(source);
    qtv::Line line;
    int col = qtv::Line::length;
    char ch = ' ';
    lastnonblank = '?';
    qtv::Cursor c{rig.run->io, rig.run->src, line, col, ch, pass1};
    if (pass1) c.lastnonblank = &lastnonblank;
    const bool& endflag = pass1 ? rig.run->src.endflag1 : rig.run->src.endflag2;
    Seen seen;
    for (int guard = 0; guard < 10000; ++guard) {
        c.next();
        if (endflag) break;
        if (ch != ' ') seen.emplace_back(rig.run->src.nlineread, col, ch);
        if (skip) c.passblanks();
    }
    return seen;
}

TEST(Cursor, PassingBlanksReadsWhatBlankByBlankReads) {
    const std::string source =
        "a4 b4   c4 |\n"
        "\n"
        "     d8\n" +
        std::string(127, ' ') + "e\n" + std::string(128, 'f') + "\n" + "g /";
    for (bool pass1 : {true, false}) {
        char lastslow = ' ', lastfast = ' ';
        Seen slow = readall(source, pass1, false, lastslow);
        Seen fast = readall(source, pass1, true, lastfast);
        EXPECT_EQ(slow.size(), 7u + 2u + 1u + 128u + 2u);
        EXPECT_EQ(slow, fast) << (pass1 ? "first pass" : "second pass");
        EXPECT_EQ(lastslow, lastfast);
    }
}

TEST(Cursor, PassingBlanksStopsBeforeTheNextSymbolOrAtTheLineEnd) {
    langtest::Rig rig("a   b     \n");
    qtv::Line line("a   b");
    int col = 2;
    char ch = ' ';
    qtv::Cursor c{rig.run->io, rig.run->src, line, col, ch, false};
    c.passblanks();
    EXPECT_EQ(col, 4);  // the next fetch reads the "b"
    col = 6;
    c.passblanks();
    EXPECT_EQ(col, qtv::Line::length);  // only blanks are left: the line is used up
    col = 1;
    ch = 'a';
    c.passblanks();
    EXPECT_EQ(col, 1);  // not on a blank: nothing to pass
}

}  // namespace
