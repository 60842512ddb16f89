// Literal TeX strings in both passes: the first pass's checks with their
// messages and columns, and where the second pass files each type: type 1
// in the literal table under the next note (strings of one note joined),
// type 2 in the preamble collection, type 3 at once in the TeX output.
#include "language/texstrings.h"

#include <gtest/gtest.h>

#include <functional>

#include "langtest.h"
#include "language/model.h"

namespace {

using langtest::Rig;

struct Fault {
    std::string music;
    int line;
    int column;
    std::string message;
};

// A string longer than its line runs on into the next line, the blank
// columns up to 128 counting as its characters: a line of `lead`
// backslashes and an "x" holds 128 - lead content characters.
std::string runover(int lead, const std::string& next) { return std::string(lead, '\\') + "x\n" + next; }

// The column as the report marks it (past column 78 the display is shifted).
int marked(int column) { return column > 78 ? column - 50 : column; }

TEST(TexStrings, FirstPassFaults) {
    const std::string tl = "TeX string must have <129 char, end with backslash!";
    const Fault cases[] = {
        {"\\\\\\\\x\\ c0 /", 5, 4, "Literal TeX string cannot start with 4 backslashes!"},
        // Type 1: 127 content characters on the first line; one more would
        // store 129 characters.
        {runover(1, "y\\ c0 /"), 6, 1, tl},
        // Types 2 and 3: the leading backslashes and the content after its
        // first character may not pass 128.
        {runover(2, "yy\\ c0 /"), 6, 2, tl},
        {runover(3, "yy\\ c0 /"), 6, 2, tl},
        // A string never closed runs to the end of the source.
        {"\\relax c0 /", 5, 128, tl},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.music);
        Rig rig(langtest::header() + k.music + "\n");
        EXPECT_EQ(langtest::firstpassblocks(rig), 1);
        auto con = rig.console();
        EXPECT_EQ(langtest::errorline(con), langtest::errorhead(k.line, 1, k.message));
        EXPECT_EQ(langtest::markedcolumn(con), marked(k.column));
    }
}

// The same strings one character shorter are accepted; a backslash followed
// by anything but a blank does not end a string.
TEST(TexStrings, LongestAccepted) {
    const std::string cases[] = {
        runover(1, "\\ c0 /"),
        runover(2, "y\\ c0 /"),
        runover(3, "y\\ c0 /"),
        "\\a\\b\\c\\ c0 /",
    };
    for (const auto& music : cases) {
        SCOPED_TRACE(music);
        Rig rig(langtest::header() + music + "\n");
        EXPECT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    }
}

// Reads the first block in both passes (the second in output mode) and
// hands over the run as the block stands.
void readblock1(const std::string& music, const std::function<void(const qtv::Run&)>& check) {
    Rig rig(langtest::header() + music);
    ASSERT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    rig.run->tex.outputon = true;
    ASSERT_EQ(langtest::secondpassblocks(rig,
                                         [&](int b) {
                                             if (b == 1) check(*rig.run);
                                         }),
              -1)
        << rig.out.str();
}

// Each type where the second pass puts it.
TEST(TexStrings, SecondPassFilesEachType) {
    readblock1("\\abcde\\ c4 d \\\\pre\\ \\\\\\now\\ \\x\\ \\\\two\\ \\y\\ e f /\n", [](const qtv::Run& run) {
        const qtv::ScoreModel& sm = run.sm;
        ASSERT_EQ(sm.nlit, 2);
        EXPECT_EQ(sm.litv(1), 1);
        EXPECT_EQ(sm.litip(1), 1);
        EXPECT_EQ(sm.litlen(1), 6);
        EXPECT_EQ(sm.littext(1).trimmed(), "\\abcde");
        // Two type-1 strings before note 3 share one entry, the type-2 and
        // type-3 strings between them leaving none.
        EXPECT_EQ(sm.litip(2), 3);
        EXPECT_EQ(sm.litlen(2), 4);
        EXPECT_EQ(sm.littext(2).trimmed(), "\\x\\y");
        for (int ip = 1; ip <= 4; ++ip)
            EXPECT_EQ(qtv::bittest(sm.flgbeam(1, ip), qtv::kTexStringBit), ip == 1 || ip == 3) << ip;
        EXPECT_EQ(run.ws.type2lines, (std::vector<std::string>{"\\pre%", "\\two%"}));
        EXPECT_TRUE(run.ws.type2open);
        EXPECT_EQ(run.tex.body, (std::vector<std::string>{"\\now%"}));
    });
}

// Between the notes of an xtuplet a type-1 string goes with the xtuplet's
// next note; the other types are filed as anywhere else.
TEST(TexStrings, InsideAnXtuplet) {
    readblock1("c4x3 d \\x\\ \\\\pre\\ e f g2 /\n", [](const qtv::Run& run) {
        const qtv::ScoreModel& sm = run.sm;
        ASSERT_EQ(sm.nlit, 1);
        EXPECT_EQ(sm.litip(1), 3);
        EXPECT_EQ(sm.littext(1).trimmed(), "\\x");
        for (int ip = 1; ip <= 5; ++ip)
            EXPECT_EQ(qtv::bittest(sm.flgbeam(1, ip), qtv::kTexStringBit), ip == 3) << ip;
        EXPECT_EQ(run.ws.type2lines, (std::vector<std::string>{"\\pre%"}));
    });
}

// In measuring mode a type-3 string leaves nothing; the type-2 collection
// is kept in both modes.
TEST(TexStrings, MeasuringModeWritesNoType3) {
    Rig rig(langtest::header() + "\\\\\\now\\ \\\\pre\\ c0 /\n");
    ASSERT_EQ(langtest::firstpassblocks(rig), -1);
    rig.run->tex.outputon = false;
    ASSERT_EQ(langtest::secondpassblocks(rig), -1);
    EXPECT_TRUE(rig.run->tex.body.empty());
    EXPECT_EQ(rig.run->ws.type2lines, (std::vector<std::string>{"\\pre%"}));
}

TEST(TexStrings, MergedStringsOverLongStop) {
    const std::string a = "\\" + std::string(70, 'a') + "\\ ";
    const std::string b = "\\" + std::string(60, 'b') + "\\ ";
    Rig rig(langtest::header() + a + "\n" + b + "c0 /\n");
    ASSERT_EQ(langtest::firstpassblocks(rig), -1);
    rig.out.str("");
    EXPECT_EQ(langtest::secondpassblocks(rig), 1);
    EXPECT_EQ(rig.out.str(), "\n Merged type-1 TeX strings longer than 128 characters\n");
    EXPECT_NE(rig.log().find("Merged type-1 TeX strings longer than 128 characters\n"), std::string::npos);
}

// The literal table holds 83 notes' strings in a block; the first pass
// refuses the 84th, and strings sharing a note count once.
TEST(TexStrings, LiteralTableLimit) {
    auto block = [](int notes, bool twice) {
        std::string m;
        for (int i = 1; i <= notes; ++i) m += std::string(twice ? "\\a\\ \\b\\ c16" : "\\a\\ c16") + (i % 8 ? " " : "\n");
        return m + "/\n";
    };
    // 80 sixteenths make five bars; 96 make six.
    {
        Rig rig(langtest::header() + block(80, true));
        EXPECT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    }
    {
        Rig rig(langtest::header() + block(96, false));
        EXPECT_EQ(langtest::firstpassblocks(rig), 1);
        auto con = rig.console();
        EXPECT_EQ(langtest::errorline(con).substr(langtest::errorline(con).find("bar")),
                  "bar 6 No more than 83 notes with literal TeX strings in one input block!");
    }
}

}  // namespace
