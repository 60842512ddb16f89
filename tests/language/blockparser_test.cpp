// The first pass's block parser: every message of the note and rest symbol
// and of the block frame and bar-level symbols, with the line and column it
// is reported at; the warnings that let the run go on; and the first-pass
// tables the layout reads.
#include "language/blockparser.h"

#include <gtest/gtest.h>

#include "langtest.h"

namespace {

using langtest::Rig;

struct Case {
    const char* music;     // source after the header
    int line;              // line of the report (the header takes four)
    int column;            // column marked
    const char* message;   // message of the report
};

void expectreport(const std::string& hdr, const Case& k) {
    SCOPED_TRACE(k.music);
    Rig rig(hdr + k.music);
    EXPECT_EQ(langtest::firstpassblocks(rig), 1);
    auto con = rig.console();
    std::string head = langtest::errorline(con);
    EXPECT_EQ(head.substr(0, head.find(", bar")), " ERROR in line " + std::to_string(k.line));
    EXPECT_EQ(head.substr(head.find(' ', head.find(", bar") + 6) + 1), k.message);
    EXPECT_EQ(langtest::markedcolumn(con), k.column);
}

TEST(BlockParser, NoteAndRestMessages) {
    const Case cases[] = {
        {"r44 /", 5, 3, "Only one digit allowed after rest symbol \"r\"!"},
        {"c444 /", 5, 4, ">2 digits in note symbol!"},
        {"c4d+1+x /", 5, 7, "Expected number after 2nd +/- (shift dot)!"},
        {"c4<1 /", 5, 2, "Expected \"f\", \"s\", \"n\" or \"A\" before \"<\" or \">\"!"},
        {"cs<x /", 5, 4, "Expected number after </> (accidental shift)!"},
        {"cs>1.5 /", 5, 7, "Horizontal accidental shift must be >-5.35 and <1.0!"},
        {"cs<5.4 /", 5, 7, "Horizontal accidental shift must be >-5.35 and <1.0!"},
        {"cs+31-1 /", 5, 6, "Vertical accidental shift must be less than 31!"},
        // Without a horizontal shift too: 40 would not fit the 6-bit field
        // (40 + 32 = 72); the limit is on the size, downwards as well.
        {"cs+40 /", 5, 6, "Vertical accidental shift must be less than 31!"},
        {"cs-31 /", 5, 6, "Vertical accidental shift must be less than 31!"},
        {"cs+2-x /", 5, 6, "Expected 2nd number of accidental shift)!"},
        {"cs+2+1.5 /", 5, 9, "Horiz. accidental shift must be >-5.35 and <1.0!"},
        {"cSx /", 5, 3, "There must be a number or colon here!"},
        {"cS: /", 5, 3, "Turned off sticky stemshrinks without turning on!"},
        {"cS5 /", 5, 4, "Stemlength shortening must be from .5 to 4!"},
        {"cS.4 /", 5, 5, "Stemlength shortening must be from .5 to 4!"},
        {"cS1: dS2: /", 5, 9, "Turned on sticky stemshrinks when already on!"},
        {"cp /", 5, 2, "The option \"p\" only works with \"r\" (rest)!"},
        {"cb /", 5, 2, "You entered \"b\"; I expected \"rb\"!"},
        {"cL /", 5, 2, "\"o\",\"L\" options only legal for rest, not note!"},
        {"co /", 5, 2, "\"o\",\"L\" options only legal for rest, not note!"},
        {"cAx /", 5, 3, "\"o\",+\",\"-\",\"<\",\">\" are the only legal options here!"},
        {"c4.x /", 5, 4, "Expected note name or \"r\" here!"},
        {"c4 . /", 5, 6, "Expected note name or \"r\" here!"},
        {"c2 d4 e2 /", 5, 8, "This note spans a bar line!"},
        {"c4 rm2 /", 5, 4, "Multibar rest must start at beginning of bar!"},
        {"rmx /", 5, 3, "Expected an integer after \"rm\"!"},
        {"rm2x /", 5, 4, "Illegal character after \"rm\"!"},
        {"rm2 //\nrm2 /", 6, 2, "Multibar rest only OK at one time per block!"},
        {". c4 /", 5, 1, "A dotted or half pair needs a note before the \".\" or \",\"!"},
        {"[ c8 d4 ] e f g8 /", 5, 8, "Unbeamable thing in forced beam!"},
        {"c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 /", 5, 48, "Cannot have more than 15 bars in an input block!"},
    };
    for (const auto& k : cases) expectreport(langtest::header(), k);
    expectreport(langtest::header(2), {"rm2 /\nrm3 /", 6, 4, "Must enter same multi-bar rest in every voice!"});
    expectreport(langtest::header(2), {"c0 /\nrm3 /", 6, 4, "Must enter same multi-bar rest in every voice!"});
    // A note or xtuplet ending on a later bar line, not in its own bar: a
    // whole note's time in 2/4 is two bars, and a breve's in 4/4. Counted as
    // one bar, such a note made the voices' bars disagree in the second pass.
    expectreport(langtest::header(1, "2 4 2 4"), {"c0x3 d e /", 5, 8, "This note spans a bar line!"});
    expectreport(langtest::header(1, "2 4 2 4"), {"c4 d c0 /", 5, 7, "This note spans a bar line!"});
    expectreport(langtest::header(), {"c9 //\nc0 c0 /", 5, 2, "This note spans a bar line!"});
    // A pickup of one beat: a half note does not end the pickup bar at 16.
    expectreport(langtest::header(1, "4 4 4 4", "1"), {"c2 /", 5, 3, "Pickup bar length disagrees with mtrnum0!"});
}

TEST(BlockParser, TooManyNotesInAVoice) {
    std::string music = "c6";
    for (int i = 2; i <= 201; ++i) music += (i % 40 == 1) ? "\nc" : " c";
    // Note 201 is the first of line 10 of the source.
    expectreport(langtest::header(), {(music + " /").c_str(), 10, 1, ">200 notes in line of music. Use smaller blocks!"});
}

TEST(BlockParser, IllegalCharacterGivesItsCode) {
    Rig rig(langtest::header() + "cq /");
    EXPECT_EQ(langtest::firstpassblocks(rig), 1);
    auto con = rig.console();
    EXPECT_EQ(langtest::errorline(con), langtest::errorhead(5, 1, "Illegal character!"));
    EXPECT_EQ(con.back(), " ASCII code: 113");
    Rig bad(langtest::header() + "c5 /");
    EXPECT_EQ(langtest::firstpassblocks(bad), 1);
    con = bad.console();
    EXPECT_EQ(langtest::errorline(con), langtest::errorhead(5, 1, "You entered an invalid note-length value: 5"));
    EXPECT_EQ(langtest::markedcolumn(con), 2);
}

TEST(BlockParser, OctaveShiftWithOctaveDigitOnlyWarns) {
    for (const char* music : {"c0+5 /", "c05+ /"}) {
        SCOPED_TRACE(music);
        Rig rig(langtest::header() + music);
        EXPECT_EQ(langtest::firstpassblocks(rig), -1);
        auto con = rig.console();
        ASSERT_GE(con.size(), 8u);
        EXPECT_EQ(con[0], "");
        EXPECT_EQ(con[1], " *********WARNING*********");
        EXPECT_EQ(langtest::errorline(con), langtest::errorhead(5, 1, "Before version 1.2, +/- was ignored if octave was!"));
        EXPECT_EQ(langtest::markedcolumn(con), 4);
        EXPECT_EQ(con.back(), " explicitly specified.  May need to edit old editions");
    }
}

TEST(BlockParser, AcceptedNotes) {
    // Options that pass the checks, each in a bar of its own.
    for (const char* music : {"c0 /", "c4.d e4,f g8 /", "c4 .d e4 , f g8 /", "cs+2-1 d e f /",
                              "cs<1.5 dA+1 eAo ff /", "cS1.5: d eS: f /", "r0p /", "r0b /", "r4o rL r+2 r-3 /",
                              "c4d+1-2 d8 e2 /", "c4dd d6 d d d c2 /", "cni4ul dacr e2e /", "c6 d e f c3 d c8 c4 c2 /"}) {
        Rig rig(langtest::header() + music);
        EXPECT_EQ(langtest::firstpassblocks(rig), -1) << music << "\n" << rig.out.str();
    }
}

TEST(BlockParser, TablesForTheLayout) {
    Rig rig(langtest::header(2) + "c4 d e f g2 a /\nr0 rp /\n");
    ASSERT_EQ(langtest::firstpassblock(rig), -1) << rig.out.str();
    const qtv::FirstPassTables& fp = rig.run->fp;
    EXPECT_EQ(fp.nbarblock, 2);
    EXPECT_EQ(fp.nnl(1), 6);
    EXPECT_EQ(fp.nib(1, 1), 4);
    EXPECT_EQ(fp.nib(1, 2), 6);
    EXPECT_EQ(fp.nodur(1, 5), 32);
    EXPECT_EQ(fp.nib(2, 1), 1);
    EXPECT_EQ(fp.nib(2, 2), 2);
    EXPECT_TRUE(fp.isrest(2, 2));
    EXPECT_EQ(fp.nodur(2, 2), 64);
    EXPECT_TRUE(fp.wholebar(2, 2));
}

TEST(BlockParser, BareRestAfterWholeBarRest) {
    // In 3/4 a bare "r" after "rp" is again a whole bar; after "r4" a quarter.
    Rig rig(langtest::header(1, "3 4 3 4") + "rp r r4 r r /\n");
    ASSERT_EQ(langtest::firstpassblock(rig), -1) << rig.out.str();
    const qtv::FirstPassTables& fp = rig.run->fp;
    const int durs[] = {48, 48, 16, 16, 16};
    for (int ip = 1; ip <= 5; ++ip) EXPECT_EQ(fp.nodur(1, ip), durs[ip - 1]) << ip;
    EXPECT_EQ(fp.nbarblock, 3);
}

TEST(BlockParser, MultibarRestRecord) {
    Rig rig(langtest::header(2) + "c4 c c c /\nc0 /\nc0 rm4 /\nc0 rm4 /\n");
    ASSERT_EQ(langtest::firstpassblock(rig, 2), -1) << rig.out.str();
    const qtv::FirstPassTables& fp = rig.run->fp;
    EXPECT_EQ(fp.nbarblock, 2);
    EXPECT_EQ(fp.mbrbar, 2);
    EXPECT_EQ(fp.mbrnbars, 4);
    EXPECT_EQ(fp.mbrest, 0);  // the last staff cleared the record
    EXPECT_EQ(fp.nodur(1, 2), 64);
    // A record left set by staff 1 is what the driver refuses.
    Rig missing(langtest::header(2) + "rm4 /\nc0 /\n");
    ASSERT_EQ(langtest::firstpassblock(missing), -1) << missing.out.str();
    EXPECT_EQ(missing.run->fp.mbrest, 4);
}

TEST(BlockParser, PickupBar) {
    // One beat of pickup: the first bar lasts 16 units in every voice.
    Rig rig(langtest::header(2, "4 4 4 4", "1") + "c4 | c0 /\nr4 r0 /\nc0 /\nc0 /\n");
    ASSERT_EQ(langtest::firstpassblocks(rig), -1) << rig.out.str();
    Rig early(langtest::header(1, "4 4 4 4", "1") + "c4 c2 d e4 | c0 /\n");
    EXPECT_EQ(langtest::firstpassblocks(early), 1);
    // The pickup is bar 0: the marker after 96 units stands in bar 2.
    EXPECT_EQ(langtest::errorline(early.console()), langtest::errorhead(5, 2, "Bar line marker out of place!"));
    EXPECT_EQ(langtest::markedcolumn(early.console()), 12);
}

}  // namespace
