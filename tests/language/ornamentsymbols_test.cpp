// Ornaments, arpeggio marks, dynamics and figures as both passes read them:
// every first-pass message at the line and column it is reported at, and
// what the second pass records. Expected values follow from the notation:
// middle C is level 29, the header takes four lines (the music starts on
// line 5), a quarter lasts 16 units.
#include <gtest/gtest.h>

#include "langtest.h"
#include "language/dynamicsymbols.h"
#include "language/model.h"

namespace {

using langtest::Rig;
using qtv::bittest;
using qtv::readfield;
using qtv::ScoreModel;

struct Outcome {
    const char* music;
    int line;             // line of the report
    int column;           // column marked, 0 when the source is accepted
    const char* message;  // message of the report
};

void expectoutcome(const Outcome& k, const std::string& header = langtest::header()) {
    SCOPED_TRACE(k.music);
    langtest::expectfirstpass(header + k.music + "\n", k.line, k.column, k.message);
}

TEST(OrnamentSymbols, FirstPassMessages) {
    const Outcome cases[] = {
        // Ornaments.
        {"ot c4 d e f /", 5, 1, "\"o\" must be in same input block, after affected note!"},
        {"c4 oz d e f /", 5, 5, "Illegal ornament!"},
        {"c4 o:x d e f /", 5, 6, "Expected blank after \"o:\"!"},
        {"c4 o: d e f /", 5, 5, "Turned off repeated ornaments before they were on!"},
        {"c4 og d og e f /", 5, 10, "Sorry, only one \"segno\" per input block!"},
        {"c4 d e f //\nc4 og d e f /", 6, 5, "segno can only be in voice 1!"},
        {"c4 og-2x d e f /", 5, 8, "Illegal character in segno ornament symbol!"},
        {"c4 oT:x d e f /", 5, 7, "Expected blank after \":\"!"},
        {"c4 ofx d e f /", 5, 6, "Illegal character after \"f\" in fermata ornament symbol!"},
        {"c4 oex d e f /", 5, 6, "Illegal character after \"e\" in edit. accid. symbol!"},
        {"c4 otx d e f /", 5, 6, "Illegal character in ornament symbol!"},
        // A sign without its integer is marked one column past the
        // character after the sign.
        {"c4 ot+x d e f /", 5, 8, "There should be an integer here!"},
        {"c4 ot+3: d e f /", 5, 8, "Cannot shift AND repeat an ornament!"},
        {"c4 ot+3-x d e f /", 5, 9, "There should be a number here!"},
        {"c4 ot:x d e f /", 5, 7, "\":\" must be followed by blank in \"o: \"!"},
        {"c4 ot: d ot: e f /", 5, 12, "Turned on repeated ornaments but already on!"},
        {"c4x3 d oz e f4 g /", 5, 9, "Illegal ornament!"},
        {"c4x3 d og e f4 g /", 5, 9, "Fermata or segno not allowed in xtuplet!"},
        // The trill's continuation is read as the second pass reads it.
        {"c4 oTx d e f /", 5, 6, "Illegal character in ornament symbol!"},
        {"c4 oTt2+x d e f /", 5, 10, "There should be an integer here!"},
        // Shifts that would not fit their fields.
        {"c4 ot+32 d e f /", 5, 9, "Vertical shift of an ornament must be from -31 to 31!"},
        {"c4 ob-32 d e f /", 5, 9, "Vertical shift of a breath or caesura mark must be from -31 to 31!"},
        {"c4 oc+1-12.8 d e f /", 5, 13, "Horizontal shift of a breath or caesura mark must be from -12.7 to 12.7!"},
        // Arpeggio marks.
        {"c4 ?x d e f /", 5, 5, "Expecting \"-\"!"},
        {"c4 ?-x d e f /", 5, 6, "Expecting number!"},
        {"c4x3 d ?x e f4 g /", 5, 9, "Expecting \"-\""},
        {"c4x3 d ?-x e f4 g /", 5, 10, "Expecting number"},
        {"? c4 d e f /", 5, 1, "\"?\" must be in same input block, after affected note!"},
        // Dynamics.
        {"c4 D\"cresc d e f /", 5, 5, "Dynamic text must be terminated with double quote!"},
        {"c4 D\"cresc\"x d e f /", 5, 12, "Expected \"-\", \"+\", or blank here!"},
        {"c4 D d e f /", 5, 5, "Wrong length for dynamic mark!"},
        {"c4 Dmmmmm d e f /", 5, 10, "Wrong length for dynamic mark!"},
        {"c4 Dmfp d e f /", 5, 5, "Illegal dynamic mark!"},
        {"c4 D) d e f /", 5, 5, "Illegal dynamic mark!"},
        {"c4 Dp+x d e f /", 5, 7, "Expected integer here for vertical offset!"},
        {"c4 Dp+64 d e f /", 5, 9, "Vertical offset for dynamic mark must be (-63,63)!"},
        {"c4 Dp+5x d e f /", 5, 8, "Expected \"+\", \"-\", or blank here!"},
        {"c4 Dp+5-x d e f /", 5, 9, "Expected number here for horizontal offset!"},
        {"c4 Dp+5-25.6 d e f /", 5, 13, "Horizontal offset for dynamic mark must be (-25.5,25.5)!"},
        {"c4 Dp+5-1x d e f /", 5, 10, "There should be a blank here!"},
        {"Dp c4 d e f /", 5, 1, "\"D\" must be in same input block, after affected note!"},
        // Figures.
        {"6 c4 d e f /", 5, 1, "Cannot put figure before first note in block!"},
        {"c4 x12 d e f /", 5, 7, "Cannot have a blank here in floating figure! "},
        {"c4 x1 d e f /", 5, 6, "Cannot have a blank here in floating figure! "},
        {"c4 6y d e f /", 5, 5, "Illegal character in figure!"},
        {"c4 6+x d e f /", 5, 6, "Integer for vertical offset expected here!"},
        {"c4 6+2x d e f /", 5, 7, "Vertical offset must terminate figure!"},
        {"c4x3 d 6 e f4 g /", 5, 8, "Figure in xtup only allowed on 1st note!"},
        {"c4x3 x126 d e f4 g /", 5, 6, "No floating figures in xtuplets!"},
        {"c4x3 6x d e f4 g /", 5, 7, "Illegal character in figure in xtuplet!"},
        {"c4x3 6+0 d e f4 g /", 5, 8, "Integer for vertical offset expected here!"},
        // A floating figure needs a multiple and a duration digit, and a
        // figure's text has ten characters.
        {"c4 x#26 d e f /", 5, 5, "Illegal character in figure!"},
        {"c4 x156 d e f /", 5, 6, "Illegal character in figure!"},
        {"c4 12345678901 d e f /", 5, 14, "A figure can have at most 10 characters!"},
    };
    for (const auto& k : cases) expectoutcome(k);
}

TEST(OrnamentSymbols, FirstPassAccepts) {
    const Outcome good[] = {
        {"c4 o( d o) e o. f o_ /", 0, 0, ""},
        {"c4 os ot om ox o+ ou op ou o> o^ d e f /", 0, 0, ""},
        {"c4 of d ofd e of+2 f ofd-1+.5 /", 0, 0, ""},
        {"c4 oes d oef? e oen f oe? /", 0, 0, ""},
        {"c4 oT d oTt e oT2.5 f oTt0+2-1 /", 0, 0, ""},
        {"c4 oT: d e o: f /", 0, 0, ""},
        {"c4 of: d e o: f /", 0, 0, ""},
        {"c4 og-12 d e f /", 0, 0, ""},
        {"c4 ob d oc+2-1.5 e f /", 0, 0, ""},
        {"c4 ? zg ? d ?-1.5 e f /", 0, 0, ""},
        {"c4 zg ot d e f /", 0, 0, ""},
        {"c4 Dpppp d Dmf+3 e D\"poco a poco\"-2+1.5 f D< D> /", 0, 0, ""},
        {"c4 6 d #6 e x12n_ f 7-+3 /", 0, 0, ""},
        {"c4x3 6 ot d o. D< e D> ?-1 f4 g a /", 0, 0, ""},
    };
    for (const auto& k : good) expectoutcome(k);
    // In the pickup bar a figure may stand before the first note.
    expectoutcome({"6 c4 /", 0, 0, ""}, langtest::header(1, "4 4 4 4", "1"));
}

// The repeated-ornament warning at the voice's end, shown with the bar the
// voice has reached; the run goes on.
TEST(OrnamentSymbols, BlockEndsWithRepeatOn) {
    Rig rig(langtest::header() + "c4 ot: d e f /\n");
    EXPECT_EQ(langtest::firstpassblocks(rig), -1);
    EXPECT_EQ(langtest::errorline(rig.console()),
              langtest::errorhead(5, 2, "WARNING: Block ended with repeated ornament still on!"));
}

// Both passes over the source; the score model as block n leaves it.
std::unique_ptr<Rig> readblocks(const std::string& music, bool ps = false, int n = 1,
                                const std::string& header = langtest::header()) {
    auto rig = std::make_unique<Rig>(header + music);
    EXPECT_EQ(langtest::firstpassblocks(*rig), -1) << rig->out.str();
    rig->run->src.srcnext = 1;
    rig->run->src.srcpos = 0;
    rig->run->ws.psslurs = ps;
    auto keep = std::make_unique<ScoreModel>();
    EXPECT_EQ(langtest::secondpassblocks(*rig, [&](int b) { if (b == n) *keep = rig->run->sm; }), -1)
        << rig->out.str();
    rig->run->sm = *keep;
    return rig;
}

constexpr std::uint32_t bit(int b) { return std::uint32_t{1} << b; }

TEST(OrnamentSymbols, NoteReaderSetsTheBits) {
    struct Row {
        const char* music;
        std::uint32_t note1;  // the letters of note 1's flgorn (bits 0-21)
        std::uint32_t chord;  // the ornament word of the last chord note
    };
    const Row rows[] = {
        {"c4 o( d e f /\n", bit(0), 0},
        {"c4 os ot om ox o+ d e f /\n", bit(1) | bit(2) | bit(3) | bit(5) | bit(6), 0},
        {"c4 oT d e f /\n", bit(7), 0},
        {"c4 oTt d e f /\n", bit(15), 0},
        {"c4 ou op of o. o_ o) d e f /\n", bit(8) | bit(9) | bit(10) | bit(11) | bit(12) | bit(13), 0},
        {"c4 ofd d e f /\n", bit(14), 0},
        {"c4 o> o^ d e f /\n", bit(19) | bit(20), 0},
        {"c4 oes d e f /\n", bit(16), 0},
        {"c4 oef? d e f /\n", bit(17) | bit(21), 0},
        {"c4 oen d e f /\n", bit(18), 0},
        {"c4 oe? d e f /\n", bit(21), 0},
        // An upper and a lower fermata both stay.
        {"c4 of ofd d e f /\n", bit(10) | bit(14), 0},
        // "ot" after a chord note decorates it; before it the main note.
        {"c4 zg ot d e f /\n", 0, bit(2)},
        {"c4 ot zg d e f /\n", bit(2), 0},
        // The segno stays on the main note.
        {"c4 zg og d e f /\n", bit(4), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.music);
        auto rig = readblocks(r.music);
        const ScoreModel& sm = rig->run->sm;
        EXPECT_EQ(sm.flgorn(1, 1) & qtv::fieldmask(qtv::kOrnLettersField), r.note1);
        EXPECT_TRUE(bittest(sm.flgorn(1, 1), qtv::kOrnamentedBit));
        EXPECT_EQ(sm.nchd > 0 ? sm.crdorn(sm.nchd) : 0u, r.chord);
    }
}

TEST(OrnamentSymbols, NoteReaderRecordsShiftsTrillsAndBreaths) {
    auto rig = readblocks("c4 ot+3 d zg of-2+1.5 e oT2.5 f oTt+1 ob oc-1.5+2.3 /\n");
    const ScoreModel& sm = rig->run->sm;
    ASSERT_EQ(sm.nornsh, 3);
    struct Shift {
        int ip, level, code, vshift;
        bool hshift;
        double h;
    };
    // c at 29; the fermata on the chord note g (level 33) of d; the
    // second trill form on f (32); the horizontal shift is kept rounded.
    const Shift want[] = {{1, 29, 2, 35, false, 0.0}, {2, 33, 10, 30, true, 2.0}, {4, 32, 15, 33, false, 0.0}};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const std::uint32_t e = sm.ornshw(k);
        const Shift& w = want[k - 1];
        EXPECT_EQ(readfield(e, qtv::kOrnShIpField), w.ip);
        EXPECT_EQ(readfield(e, qtv::kOrnShVoiceField), 1);
        EXPECT_EQ(readfield(e, qtv::kOrnShLevelField), w.level);
        EXPECT_EQ(readfield(e, qtv::kOrnShCodeField), w.code);
        EXPECT_EQ(readfield(e, qtv::kOrnShVShiftField), w.vshift);
        EXPECT_EQ(bittest(e, qtv::kOrnShHShiftBit), w.hshift);
        EXPECT_EQ(sm.ornshx(k), w.h);
    }
    EXPECT_TRUE(bittest(sm.flgorn(1, 1), qtv::kOrnShiftedBit));
    EXPECT_TRUE(bittest(sm.crdorn(1), qtv::kOrnShiftedBit));
    EXPECT_EQ(sm.crdorn(1) & qtv::fieldmask(qtv::kOrnLettersField), bit(10));
    ASSERT_EQ(sm.ntrl, 2);
    EXPECT_EQ(sm.trillip(1), 3);
    EXPECT_EQ(sm.trilllen(1), 2.5);
    EXPECT_EQ(sm.trillip(2), 4);
    EXPECT_EQ(sm.trilllen(2), 1.0);
    ASSERT_EQ(sm.nbrcs, 2);
    // Voice 1, note 4; the breath bit; shifts round(n + 32) and round(10m) + 128.
    EXPECT_EQ(sm.brcsw(1), 1u + 16u * 4u + bit(27));
    EXPECT_EQ(sm.brcsw(2), 1u + 16u * 4u + (31u << 13) + (151u << 19));
    EXPECT_TRUE(bittest(sm.flgorn(1, 4), qtv::kBcMarkBit));
}

TEST(OrnamentSymbols, RepeatedOrnaments) {
    // A mordent on c, d and e; "o:" on e turns it off, f has none.
    auto rig = readblocks("c4 om: d e o: f /\n");
    const ScoreModel& sm = rig->run->sm;
    for (int ip = 1; ip <= 3; ++ip) EXPECT_TRUE(bittest(sm.flgorn(1, ip), qtv::kOrnMordentBit)) << ip;
    EXPECT_FALSE(bittest(sm.flgorn(1, 4), qtv::kOrnMordentBit));
    EXPECT_FALSE(sm.ornrepeat);
    // A repeated trill gets a trill entry with the same length on every note.
    auto trills = readblocks("c4 oT3: d e o: f /\n");
    const ScoreModel& t = trills->run->sm;
    ASSERT_EQ(t.ntrl, 3);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(t.trillip(j), j);
        EXPECT_EQ(t.trilllen(j), 3.0);
    }
    // "o:" gives the repeated word but its editorial accidentals: here to
    // the chord note g, which had no ornament of its own.
    auto masked = readblocks("c4 oes ot: zg o: d e f /\n");
    EXPECT_EQ(masked->run->sm.crdorn(1) & qtv::fieldmask(qtv::kOrnLettersField), bit(2));
    // A fermata turned on for repetition.
    auto fermata = readblocks("c4 of: d e o: f /\n");
    EXPECT_TRUE(bittest(fermata->run->sm.flgorn(1, 3), qtv::kOrnFermataBit));
}

TEST(OrnamentSymbols, ArpeggioMarks) {
    auto rig = readblocks("c4 ? zg ? d ?-1.5 e f /\n");
    const ScoreModel& sm = rig->run->sm;
    EXPECT_TRUE(bittest(sm.flgorn(1, 1), qtv::kArpeggioBit));
    EXPECT_TRUE(bittest(sm.crdnote(1), qtv::kCrdArpBit));
    EXPECT_TRUE(bittest(sm.flgorn(1, 2), qtv::kArpeggioBit));
    ASSERT_EQ(sm.narpsh, 1);
    EXPECT_EQ(sm.arpshv(1), 1);
    EXPECT_EQ(sm.arpship(1), 2);
    EXPECT_EQ(sm.arpshift(1), 1.5);
}

TEST(DynamicSymbols, MarkTable) {
    struct Row {
        const char* mark;
        int index;
    };
    for (const Row& r : {Row{"pppp", 1}, Row{"ppp", 2}, Row{"pp", 3}, Row{"p", 4}, Row{"mp", 5}, Row{"mf", 6},
                         Row{"f", 7}, Row{"fp", 8}, Row{"sfz", 9}, Row{"ff", 10}, Row{"fff", 11}, Row{"ffff", 12},
                         Row{"<", 14}, Row{">", 15}, Row{"mfp", 0}, Row{"", 0}, Row{")", 0}, Row{"pf", 0}})
        EXPECT_EQ(qtv::dynmarkindex(r.mark), r.index) << r.mark;
}

TEST(DynamicSymbols, NoteReaderRecordsMarksAndOffsets) {
    auto rig = readblocks("c4 Dmf d Dp+5-1.5 e D\"poco a poco\"-2 f /\n");
    const ScoreModel& sm = rig->run->sm;
    ASSERT_EQ(sm.ndynm, 3);
    EXPECT_EQ(sm.dynw(1), 1u + (1u << 4) + (6u << 12));
    EXPECT_EQ(sm.dynw2(1), 0u);
    EXPECT_EQ(readfield(sm.dynw(2), qtv::kDynMarkField), 4);
    EXPECT_TRUE(bittest(sm.dynw(2), qtv::kDynVOffsetBit));
    EXPECT_EQ(readfield(sm.dynw(2), qtv::kDynVOffsetField), 69);
    EXPECT_TRUE(bittest(sm.dynw2(2), qtv::kDyn2HOffsetBit));
    EXPECT_EQ(readfield(sm.dynw2(2), qtv::kDyn2HOffsetField), 241);
    EXPECT_EQ(readfield(sm.dynw(3), qtv::kDynMarkField), 0);
    EXPECT_EQ(readfield(sm.dynw(3), qtv::kDynVOffsetField), 62);
    ASSERT_EQ(sm.ndyntxt, 1);
    EXPECT_EQ(sm.dyntxtw(1), 1u + (3u << 4));
    EXPECT_EQ(sm.dyntxt(1).trimmed(), "poco a poco");
    for (int ip = 1; ip <= 3; ++ip) {
        EXPECT_TRUE(bittest(sm.flgrest(1, ip), qtv::kDynBit));
        EXPECT_TRUE(bittest(sm.flgorn(1, ip), qtv::kOrnamentedBit));
    }
    EXPECT_FALSE(bittest(sm.flgrest(1, 4), qtv::kDynBit));
}

TEST(DynamicSymbols, HairpinCodes) {
    struct Row {
        const char* music;
        bool ps;
        int first, second;
    };
    const Row rows[] = {
        {"c4 D< d D< e f /\n", false, 13, 14},
        {"c4 D< d D< e f /\n", true, 13, 15},
        {"c4 D> d D> e f /\n", false, 13, 15},
        {"c4 D> d D> e f /\n", true, 14, 15},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.music);
        auto rig = readblocks(r.music, r.ps);
        const ScoreModel& sm = rig->run->sm;
        ASSERT_EQ(sm.ndynm, 2);
        EXPECT_EQ(readfield(sm.dynw(1), qtv::kDynMarkField), r.first);
        EXPECT_EQ(readfield(sm.dynw(2), qtv::kDynMarkField), r.second);
        EXPECT_EQ(sm.hpcresc | sm.hpdecresc, 0u);
    }
    // One crescendo open in each voice of the staff; the second voice's
    // ends, the first voice's stays open into the next block.
    auto two = readblocks("c4 D< d e f //\nc4 D< d D< e f /\n");
    EXPECT_EQ(two->run->sm.hpcresc, 1u << 1);
    EXPECT_EQ(readfield(two->run->sm.dynw(3), qtv::kDynMarkField), 14);
}

TEST(DynamicSymbols, HairpinOfTheOtherKindWhileOneIsOpen) {
    Rig rig(langtest::header() + "c4 D< d D> e f /\n");
    ASSERT_EQ(langtest::firstpassblocks(rig), -1);
    rig.run->src.srcnext = 1;
    rig.run->src.srcpos = 0;
    EXPECT_EQ(langtest::secondpassblocks(rig), 1);
    auto con = rig.console();
    ASSERT_GE(con.size(), 2u);
    EXPECT_EQ(con[con.size() - 2], "");
    EXPECT_EQ(con.back(), " Started one kind of hairpin while other is on");
    EXPECT_NE(rig.log().find("\nStarted one kind of hairpin while other is on\n"), std::string::npos);
}

TEST(FigureSymbols, NoteReaderRecordsTimesAndTexts) {
    // Figures on c (time 0), on d (16), floating one half note after e
    // starts (32 + 32), with an offset on f (48); voice 2 reads none.
    auto rig = readblocks("c4 6 d #6 e x12n_ f 7-+3 //\nc4 5 d e f /\n");
    const ScoreModel& sm = rig->run->sm;
    ASSERT_EQ(sm.nfigr, 4);
    const double times[] = {0, 16, 64, 48};
    const char* texts[] = {"6", "#6", "n_", "7-"};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sm.figtime(k), times[k - 1]);
        EXPECT_EQ(sm.figtext(k).trimmed(), texts[k - 1]);
    }
    EXPECT_EQ(sm.figoff(3), 32.0);
    EXPECT_EQ(sm.figvoff(4), 3.0);
    EXPECT_TRUE(sm.figflag(1));
    EXPECT_TRUE(sm.figflag(2));
    EXPECT_FALSE(sm.figflag(3));  // the floating figure marks no note
    EXPECT_TRUE(sm.figflag(4));
    // A figure in the first voice makes the layout keep room for figures.
    EXPECT_TRUE(rig->run->fp.hasfigures);
    auto none = readblocks("c4 d e f //\nc4 5 d e f /\n");
    EXPECT_FALSE(none->run->fp.hasfigures);
    // After "F" figures are still read, but keep no room.
    auto off = readblocks("F c4 6 d e f /\n");
    EXPECT_EQ(off->run->sm.nfigr, 1);
    EXPECT_FALSE(off->run->fp.hasfigures);
}

}  // namespace
