// Breath marks and caesuras, arpeggios, dot macros and user shifts. The
// texts are worked out by hand from the shift fields (vertical + 32,
// horizontal tenths + 128), the arpeggio's lower end and extent in levels,
// the one-decimal widths of the dot shifts and the rounding of user shifts;
// the bar tests use the treble middle line 35 and the bass one 23.
#include "decor/marks.h"

#include <gtest/gtest.h>

#include "bar/bartest.h"
#include "source/messages.h"

namespace qtvtest {
namespace {

using Lines = std::vector<std::string>;

std::uint32_t brcs(int ivx, int ip, int vfield, int hfield, bool breath) {
    return static_cast<std::uint32_t>(ivx | ip << 4 | vfield << 13 | hfield << 19) | (breath ? bit(27) : 0u);
}

TEST(BreathAndCaesura, ShiftFields) {
    struct Row {
        int vfield, hfield;
        bool breath;
        const char* expected;
    };
    const Row rows[] = {
        {0, 0, true, "\\pbreath00"},
        {34, 143, false, "\\pcaesura2{1.5}"},
        {32, 128, true, "\\pbreath0{0.0}"},   // both shifts given as 0
        {29, 123, true, "\\pbreath{-3}{-0.5}"},
        {20, 5, false, "\\pcaesura{-12}{-12.3}"},
        {44, 233, false, "\\pcaesura{12}{10.5}"},
    };
    for (const Row& r : rows) {
        BarFixture f(1);
        f.run->sm.brcsw.append(brcs(1, 70, r.vfield, r.hfield, r.breath));
        f.run->sm.nbrcs = 1;
        EXPECT_EQ(qtv::putbc(*f.run, 1, 70), r.expected) << r.vfield << " " << r.hfield;
    }
}

TEST(BreathAndCaesura, FirstEntryOfTheNoteAndMissingEntry) {
    BarFixture f(2);
    qtv::ScoreModel& sm = f.run->sm;
    sm.brcsw.append(brcs(2, 3, 0, 0, true));
    sm.brcsw.append(brcs(1, 3, 0, 0, false));
    sm.brcsw.append(brcs(1, 3, 0, 0, true));
    sm.nbrcs = 3;
    EXPECT_EQ(qtv::putbc(*f.run, 1, 3), "\\pcaesura00");
    try {
        qtv::putbc(*f.run, 1, 4);
        ADD_FAILURE() << "no stop";
    } catch (const qtv::RunStop& s) {
        EXPECT_EQ(s.status, 1);
    }
    EXPECT_NE(f.console.str().find("Error in putbc, Call Dr. Rix"), std::string::npos) << f.console.str();
}

TEST(DotAndUserShiftTexts, Widths) {
    EXPECT_EQ(qtv::dotshift(-2.0, 0.0, 0), "\\makeatletter\\def\\C@Point#1#2{\\QTVpt{-2.0}{.0}0}\\makeatother");
    EXPECT_EQ(qtv::dotshift(0.8, -0.8, 1), "\\makeatletter\\def\\C@Point#1#2{\\QTVpt{.8}{-.8}1}\\makeatother");
    EXPECT_EQ(qtv::dotshift(10.0, 1.5, 0), "\\makeatletter\\def\\C@Point#1#2{\\QTVpt{10.0}{1.5}0}\\makeatother");
    struct Row {
        double v;
        const char* expected;
    };
    for (const Row& r : {Row{1.5, "\\off{1.5pt}"}, Row{-1.5, "\\off{-1.5pt}"}, Row{0.04, "\\off{0.0pt}"},
                         Row{-0.5, "\\off{-.5pt}"}, Row{1.25, "\\off{1.3pt}"}, Row{-1.25, "\\off{-1.3pt}"},
                         Row{12.25, "\\off{12.3pt}"}, Row{-12.25, "\\off{-12.3pt}"}}) {
        EXPECT_EQ(qtv::usershift(r.v), r.expected) << r.v;
    }
}

TEST(ArpeggioText, MacroAndArguments) {
    double shift = 1.5;
    struct Row {
        int b, s;
        const double* shift;
        const char* expected;
    };
    const Row rows[] = {
        {-2, 7, nullptr, "\\arpeggio{-2}4"},
        {3, 4, nullptr, "\\raisearp32"},        // an even extent is raised half a level
        {-24, 26, nullptr, "\\raisearp{-24}{13}"},
        {12, 1, nullptr, "\\arpeggio{12}1"},
        {0, 5, &shift, "\\loffset{1.5}{\\arpeggio03}"},
    };
    for (const Row& r : rows) EXPECT_EQ(qtv::arpeggiotext(r.b, r.s, r.shift), r.expected) << r.b << " " << r.s;
}

TEST(MarksInABar, ArpeggioAcrossStaves) {
    // 3/4. At the second column staff 1 (bass) holds D2, level 16, and staff
    // 2 (treble) G4, level 33, both marked. The bass note is met first and
    // waits; with a staff spacing of 10 the staves' middle lines are 20
    // levels apart: b = 16 - 20 - 23 + 3 = -24, s = 33 - 35 + 24 + 4 = 26,
    // even, so raised, half-length 13. The mark at the third column has no
    // partner and writes nothing. (Marks on a bar's first notes would need
    // more room than the after-rule space.)
    BarFixture f(2, 48);
    f.clef(1, 23);
    f.run->ws.effinterstaff = 10.0;
    N low = note(16, 16);
    low.flgorn = bit(qtv::kArpeggioBit);
    N high = note(16, 33);
    high.flgorn = bit(qtv::kArpeggioBit);
    N lone = note(16, 31);
    lone.flgorn = bit(qtv::kArpeggioBit);
    f.voice(1, {note(16, 17), low, note(16, 17)});
    f.voice(2, {note(16, 31), high, lone});
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.83}\\qu E\\qu D\\qu E&\\qu e\\raisearp{-24}{13}\\qu g\\qu e\\en%"});
}

TEST(MarksInABar, ArpeggioBetweenTwoVoicesOfOneStaff) {
    // 2/4, treble staff with a second voice (index 2): at the second column
    // the lower voice's C5 (36, met first) and the upper voice's E5 (38)
    // are joined like two notes of one chord: b = 36 - 35 + 3 = 4, s = 3,
    // half-length 2, without any staff distance.
    BarFixture f(1, 32);
    f.secondvoice(1, 2);
    N low = note(16, 36);
    low.flgorn = bit(qtv::kArpeggioBit);
    N high = note(16, 38);
    high.flgorn = bit(qtv::kArpeggioBit);
    f.voice(1, {note(16, 31), low});
    f.voice(2, {note(16, 40), high});
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.83}\\ql e\\ql{'c}\\nextvoice\\qu{'g}\\arpeggio42\\qu e\\en%"});
}

TEST(MarksInABar, UserShiftsFromOneList) {
    // "XS2p" before the first note and a group shift ":1.25p" over the last
    // two notes: each note is moved before it and moved back after it by
    // the same entry of the voice's list, rounded to one decimal.
    BarFixture f(1);
    qtv::ScoreModel& sm = f.run->sm;
    sm.ushift.grow(1, 2);
    sm.ushift(1, 1) = 2.0;
    sm.ushift(1, 2) = 1.25;
    sm.nushift(1) = 2;
    N a = note(16, 29);
    a.flgrest = bit(qtv::kUShiftBit);
    N c = note(16, 31);
    c.flgrest = bit(qtv::kGrpShiftStartBit);
    N d = note(16, 32);
    d.flgrest = bit(qtv::kGrpShiftEndBit);
    f.voice(1, {a, note(16, 30), c, d});
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.83}\\off{2.0pt}\\qu c\\off{-2.0pt}\\qu d\\off{1.3pt}\\qu e\\qu f%",
                              "\\off{-1.3pt}\\en%"}));
    EXPECT_EQ(f.run->ws.ushiftnext(1), 2);
}

}  // namespace
}  // namespace qtvtest
