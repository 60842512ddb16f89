// Postscript slurs and ties open at a system break: the piece that ends
// each at the end of the system and the piece that starts it again on the
// next, with the adjustments of the two "s" options. Every expected line is
// built from the rules: slot k is TeX number 11 - k; the end piece is
// "\roffset{x}{" with x = h / 10 - .4, the start piece "\is" with y = h / 10
// - .7 for a slur and - 1.2 for a tie; the pitch code is that of the stored
// start level plus the part's vertical adjustment, counted from the octave a
// staff starts with (treble middle line 35: 27 to 33 are a to g without
// marks, 34 and up take one "'"; bass middle line 23: 16 to 22 are A to G).
#include "writer/pslinebreak.h"

#include <gtest/gtest.h>

#include "include/flagword.h"
#include "language/model.h"
#include "writertest.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kNone = 99;  // no "s" adjustment given

struct Open {
    int slot = 11;
    int staff = 1;
    int voice = 0;  // 1 for the staff's second voice
    int id = 32;
    bool bracebit = false;  // written with braces or as "t" with an ID
    bool up = false;
    int level = 32;
    int mid = 35;
    int shape = kNone;  // shape value, without its bias of 32
    int v1 = kNone, h1 = kNone, v2 = kNone, h2 = kNone;
};

// Appends the start mark of an open slur, as the postscript slur writer
// leaves it, and takes its slot.
void addopen(qtv::Run& run, const Open& o) {
    qtv::ScoreModel& sm = run.sm;
    qtv::Io& io = run.io;
    const long i = sm.slurent.append();
    sm.slurpos.append();
    sm.slurshape.append();
    sm.slurtie.append();
    sm.nslurent = static_cast<int>(i);
    std::uint32_t& ent = sm.slurent(i);
    qtv::setbits(io, ent, qtv::kSlurIpField, 4);
    qtv::bitset(ent, qtv::kSlurStartBit);
    qtv::setbits(io, ent, qtv::kSlurVoiceField, o.voice);
    qtv::setbits(io, ent, qtv::kSlurStaffField, o.staff);
    qtv::setbits(io, ent, qtv::kSlurIdField, o.id);
    if (o.up) qtv::bitset(ent, qtv::kSlurUpBit);
    qtv::setbits(io, ent, qtv::kSlurSlotField, o.slot);
    if (o.bracebit) qtv::bitset(sm.slurpos(i), qtv::kSlurTieOptBit);
    qtv::setbits(io, sm.slurpos(i), qtv::kSlurLevelField, o.level);
    std::uint32_t& shape = sm.slurshape(i);
    if (o.shape != kNone) {
        qtv::bitset(shape, qtv::kShapeSetBit);
        qtv::setbits(io, shape, qtv::kShapeValueField, o.shape + 32);
    }
    qtv::setbits(io, shape, qtv::kShapeStartLevField, o.level);
    qtv::setbits(io, shape, qtv::kShapeMidField, o.mid);
    std::uint32_t& tie = sm.slurtie(i);
    if (o.v1 != kNone) qtv::setbits(io, tie, qtv::kSlurTieVert1Field, o.v1 + 32);
    if (o.h1 != kNone) qtv::setbits(io, tie, qtv::kSlurTieHoriz1Field, o.h1 + 64);
    if (o.v2 != kNone) qtv::setbits(io, tie, qtv::kSlurTieVert2Field, o.v2 + 32);
    if (o.h2 != kNone) qtv::setbits(io, tie, qtv::kSlurTieHoriz2Field, o.h2 + 64);
    run.ws.slurbits |= std::uint32_t{1} << o.slot;
}

std::unique_ptr<qtv::Run> threestaves() {
    auto run = qtvtest::writerrun({{2, 1}, "ttb"});
    run->ws.staffsep(1) = '|';
    run->ws.staffsep(2) = '&';
    run->ws.staffsep(3) = '&';
    return run;
}

// Both calls of one system break: the end piece, then the start piece.
Lines bothpieces(qtv::Run& run) {
    bool phase = false;
    qtv::pslinebreak(run, phase);
    EXPECT_TRUE(phase);
    qtv::pslinebreak(run, phase);
    EXPECT_FALSE(phase);
    return run.tex.body;
}

const std::string kEnd = "\\en%";
const std::string kOff = "\\off{-\\afterruleskip}";
const std::string kOn = "\\off{\\afterruleskip}\\en%";

TEST(PsLineBreak, OneOpenSlurOrTie) {
    struct Row {
        const char* name;
        Open open;
        std::string end, start;
    };
    const Row rows[] = {
        {"a slur, down, on TeX number 0, no adjustments", Open{},
         "\\znotes\\roffset{-.4}{\\tslur0{f}}" + kEnd, "\\znotes" + kOff + "\\isd0{f}{-.7}" + kOn},
        {"a tie by its ID 1, up, on slot 0: TeX number 11", Open{.slot = 0, .id = 1, .up = true, .level = 36},
         "\\znotes\\roffset{-.4}{\\ttie{11}}" + kEnd,
         "\\znotes" + kOff + "\\tieforisu\\isu{11}{{'c}}{-1.2}" + kOn},
        {"a tie by its brace bit, with an ID letter, on TeX number 10",
         Open{.slot = 1, .id = 'A', .bracebit = true, .level = 30},
         "\\znotes\\roffset{-.4}{\\ttie{10}}" + kEnd,
         "\\znotes" + kOff + "\\tieforisd\\isd{10}{d}{-1.2}" + kOn},
        {"the second voice of staff 3: the separators below it, then \\nextvoice",
         Open{.slot = 10, .staff = 3, .voice = 1, .up = true, .level = 37},
         "\\znotes|&\\nextvoice\\roffset{-.4}{\\tslur1{{'d}}}" + kEnd,
         "\\znotes|&\\nextvoice" + kOff + "\\isu1{{'d}}{-.7}" + kOn},
        {"vertical adjustments change only their part's pitch; +.4 makes x = .0",
         Open{.v1 = 2, .h1 = 4, .v2 = -3, .h2 = -5}, "\\znotes\\roffset{.0}{\\tslur0{{'a}}}" + kEnd,
         "\\znotes" + kOff + "\\isd0{c}{-1.2}" + kOn},
        {"horizontal shifts of 1.4 and 1.9, a vertical +0", Open{.v1 = 0, .h1 = 14, .h2 = 19},
         "\\znotes\\roffset{1.0}{\\tslur0{f}}" + kEnd, "\\znotes" + kOff + "\\isd0{f}{1.2}" + kOn},
        {"a tie shifted +.3 before and +1.2 after the break", Open{.id = 1, .h1 = 3, .h2 = 12},
         "\\znotes\\roffset{-.1}{\\ttie0}" + kEnd, "\\znotes" + kOff + "\\tieforisd\\isd0{f}{.0}" + kOn},
        {"a bass staff counts its octaves from -2", Open{.level = 16, .mid = 23},
         "\\znotes\\roffset{-.4}{\\tslur0{D}}" + kEnd, "\\znotes" + kOff + "\\isd0{D}{-.7}" + kOn},
        {"a shape is written once, by the end piece", Open{.shape = 4},
         "\\znotes\\roffset{-.4}{\\psforts4\\tslur0{f}}" + kEnd, "\\znotes" + kOff + "\\isd0{f}{-.7}" + kOn},
        {"a tie's shape", Open{.id = 1, .shape = 2}, "\\znotes\\roffset{-.4}{\\psforts2\\ttie0}" + kEnd,
         "\\znotes" + kOff + "\\tieforisd\\isd0{f}{-1.2}" + kOn},
        {"a mid-height beyond 9 is written as at the slur's end: at most 6", Open{.shape = 12},
         "\\znotes\\roffset{-.4}{\\psforts6\\tslur0{f}}" + kEnd, "\\znotes" + kOff + "\\isd0{f}{-.7}" + kOn},
        {"a negative mid-height by its size", Open{.shape = -5},
         "\\znotes\\roffset{-.4}{\\psforts5\\tslur0{f}}" + kEnd, "\\znotes" + kOff + "\\isd0{f}{-.7}" + kOn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto run = threestaves();
        addopen(*run, r.open);
        EXPECT_EQ(bothpieces(*run), (Lines{r.end, r.start}));
        EXPECT_FALSE(qtv::bittest(run->sm.slurshape(1), qtv::kShapeSetBit));
        // The slur stays open for the writer of its end mark.
        EXPECT_EQ(run->ws.slurbits, std::uint32_t{1} << r.open.slot);
    }
}

// A shape the end piece has not written goes with the start piece, after
// a tie's \tieforis.
TEST(PsLineBreak, ShapeLeftForTheStartPiece) {
    auto run = threestaves();
    addopen(*run, Open{.id = 1, .shape = 3});
    bool phase = true;
    qtv::pslinebreak(*run, phase);
    EXPECT_FALSE(phase);
    EXPECT_EQ(run->tex.body, (Lines{"\\znotes" + kOff + "\\tieforisd\\psforts3\\isd0{f}{-1.2}" + kOn}));
}

// One line per open slur in slot order 0 to 11, that is from the highest TeX
// number down. Start marks the slur writer has not reached yet have no slot
// and no stored middle line: they are not open, even where their empty slot
// field reads like slot 0.
TEST(PsLineBreak, EveryOpenSlurInSlotOrder) {
    auto run = threestaves();
    qtv::ScoreModel& sm = run->sm;
    addopen(*run, Open{.slot = 11});
    // A later start mark of the block, not yet written.
    addopen(*run, Open{.slot = 0, .staff = 2});
    sm.slurshape(2) = 0;
    addopen(*run, Open{.slot = 10, .up = true, .level = 31});
    addopen(*run, Open{.slot = 0, .staff = 3, .level = 30});
    EXPECT_EQ(
        bothpieces(*run),
        (Lines{"\\znotes|&\\roffset{-.4}{\\tslur{11}{d}}" + kEnd,
               "\\znotes\\roffset{-.4}{\\tslur1{e}}" + kEnd, "\\znotes\\roffset{-.4}{\\tslur0{f}}" + kEnd,
               "\\znotes|&" + kOff + "\\isd{11}{d}{-.7}" + kOn, "\\znotes" + kOff + "\\isu1{e}{-.7}" + kOn,
               "\\znotes" + kOff + "\\isd0{f}{-.7}" + kOn}));
}

TEST(PsLineBreak, NothingOpenWritesNothing) {
    auto run = threestaves();
    EXPECT_EQ(bothpieces(*run), Lines{});
}

}  // namespace
