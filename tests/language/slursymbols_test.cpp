// The slur and tie marks: every first-pass message at its column, in the
// slur-font form and with postscript slurs, and the slur-list entries the
// note reader records.
#include "language/slursymbols.h"

#include <gtest/gtest.h>

#include "langtest.h"
#include "language/model.h"

namespace {

using langtest::Rig;

// The first pass over every block with the slur form given.
int firstpass(Rig& rig, bool fontslur) {
    qtv::Run& run = *rig.run;
    return rig.attempt([&] {
        qtv::readheader(run.io, run.src, run.hdr);
        qtv::startfirstpass(run);
        run.opt.fontslur = fontslur;
        for (;;) {
            qtv::resetfpblock(run);
            while (qtv::blockparse(run)) {
            }
            if (run.fp.endofsource) break;
            run.fp.ibarcnt += run.fp.nbarblock;
        }
    });
}

struct Case {
    bool fontslur;
    const char* music;  // one line after the header (line 5)
    int column;
    const char* message;
};

TEST(SlurSymbols, FirstPassMessages) {
    const Case cases[] = {
        {true, "c4 tt d e f /", 5, "Cannot use \"t\" as an option on a tie!"},
        {true, "c4 (% d e f ) /", 5, "Illegal character in slur symbol!"},
        {true, "c4 sx d e f /", 5, "Illegal character in slur symbol!"},
        {true, "c4 t1 d e f /", 5, "Slur ID not allowed on non-postscript tie!"},
        {true, "c4 (uA d e f /", 6, "Slur ID must be second character in slur symbol!"},
        {true, "c4 (p d e f /", 5, "Must use postscript slurs (\"Ap\") to use this option!"},
        {true, "c4 ss+1 d e f /", 5, "May not use linebreak slur options with font-based slurs!"},
        {true, "c4 t+2 d e f /", 5, "\"+|-\" for slur height only allowed in \"s\"-slurs!"},
        // The numbers are judged where they end.
        {true, "c4 s+31 d e f /", 8, "Magnitude of slur height adjustment cannot exceed 30!"},
        {true, "c4 s+1+6.4 d e f /", 11, "Slur horiz shift must be in range (-6.3,6.3)!"},
        {true, "c4 s+1-1+32 d e f /", 12, "Slur midheight must be in the range (-31,31)!"},
        {true, "c4 s+1-1+3:28 d e f /", 13, "Slur curve parameter must be in range (0,7)!"},
        {true, "c4 s+1-1+3:x2 d e f /", 12, "Slur curve parameter must be in range (0,7)!"},
        {true, "s c4 d e f /", 1, "Slur or tie mark before the first note of the voice!"},
        // Between the notes of an xtuplet the shift message has its own words.
        {true, "c4x3 s+1+6.4 d e f4 g a /", 13, "Slur horiz shift must be in the range (-6.3,6.3)!"},
        {false, "c4 t1H d e f /", 6, "Cannot reshape postscript ties this way!"},
        {false, "c4 th d e f /", 5, "Cannot reshape postscript ties this way!"},
        {false, "c4 tf d e f /", 5, "Cannot reshape postscript ties this way!"},
        {false, "c4 spx d e f /", 6, "Expected \"+\" or \"-\" here!"},
        {false, "c4 sp+x d e f /", 7, "Expected \"s\" or \"t\" here!"},
        {false, "c4 ssx d e f /", 6, "This character must be \"+\" or \"-\"!"},
        // The line-break height is judged at its last digit.
        {false, "c4 ss+31 d e f /", 8, "Magnitude of slur height adjustment cannot exceed 30!"},
        {false, "c4 ss+3-6.4 d e f /", 12, "Slur horiz shift must be in range (-6.3,6.3)!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.music);
        Rig rig(langtest::header() + k.music + "\n");
        EXPECT_EQ(firstpass(rig, k.fontslur), 1);
        auto con = rig.console();
        std::string head = langtest::errorline(con);
        EXPECT_EQ(head.substr(0, head.find(", bar")), " ERROR in line 5");
        EXPECT_EQ(head.substr(head.find(' ', head.find(", bar") + 6) + 1), k.message);
        EXPECT_EQ(langtest::markedcolumn(con), k.column);
    }
}

TEST(SlurSymbols, FirstPassAccepts) {
    const Case good[] = {
        {true, "( c4 d e ) f /", 0, ""},
        {true, "c4 sA d e sA f /", 0, ""},
        {true, "c4 t d t e f /", 0, ""},
        {true, "{ c4 } d e f /", 0, ""},
        {true, "(H c4 (AHH d )A e )f f /", 0, ""},
        {true, "c4 s+5-1.2+10:25 d s e f /", 0, ""},
        {true, "c4 s+30.4 d s e f /", 0, ""},
        {false, "c4 t1 d t1 e f /", 0, ""},
        // "Ap" in the source switches the checks to postscript slurs.
        {true, "Ap c4 t1 d t1 e f /", 0, ""},
        {false, "c4 tH d t e f /", 0, ""},
        // "HH" right after the letter is one option, taken like "H" there.
        {false, "c4 tHH d t e f /", 0, ""},
        {false, "c4 sp+sp-t d ss+3-1.5s-2 e s f /", 0, ""},
    };
    for (const Case& k : good) {
        SCOPED_TRACE(k.music);
        Rig rig(langtest::header() + k.music + "\n");
        EXPECT_EQ(firstpass(rig, k.fontslur), -1) << rig.out.str();
    }
}

// The entries of the last block read, as the note reader leaves them.
struct Entry {
    bool start;
    int ip;
    int id;
    int level;
};

std::vector<Entry> entries(const qtv::ScoreModel& sm) {
    std::vector<Entry> v;
    for (int i = 1; i <= sm.nslurent; ++i)
        v.push_back({qtv::bittest(sm.slurent(i), qtv::kSlurStartBit), qtv::readfield(sm.slurent(i), qtv::kSlurIpField),
                     qtv::readfield(sm.slurent(i), qtv::kSlurIdField), qtv::readfield(sm.slurpos(i), qtv::kSlurLevelField)});
    return v;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.start == b.start && a.ip == b.ip && a.id == b.id && a.level == b.level;
}

void PrintTo(const Entry& e, std::ostream* os) {
    *os << (e.start ? "start" : "end") << " ip " << e.ip << " id " << e.id << " level " << e.level;
}

// Reads the source in both passes; returns the score model after block n.
std::unique_ptr<Rig> readblocks(const std::string& music, bool ps = false, int n = 1) {
    auto rig = std::make_unique<Rig>(langtest::header() + music);
    EXPECT_EQ(firstpass(*rig, !ps), -1) << rig->out.str();
    rig->run->src.srcnext = 1;
    rig->run->src.srcpos = 0;
    rig->run->ws.psslurs = ps;
    auto keep = std::make_unique<qtv::ScoreModel>();
    EXPECT_EQ(langtest::secondpassblocks(*rig, [&](int b) { if (b == n) *keep = rig->run->sm; }), -1);
    rig->run->sm = *keep;
    return rig;
}

TEST(SlurSymbols, NoteReaderPairsMarks) {
    struct Row {
        const char* music;
        bool ps;
        std::vector<Entry> expected;
    };
    const Row rows[] = {
        {"( c4 d e ) f /\n", false, {{true, 1, 32, 29}, {false, 3, 32, 31}}},
        {"c4 sA d e sA f /\n", false, {{true, 1, 65, 29}, {false, 3, 65, 31}}},
        // The pairing, not the letter, decides: a second "(" ends the first.
        {"( c4 ( d e f /\n", false, {{true, 1, 32, 29}, {false, 2, 32, 30}}},
        {"c4 t d t t e t f /\n", false, {{true, 1, 1, 29}, {false, 2, 1, 30}, {true, 2, 1, 30}, {false, 3, 1, 31}}},
        {"c4 t1 d t1 e f /\n", true, {{true, 1, 49, 29}, {false, 2, 49, 30}}},
        // A mark on a rest records level 0.
        {"c4 s r4 s e f /\n", false, {{true, 1, 32, 29}, {false, 2, 32, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.music);
        auto rig = readblocks(r.music, r.ps);
        EXPECT_EQ(entries(rig->run->sm), r.expected);
    }
}

TEST(SlurSymbols, NoteReaderRecordsOptions) {
    auto rig = readblocks("c4 s+5-1.2+10:25 d su e f /\n");
    const qtv::ScoreModel& sm = rig->run->sm;
    ASSERT_EQ(sm.nslurent, 2);
    EXPECT_EQ(qtv::readfield(sm.slurpos(1), qtv::kSlurVertField), 37);
    EXPECT_EQ(qtv::readfield(sm.slurpos(1), qtv::kSlurHorizField), 64 - 12);
    EXPECT_TRUE(qtv::bittest(sm.slurshape(1), qtv::kShapeSetBit));
    EXPECT_TRUE(qtv::bittest(sm.slurshape(1), qtv::kShapeCurveBit));
    EXPECT_EQ(qtv::readfield(sm.slurshape(1), qtv::kShapeValueField), 42);
    EXPECT_EQ(qtv::readfield(sm.slurshape(1), qtv::kShapeDigit1Field), 2);
    EXPECT_EQ(qtv::readfield(sm.slurshape(1), qtv::kShapeDigit2Field), 5);
    // "su" on d ends the slur and forces it up (for the end, as written).
    EXPECT_TRUE(qtv::bittest(sm.slurent(2), qtv::kSlurForcedBit));
    EXPECT_TRUE(qtv::bittest(sm.slurent(2), qtv::kSlurUpBit));
    EXPECT_EQ(qtv::readfield(sm.slurpos(2), qtv::kSlurVertField), 32);
    EXPECT_EQ(qtv::readfield(sm.slurpos(2), qtv::kSlurHorizField), 64);
    // Ties and the note flags.
    auto ties = readblocks("{ c4 d } e t f t /\n");
    const qtv::ScoreModel& t = ties->run->sm;
    ASSERT_EQ(t.nslurent, 4);
    EXPECT_TRUE(qtv::bittest(t.slurpos(1), qtv::kSlurTieOptBit));
    EXPECT_TRUE(qtv::bittest(t.slurpos(2), qtv::kSlurTieOptBit));
    EXPECT_FALSE(qtv::bittest(t.slurpos(3), qtv::kSlurTieOptBit));  // a font "t" is a tie by its ID
    EXPECT_TRUE(qtv::bittest(t.flgbeam(1, 1), qtv::kSlurBit));
    EXPECT_FALSE(qtv::bittest(t.flgbeam(1, 1), qtv::kTieBit));
    EXPECT_TRUE(qtv::bittest(t.flgbeam(1, 3), qtv::kTieBit));
    EXPECT_TRUE(qtv::bittest(t.flgbeam(1, 4), qtv::kTieBit));
    // Postscript slurs: "H" and "HH" are shapes, and the "p" and "s" options.
    auto ps = readblocks("c4 sHH d sp-ts+3-1.5s-2 e f /\n", true);
    const qtv::ScoreModel& p = ps->run->sm;
    ASSERT_EQ(p.nslurent, 2);
    EXPECT_EQ(qtv::readfield(p.slurshape(1), qtv::kShapeValueField), 6 + 32);
    EXPECT_EQ(qtv::readfield(p.slurent(1), qtv::kSlurIdField), 32);
    EXPECT_TRUE(qtv::bittest(p.slurpos(2), qtv::kSlurAdjustBit + 3));
    EXPECT_EQ(qtv::readfield(p.slurtie(2), qtv::kSlurTieVert1Field), 35);
    EXPECT_EQ(qtv::readfield(p.slurtie(2), qtv::kSlurTieHoriz1Field), 64 - 15);
    EXPECT_EQ(qtv::readfield(p.slurtie(2), qtv::kSlurTieVert2Field), 30);
    EXPECT_EQ(qtv::readfield(p.slurtie(2), qtv::kSlurTieHoriz2Field), 0);
}

// A slur open at the end of a block stays for its end in the next one; its
// note index becomes 0, which no note has.
TEST(SlurSymbols, OpenSlurGoesOnIntoTheNextBlock) {
    auto rig = readblocks("( c4 d e f /\ng4 a ) b c /\n", false, 2);
    EXPECT_EQ(entries(rig->run->sm), (std::vector<Entry>{{true, 0, 32, 29}, {false, 2, 32, 34}}));
}

// A start written between a main note and its chord note belongs to the
// chord note: it moves back onto the main note with the chord note's level
// (g below c4 is level 26; the notes after it follow from g: d 23, e 24).
// A mark after a chord note takes that note's
// level and its "e"/"r" placement.
TEST(SlurSymbols, ChordNoteMarks) {
    auto rig = readblocks("c4 ( zg d e ) f /\n");
    const qtv::ScoreModel& sm = rig->run->sm;
    EXPECT_EQ(entries(sm), (std::vector<Entry>{{true, 1, 32, 26}, {false, 3, 32, 24}}));
    EXPECT_TRUE(qtv::bittest(sm.slurpos(1), qtv::kSlurChordBit));
    EXPECT_FALSE(qtv::bittest(sm.slurpos(2), qtv::kSlurChordBit));
    EXPECT_TRUE(qtv::bittest(sm.flgbeam(1, 1), qtv::kSlurBit));
    EXPECT_FALSE(qtv::bittest(sm.flgbeam(1, 2), qtv::kSlurBit));

    auto after = readblocks("c4 zer s d e s f /\n");
    const qtv::ScoreModel& a = after->run->sm;
    ASSERT_EQ(a.nslurent, 2);
    EXPECT_EQ(qtv::readfield(a.slurpos(1), qtv::kSlurLevelField), 31);
    EXPECT_TRUE(qtv::bittest(a.slurpos(1), qtv::kSlurChordBit));
    EXPECT_TRUE(qtv::bittest(a.slurpos(1), qtv::kSlurChordRightBit));
    EXPECT_FALSE(qtv::bittest(a.slurpos(1), qtv::kSlurChordLeftBit));
}

}  // namespace
