// Block structure and bar-level symbols in the first pass: every message with
// its line and column, the warnings that let the run go on, the end of the
// source inside a block, and what the layout records.
#include <gtest/gtest.h>

#include "langtest.h"
#include "source/store.h"

namespace {

using langtest::Rig;

// Length of the string without its trailing blanks; a string of blanks alone, or an empty one,
// gives 0.
std::size_t trimlen(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

struct Case {
    int nstaff;
    const char* music;
    int line;
    int column;
    const char* message;
};

// A check made once a symbol has been read (a second key change, a group
// shift started twice) marks the character that ended the symbol; only the
// messages that point at the column before are marked one column earlier.
TEST(Frame, Messages) {
    // A "c0" lasts 64 units and fills one bar here, so it completes the bar around the symbol
    // under test and no duration error gets in first. In "c4 | c4 c2 /" the marker stands after 16
    // of the 64 units, hence out of place. A "K" with "+0" is a key change, while another first
    // number, as in "K+1+0", asks for a transposition.
    const Case cases[] = {
        {1, "[ c8 d e f g a b c /", 5, 20, "Block ended with forced beam open!"},
        {1, "X:2 c0 /", 5, 8, "Bar ended with user-defined shift still on!"},
        {1, "X:2 c0 | c0 /", 5, 8, "Bar ended with user-defined shift still on!"},
        {1, "c0 Cb /", 5, 7, "May not enter clef at end of input block!"},
        {1, "c4 | c4 c2 /", 5, 4, "Bar line marker out of place!"},
        {1, "c0 ~ /", 5, 4, "This character is not allowed here!"},
        {1, "c0 % /", 5, 4, "This character is not allowed here!"},
        {1, "m04 c0 /", 5, 2, "Digit 0 not allowed here!"},
        {1, "Cx c0 /", 5, 2, "Must have t,s,m,a,n,r,b,f or 1-7 after C!"},
        {1, "c0 //\nCb c0 /", 6, 1, "Clef changes must be entered in the first voice of the staff!"},
        {1, "Kx c0 /", 5, 2, "\"K\" (transpose or key change) must be followed by \"+,-\"!"},
        {1, "K+0x c0 /", 5, 4, "1st number after \"K\" must be followed by \"+,-\"!"},
        {1, "K+0+1 K+0+2 c0 /", 5, 12, "Only one key change allowed per input block!"},
        {1, "c0 /\nK+1+0 c0 /", 6, 6, "Transposition must be at top of first input block!"},
        {2, "c0 /\nRl c0 /", 6, 1, "Repeats can only go in voice 1!"},
        {1, "Rx c0 /", 5, 2, "Illegal character after \"R\" (repeat/double bar)!"},
        {2, "c0 /\nV1 c0 /", 6, 1, "Voltas are only allowed in voice #1!"},
        {1, "Wx c0 /", 5, 2, "Expected a number to start here!"},
        {1, "XSS1 c0 /", 5, 3, "Only one allowed per symbol!"},
        {1, "X1:2 c0 /", 5, 4, "Only one allowed per symbol!"},
        {1, "X+x c0 /", 5, 3, "Expected a number here!"},
        {1, "Xq c0 /", 5, 2, "Not allowed in \"X\" symbol!"},
        {1, "XPB1 c0 /", 5, 4, "Cannot have both \"P\" and \"B\" or \"S\" and \":\"!"},
        {1, "XS:1 c0 /", 5, 4, "Cannot have both \"P\" and \"B\" or \"S\" and \":\"!"},
        {1, "X:1 X:2 c0 /", 5, 8, "Started a group shift without stopping prior one!"},
        {1, "X: c0 /", 5, 3, "Ended a group shift without starting one!"},
        {1, "XS c0 /", 5, 2, "Must have either a number or a colon in \"X\" symbol!"},
        {1, "c0 Iv50 /", 5, 4, "MIDI stuff only allowed at start of block!"},
        {2, "c0 /\nIv50 c0 /", 6, 1, "MIDI stuff only allowed at start of block!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.music);
        Rig rig(langtest::header(k.nstaff) + k.music);
        // A result of 1 means the pass stopped on an error; -1, as in the tests further down,
        // means it went through, with or without warnings.
        EXPECT_EQ(langtest::firstpassblocks(rig), 1);
        auto con = rig.console();
        std::string head = langtest::errorline(con);
        EXPECT_EQ(head.substr(0, head.find(", bar")), " ERROR in line " + std::to_string(k.line));
        // The heading is split at ", bar": adding 6 steps over those five characters and the blank
        // after them to the bar number, and the next blank ends that number. What follows is the
        // message, so a case here does not check the bar.
        EXPECT_EQ(head.substr(head.find(' ', head.find(", bar") + 6) + 1), k.message);
        EXPECT_EQ(langtest::markedcolumn(con), k.column);
    }
}

// Messages followed by console lines of their own.
TEST(Frame, MessagesWithMoreLines) {
    // These errors print further lines after or ahead of the usual report, so the end of the
    // console is compared whole. In "c4 /" the block holds 16 units, which is no multiple of the
    // 64 in a bar; in the two-voice case voice 1 has one bar and the second voice two.
    struct Row {
        int nstaff;
        const char* music;
        std::vector<std::string> tail;  // console lines from the error heading on
    } rows[] = {
        {1, "c4 /", {langtest::errorhead(5, 1, "Block duration not divisible by lenbar!"), "    v", " c4 /", "    ^",
                     " lenbar is 64"}},
        {1, "c0 //\nc0 c0 /", {"", " # of bars in voice 1, current voice: 1 2", "", "",
                               langtest::errorhead(6, 3, "Block duration not equal to voice 1!"), "       v",
                               " c0 c0 /", "       ^"}},
        {1, "c0 ~ /", {langtest::errorhead(5, 2, "This character is not allowed here!"), "    v", " c0 ~ /", "    ^",
                       " ASCII code: 126"}},
        {1, "c0 m34 /", {langtest::errorhead(5, 2, "Meter change only OK in voice 1, at start of block!"), "    v",
                         " c0 m34 /", "    ^", " voice number is 1"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.music);
        Rig rig(langtest::header(r.nstaff) + r.music);
        EXPECT_EQ(langtest::firstpassblocks(rig), 1);
        auto con = rig.console();
        // Must stay fatal: with fewer console lines than expected, the subtraction below would
        // form an iterator before the start of the vector.
        ASSERT_GE(con.size(), r.tail.size());
        std::vector<std::string> tail(con.end() - static_cast<long>(r.tail.size()), con.end());
        // The expected lines are written without trailing blanks, so the console's are cut off
        // before the comparison.
        for (auto& l : tail) l = l.substr(0, trimlen(l));
        EXPECT_EQ(tail, r.tail);
    }
}

// The limit counts voices over all staves, not staves. Thirteen staves with two voices on the
// first make 14 lines and pass; fourteen staves with a second voice opened by "//" make 15.
TEST(Frame, FifteenLinesOfMusicAreRefused) {
    std::string music;
    // The first staff gets two voices, the first ended by "//" and the second by "/"; the other
    // twelve get one each.
    for (int iv = 1; iv <= 13; ++iv) music += iv == 1 ? "c0 //\nc0 /\n" : "c0 /\n";
    Rig ok(langtest::header(13) + music);
    EXPECT_EQ(langtest::firstpassblocks(ok), -1) << ok.out.str();
    Rig rig(langtest::header(14) + "c0 //\n");
    EXPECT_EQ(langtest::firstpassblocks(rig), 1);
    // This refusal is the whole console output: it has no error heading and no marked source line.
    EXPECT_EQ(rig.console(), (std::vector<std::string>{" Cannot have more than 14 lines of music at once"}));
}

// A warning prints a report much like an error's, but the pass still returns -1.
TEST(Frame, WarningsLetTheRunGoOn) {
    Rig stem(langtest::header() + "c0S1: /\n");
    EXPECT_EQ(langtest::firstpassblocks(stem), -1);
    EXPECT_EQ(langtest::errorline(stem.console()),
              langtest::errorhead(5, 2, "WARNING: Block ended with sticky stemshrink still on!"));
    // The switch is off again: the next block may turn it on.
    Rig again(langtest::header() + "c0S1: /\nc0S1: /\n");
    // If the first block left the switch on, the second "S1:" would stop the run with the message
    // about turning on sticky stemshrinks when already on.
    EXPECT_EQ(langtest::firstpassblocks(again), -1) << again.out.str();

    // The second "V" is in column 7 and, since "c0" has filled bar 1, in bar 2; the warning is
    // reported there and not at the first volta.
    Rig volta(langtest::header() + "V1 c0 V2 c0 /\n");
    EXPECT_EQ(langtest::firstpassblocks(volta), -1);
    auto con = volta.console();
    ASSERT_EQ(con.size(), 10u);
    EXPECT_EQ(con[0], "");
    EXPECT_EQ(con[1], " *******WARNING********");
    EXPECT_EQ(con[4], langtest::errorhead(5, 2, "There is more than one volta in this input block.!"));
    EXPECT_EQ(langtest::markedcolumn(con), 7);
    EXPECT_EQ(con[8], " This may work in a score, but WILL NOT work in parts.");
    EXPECT_EQ(con[9], " Safest to have only 1 volta per block, at the start of the block");
}

// The second pass reads the same source again, so it has to get past the MIDI command as well.
TEST(Frame, MidiCommandAtTheStartOfABlock) {
    Rig rig(langtest::header() + "Iv50 c0 /\n");
    EXPECT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    EXPECT_TRUE(rig.run->midi.midion);
    EXPECT_EQ(langtest::secondpassblocks(rig), -1) << rig.out.str();
}

// When the source ends inside a block, the pass warns and adds " /" to the stored source, so the
// block closes in the usual way with both its bars. ASCII code 48 is the "0" that ended the
// source.
TEST(Frame, EndOfSourceInsideABlock) {
    Rig rig(langtest::header() + "c0 d0\n");
    EXPECT_EQ(langtest::firstpassblock(rig), -1) << rig.out.str();
    EXPECT_EQ(rig.console(), (std::vector<std::string>{"", " WARNING:", " Last non-blank character is \"0\", not \"/,%\"",
                                                       " ASCII code: 48"}));
    // The log gets the same lines as the console, without the blank that starts each console line.
    EXPECT_EQ(rig.log(), "\nWARNING:\nLast non-blank character is \"0\", not \"/,%\"\nASCII code: 48\n");
    EXPECT_EQ(qtv::storedline(rig.run->src, 5), "c0 d0 /");
    EXPECT_EQ(rig.run->fp.nbarblock, 2);
    // A last line that fills all 128 columns is closed by a line of its own.
    Rig full(langtest::header() + std::string(125, ' ') + "c0u\n");
    EXPECT_EQ(langtest::firstpassblock(full), -1) << full.out.str();
    EXPECT_EQ(full.console()[2], " Last non-blank character is \"u\", not \"/,%\"");
    EXPECT_EQ(full.run->src.nsrclines, 6);
    EXPECT_EQ(qtv::storedline(full.run->src, 6), " /");
    EXPECT_EQ(full.run->fp.nbarblock, 1);
    // Adds up voice 1's notes over the blocks of the second pass, to show that the added line
    // neither loses the note nor makes a second one.
    int notes = 0;
    EXPECT_EQ(langtest::secondpassblocks(full, [&](int) { notes += full.run->sm.nn(1); }), -1);
    EXPECT_EQ(notes, 1);
    // Ending on "/" or a comment line needs nothing.
    for (const char* music : {"c0 /\n", "c0 /\n% the end\n", "c0 /\n\n"}) {
        Rig done(langtest::header() + music);
        EXPECT_EQ(langtest::firstpassblocks(done), -1);
        EXPECT_EQ(done.out.str(), "") << music;
    }
}

// Bars are numbered on through the blocks: the first block holds bars 1 and 2, so the second
// block's only bar is bar 3. A bar without a "W" symbol keeps -1.0 as its minimum space.
TEST(Frame, LayoutRecords) {
    Rig rig(langtest::header() + "c4 d W3.5 e f K+0+2 X1.5 c0 /\nX-3p c4 K+0-1 d e f /\n");
    ASSERT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    const qtv::FirstPassTables& fp = rig.run->fp;
    EXPECT_DOUBLE_EQ(fp.barminspace(1), 3.5);
    EXPECT_DOUBLE_EQ(fp.barminspace(2), -1.0);
    // 1.5 note heads of 0.3 x 20 points in bar 2; 3 points to the left in bar 3.
    EXPECT_DOUBLE_EQ(fp.barfixspace(2), 9.0);
    EXPECT_DOUBLE_EQ(fp.barfixspace(3), -3.0);
    // "K+0+2" comes when the four quarters have completed bar 1, so it is recorded with that bar
    // and not as inside it. "K+0-1" comes after the first quarter of bar 3 and is marked as inside
    // the bar.
    ASSERT_EQ(fp.nkeych, 2);
    EXPECT_EQ(fp.kchbar(1), 1);
    EXPECT_FALSE(fp.kchinbar(1));
    EXPECT_EQ(fp.kchkey(1), 2);
    EXPECT_EQ(fp.kchbar(2), 3);
    EXPECT_TRUE(fp.kchinbar(2));
    EXPECT_EQ(fp.kchkey(2), -1);

    // "K+2+1" transposes: it sets the starting key and makes no key change entry. Its offset of 1
    // is then added to later key changes, so the 3 of "K-0+3" is recorded as 4.
    Rig tr(langtest::header() + "K+2+1 c0 /\nK-0+3 c0 /\n");
    ASSERT_EQ(langtest::firstpassblocks(tr), -1) << tr.out.str();
    EXPECT_EQ(tr.run->fp.startkey, 1);
    EXPECT_EQ(tr.run->fp.keyoffset, 1);
    ASSERT_EQ(tr.run->fp.nkeych, 1);  // "K-0" is a key change, here to 3 + 1
    EXPECT_EQ(tr.run->fp.kchkey(1), 4);

    // A dotted half is 32 + 16 = 48 units and fills a 3/4 bar. The second pair, 6 and 8, is kept
    // in fields of its own. The second block has no meter symbol, so its note also shows that the
    // new bar length carries over.
    Rig meter(langtest::header() + "m3/4/6/8 c2d /\nc2d /\n");
    ASSERT_EQ(langtest::firstpassblocks(meter), -1) << meter.out.str();
    EXPECT_EQ(meter.run->fp.lenbar, 48);
    EXPECT_EQ(meter.run->fp.mtrnumpr, 6);
    EXPECT_EQ(meter.run->fp.mtrdenpr, 8);
}

}  // namespace
