// The source line store: loading limits, the character fetch over line ends,
// and macro playback.
#include "source/store.h"

#include <gtest/gtest.h>

#include <sstream>

#include "include/runstop.h"
#include "testutil.h"

namespace {

using qtv::Io;
using qtv::Line;
using qtv::SourceStore;

SourceStore loaded(const std::string& text) {
    Io io;
    SourceStore st;
    std::istringstream in(text);
    qtv::loadsource(io, st, in);
    return st;
}

int loadstatus(const std::string& text, std::string& console) {
    Io io;
    std::ostringstream out;
    io.out = &out;
    SourceStore st;
    std::istringstream in(text);
    try {
        qtv::loadsource(io, st, in);
    } catch (const qtv::RunStop& s) {
        console = out.str();
        return s.status;
    }
    console = out.str();
    return 0;
}

TEST(Store, LinesAreTrimmedAndEmptyLinesKeptAsOneBlank) {
    SourceStore st = loaded("ab  \n\nxyz\n");
    ASSERT_EQ(st.nsrclines, 3);
    EXPECT_EQ(st.srclinelen(1), 2);
    EXPECT_EQ(st.srclinelen(2), 1);
    EXPECT_EQ(st.srclinelen(3), 3);
    EXPECT_EQ(st.srctext, "ab xyz");
    EXPECT_EQ(st.srcnext, 4);
    EXPECT_EQ(st.srcpos, 6);
}

TEST(Store, LineCountLimit) {
    std::string console;
    std::string lines3999;
    for (int i = 0; i < 3999; ++i) lines3999 += "c\n";
    EXPECT_EQ(loadstatus(lines3999, console), 0);
    EXPECT_EQ(loadstatus(lines3999 + "c\n", console), 1);
    EXPECT_EQ(console, " Too many lines in input file\n");
}

TEST(Store, CharacterLimitIsRefusedCleanly) {
    std::string console;
    std::string big;
    for (int i = 0; i < 600; ++i) big += std::string(110, 'x') + "\n";  // 66000 characters
    EXPECT_EQ(loadstatus(big, console), 1);
    EXPECT_EQ(console, " Too many characters in input file (more than 65536)\n");
    std::string fits;
    for (int i = 0; i < 512; ++i) fits += std::string(128, 'x') + "\n";  // exactly 65536
    EXPECT_EQ(loadstatus(fits, console), 0);
}

TEST(Store, LinesOf128CharactersLoadWhole) {
    SourceStore st = loaded(std::string(128, 'a') + std::string(20, ' ') + "\n");
    EXPECT_EQ(st.srclinelen(1), 128);
}

TEST(Store, FetchDeliversBlanksToColumn128ThenTheNextLine) {
    SourceStore st = loaded("ab\n \ncd\n");
    st.srcnext = 1;
    st.srcpos = 0;
    Line line;
    int col = 128;
    char ch = 0;
    std::string got;
    for (int i = 0; i < 128 + 128 + 2; ++i) {
        qtv::nextchar1(st, line, col, ch);
        got += ch;
    }
    EXPECT_EQ(got, "ab" + std::string(126, ' ') + std::string(128, ' ') + "cd");
    EXPECT_EQ(st.nlineread, 3);
    EXPECT_FALSE(st.endflag1);
    col = 128;
    qtv::nextchar1(st, line, col, ch);
    EXPECT_TRUE(st.endflag1);
    EXPECT_EQ(col, 128);
    EXPECT_EQ(ch, 'd');
}

// A macro recorded from column 10 of line 1 to column 5 of line 3: the first
// line starts in column 1 with the recorded text, the middle line comes whole,
// the last up to its fifth column; then the saved line and column return.
TEST(Store, MacroPlaybackOverThreeLines) {
    SourceStore st = loaded("123456789abcdefgh\nmiddle line\nvwxyzTAIL\nafter\n");
    auto& mac = st.mac2;
    mac.macfirstline(1) = 1;
    mac.macfirstcol(1) = 10;
    mac.macfirstpos(1) = 0 + 10;
    mac.maclastline(1) = 3;
    mac.maclastpos(1) = 17 + 11 + 5;
    mac.macroid = 1;
    mac.macroplaying = true;
    mac.macroline = 1;
    mac.savedline.assign("saved line");
    mac.savedcol = 6;
    st.srcnext = 4;
    st.srcpos = 17 + 11 + 9;

    Line line;
    std::vector<std::string> delivered;
    bool end = false;
    for (int i = 0; i < 3; ++i) {
        qtv::nextsrcline(st, mac, line, end);
        delivered.push_back(line.trimmed());
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"abcdefgh", "middle line", "vwxyz"}));
    qtv::nextsrcline(st, mac, line, end);
    EXPECT_TRUE(mac.linepending);
    EXPECT_FALSE(mac.macroplaying);

    // Through the fetch: the character after the playback is the one after
    // the saved column of the saved line.
    mac.macroplaying = true;
    mac.macroline = 1;
    mac.linepending = false;
    int col = 128;
    char ch = 0;
    std::string got;
    for (int i = 0; i < 128 * 3 + 1; ++i) {
        qtv::nextchar2(st, line, col, ch);
        if (ch != ' ') got += ch;
    }
    EXPECT_EQ(got, "abcdefghmiddlelinevwxyzl");
    EXPECT_EQ(col, 7);
    EXPECT_EQ(st.srcnext, 4);
}

// A store changed after loading (an include file spliced in, the last block
// closed) is put back as loaded, lengths past the loaded lines cleared; one
// never changed is left as it is.
TEST(Store, RestoreGivesBackTheStoreAsLoaded) {
    SourceStore st = loaded("ab\ncde\n");
    qtv::restorepristine(st);
    EXPECT_FALSE(st.pristinekept);
    EXPECT_EQ(st.srctext, "abcde");

    qtv::keeppristine(st);
    st.srctext += " /";
    st.srclinelen(2) = 5;
    st.srclinelen(3) = 2;
    st.nsrclines = 3;
    qtv::keeppristine(st);  // a second change keeps the first copy
    st.srctext.insert(0, "xyz");
    qtv::restorepristine(st);
    EXPECT_EQ(st.srctext, "abcde");
    EXPECT_EQ(st.nsrclines, 2);
    EXPECT_EQ(st.srclinelen(1), 2);
    EXPECT_EQ(st.srclinelen(2), 3);
    EXPECT_EQ(st.srclinelen(3), 0);
}

}  // namespace
