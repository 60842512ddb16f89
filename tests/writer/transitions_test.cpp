// The TeX between two systems: line breaks, page breaks, key and meter
// changes at a line start, new movements and the bar-number raise.
#include "writer/transitions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "writertest.h"

namespace {

using Lines = std::vector<std::string>;

// Opens the line that announces a key change ahead of a break. The tests append the signed key
// number and "}%", so a key of -2 ends it in "{-2}%".
const std::string keyhead = "\\xbar\\addspace{-\\afterruleskip}\\generalsignature{";
// With a key change at a line break, this line stands where a plain break has \alaligne: it stops
// the old system and continues with the next one.
const std::string stopcont = "\\xchangecontext\\addspace{-\\afterruleskip}\\zstoppiece\\QTVbarnotrue\\contpiece%";

// One treble staff in 4/4; three pages with glue 4.0, 4.0 and 3.0 and
// staff distance 12.5. The current system is on page 1.
struct Break {
    std::unique_ptr<qtv::Run> run = qtvtest::writerrun({{1}, "t"});
    qtv::BarView bar;
    // pagepos picks the kind of break in these tests: 2 leaves the current system inside page 1
    // and gives a line break, 1 makes it the last on the page and gives a page break.
    Break(int pagepos) {
        qtv::WriterState& ws = run->ws;
        ws.lay.pages = {{2, 4.0, 12.5}, {2, 4.0, 12.5}, {1, 3.0, 12.5}};
        ws.ipage = 1;
        ws.pagepos = pagepos;
        ws.mtrnum = ws.mtrnumpr = 4;
        ws.mtrden = ws.mtrdenpr = 4;
        bar.barno = 5;
    }
    // Returns a copy of the whole body, not only the lines of this call. A test that runs two
    // transitions must clear the body in between.
    Lines go() {
        qtv::systemtransition(*run, bar);
        return run->tex.body;
    }
    // The line that sets the new page's staff distance.
    std::string interstaffline() const {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        for (const std::string& l : run->tex.body)
            if (l.rfind("\\interstaff", 0) == 0) return l;
        // Without such a line the result is empty, which makes the caller's comparison fail
        // instead of passing unnoticed.
        return {};
    }
};

// A new page without a title command gets the title macro with empty texts
// and the page's glue, 2.0 on a page that takes the wide-spacing substitute.
const std::string notitle4 = "\\znotes\\zcharnote{16}{\\titles{4.0}{}{0}{}{0}{}{0}}\\en%";
const std::string notitlewide = "\\znotes\\zcharnote{16}{\\titles{2.0}{}{0}{}{0}{}{0}}\\en%";

TEST(Transitions, PlainLineBreakIsOneLine) { EXPECT_EQ(Break(2).go(), (Lines{"\\alaligne"})); }

TEST(Transitions, PlainPageBreak) {
    Break b(1);
    EXPECT_EQ(b.go(), (Lines{"\\stoppiece%", "\\vskip2.0\\Interligne\\eject%", "\\interstaff{12.5}\\contpiece",
                             notitle4}));
    // The transition itself moves the run on to the next page.
    EXPECT_EQ(b.run->ws.ipage, 2);
    EXPECT_FALSE(b.run->ws.fillpage);
}

TEST(Transitions, WidePageFillsAndEndsWithVfill) {
    Break b(1);
    // pages counts from 0 while ipage counts from 1, so index 1 is page 2, the page being entered.
    b.run->ws.lay.pages[1].staffdist = 25.0;
    b.run->ws.widespacing = true;
    b.go();
    EXPECT_TRUE(b.run->ws.fillpage);
    EXPECT_EQ(b.interstaffline(), "\\interstaff{10.0}\\contpiece");
    EXPECT_EQ(b.run->tex.body.back(), notitlewide);
    // Drops the first transition's lines so that the second comparison sees only the break from
    // page 2 to page 3. fillpage, set by the first call, turns the \vskip into \vfill and is then
    // cleared, as page 3 has the normal distance.
    b.run->tex.body.clear();
    EXPECT_EQ(b.go(), (Lines{"\\stoppiece%", "\\vfill\\eject%", "\\interstaff{12.5}\\contpiece",
                             "\\znotes\\zcharnote{16}{\\titles{3.0}{}{0}{}{0}{}{0}}\\en%"}));
    EXPECT_FALSE(b.run->ws.fillpage);
}

// Same distance of 25.0 as in the wide page test, but with the switch off it is written unchanged
// and the page isn't marked for filling.
TEST(Transitions, WideSpacingSwitchedOffKeepsTheStaffDistance) {
    Break b(1);
    b.run->ws.widespacing = false;
    b.run->ws.lay.pages[1].staffdist = 25.0;
    b.go();
    EXPECT_EQ(b.interstaffline(), "\\interstaff{25.0}\\contpiece");
    EXPECT_FALSE(b.run->ws.fillpage);
}

TEST(Transitions, InterstaffFactorAppliesOnce) {
    Break b(1);
    b.run->ws.widespacing = false;
    b.run->ws.interfactor = 0.5;
    b.run->ws.interdivisor = 2.0;
    b.go();
    EXPECT_EQ(b.interstaffline(), "\\interstaff{3.1}\\contpiece");  // 0.5 x 12.5 / 2 = 3.125
    // The transition that uses the factor also resets it to -1.0.
    EXPECT_EQ(b.run->ws.interfactor, -1.0);
}

TEST(Transitions, KeyChangeAtALineBreak) {
    Break b(2);
    b.run->ws.keysig = -2;
    b.bar.keychange = true;
    EXPECT_EQ(b.go(), (Lines{keyhead + "-2}%", "\\advance\\barno-1%", stopcont}));
}

// The meter is written twice, at the end of the old line and again at the start of the new one,
// while the key appears once. beamgroupcode is updated as well: 2 for 3/4, and 3 for 6/8 in the
// next test.
TEST(Transitions, KeyAndMeterChangeAtALineBreak) {
    Break b(2);
    b.run->ws.keysig = 3;
    b.run->ws.mtrnum = b.run->ws.mtrnumpr = 3;
    b.bar.keychange = true;
    b.bar.meterchange = true;
    const std::string meter = "\\generalmeter{\\meterfrac{3}{4}}%";
    EXPECT_EQ(b.go(), (Lines{keyhead + "3}%", "\\advance\\barno-1%", meter, stopcont,
                             "\\addspace{-\\afterruleskip}%", meter, "\\zchangecontext"}));
    EXPECT_EQ(b.run->ws.beamgroupcode, 2);
}

TEST(Transitions, ShownMeterChangeAtALineBreak) {
    Break b(2);
    b.run->ws.mtrnum = b.run->ws.mtrnumpr = 6;
    b.run->ws.mtrden = b.run->ws.mtrdenpr = 8;
    b.bar.meterchange = true;
    b.bar.mbrhere = true;
    const std::string meter = "\\generalmeter{\\meterfrac{6}{8}}%";
    // \bnat holds the old meaning of \barnoadd while it is emptied for the break; the line after
    // restores it. Saving must come first, or the original meaning would be lost.
    EXPECT_EQ(b.go(), (Lines{meter, "\\let\\bnat\\barnoadd\\def\\barnoadd{\\empty}%",
                             "\\xchangecontext\\addspace{-\\afterruleskip}\\zalaligne\\let\\barnoadd\\bnat", meter,
                             "\\addspace{-\\afterruleskip}\\zchangecontext"}));
    EXPECT_EQ(b.run->ws.beamgroupcode, 3);
    EXPECT_DOUBLE_EQ(b.run->ws.mbrextra, 11.0);
}

TEST(Transitions, HiddenMeterChangeAtALineBreak) {
    Break b(2);
    // A printed denominator of 0 is enough to hide the meter. The printed numerator is still 4,
    // yet the break comes out as a plain one.
    b.run->ws.mtrdenpr = 0;
    b.bar.meterchange = true;
    EXPECT_EQ(b.go(), (Lines{"\\alaligne"}));
}

// Unlike a meter, the new key is written only before the page ends and isn't repeated after
// \contpiece.
TEST(Transitions, KeyChangeAtAPageBreak) {
    Break b(1);
    b.run->ws.keysig = 1;
    b.bar.keychange = true;
    EXPECT_EQ(b.go(), (Lines{keyhead + "1}%", "\\zchangecontext\\addspace{-\\afterruleskip}\\zstoppiece\\QTVbarnotrue%",
                             "\\vskip2.0\\Interligne\\eject%", "\\interstaff{12.5}\\contpiece", notitle4}));
}

TEST(Transitions, MeterChangeAtAPageBreak) {
    Break b(1);
    b.run->ws.mtrnum = b.run->ws.mtrnumpr = 3;
    b.bar.meterchange = true;
    b.bar.mbrhere = true;
    const std::string meter = "\\generalmeter{\\meterfrac{3}{4}}%";
    // Here \barnoadd is redefined to restore itself: its first use on the new page only brings
    // back the saved meaning, and later uses work as before.
    EXPECT_EQ(b.go(), (Lines{meter, "\\xchangecontext\\addspace{-\\afterruleskip}\\let\\bnat\\barnoadd%",
                             "\\def\\barnoadd{\\let\\barnoadd\\bnat}\\zstoppiece%", "\\vskip2.0\\Interligne\\eject%",
                             "\\interstaff{12.5}\\contpiece", meter, "\\newtimes2%", notitle4}));
    EXPECT_DOUBLE_EQ(b.run->ws.mbrextra, 11.0);
}

TEST(Transitions, PsslursHeaderAtEveryNewPage) {
    Break b(1);
    b.run->ws.psslursheader = true;
    // The header line comes last, after the title macro.
    EXPECT_EQ(b.go().back(), "\\special{header=psslurs.pro}%");
}

// The digit after the movement number follows the end symbol: 2 for 'r', 0 for 'E', 3 for 'b', and
// 1 when the double-bar flag is set. Number 12 needs braces because TeX would otherwise take just
// the 1 as the argument. An indent of 0.1 on a 500pt line gives 50pt, and -1.0 writes no
// \parindent.
TEST(Transitions, NewMovement) {
    struct Row {
        int n;
        char endsym;
        bool dbl;
        bool cflag;
        double indent;
        Lines lines;
    } rows[] = {
        {3, 'r', false, false, -1.0, {"\\newmovement32%", "\\generalmeter{\\meterfrac{4}{4}}%", "\\alaligne"}},
        {12, 'E', false, false, -1.0, {"\\newmovement{12}0%", "\\generalmeter{\\meterfrac{4}{4}}%", "\\alaligne"}},
        {0, 'b', false, false, 0.1,
         {"\\newmovement03%", "\\generalmeter{\\meterfrac{4}{4}}%", "\\parindent 50pt", "\\alaligne"}},
        {2, 'z', true, true, -1.0,  // the double-bar flag decides over the end symbol
         {"\\advance\\barno1\\startbarno\\barno%", "\\newmovement21%", "\\generalmeter{\\meterfrac{4}{4}}%",
          "\\alaligne", "\\startbarno1"}},
    };
    for (const auto& r : rows) {
        // Each row needs a fresh run, since the transition clears the movement flags and adds to
        // the body.
        Break b(2);
        b.run->ws.lay.linewidthpt = 500.0;
        b.run->ws.movementpending = true;
        b.run->ws.movementnum = r.n;
        b.run->ws.movementindent = r.indent;
        b.run->ws.movementcflag = r.cflag;
        b.run->ws.endsym = r.endsym;
        b.bar.doublebar = r.dbl;
        EXPECT_EQ(b.go(), r.lines) << r.n;
        EXPECT_FALSE(b.run->ws.movementpending);
        EXPECT_FALSE(b.run->ws.movementcflag);
        // The end symbol goes back to 'E' whatever the row started with, so it can't carry over to
        // a later movement.
        EXPECT_EQ(b.run->ws.endsym, 'E');
    }
}

// The signature follows the meter in its short form, without the key change lines of an ordinary
// break. The meter is written even though meterchange isn't set.
TEST(Transitions, NewMovementWritesTheKeyOnce) {
    Break b(2);
    b.run->ws.movementpending = true;
    b.run->ws.movementnum = 1;
    b.run->ws.keysig = -3;
    b.bar.keychange = true;
    EXPECT_EQ(b.go(), (Lines{"\\newmovement10%", "\\generalmeter{\\meterfrac{4}{4}}%", "\\generalsignature{-3}%",
                             "\\alaligne"}));
}

TEST(Transitions, IllegalEndSymbolAtAMovementStops) {
    Break b(2);
    std::ostringstream out;
    // The message goes to the run's output stream, so it is redirected before the transition
    // throws.
    b.run->io.out = &out;
    b.run->ws.movementpending = true;
    b.run->ws.endsym = 'q';
    EXPECT_THROW(b.go(), qtv::RunStop);
    EXPECT_EQ(out.str(), "\n Illegal end symbol before \"/\"\n");
}

// A slur in the top voice reaching level 40 over a treble staff (middle line
// 35, base raise 3) lifts the bar number by 40 - 38 - 1 = 1 internote.
TEST(Transitions, BarNumberRaiseOverAHighSlur) {
    // The higher of topslurlev and the slur's end level counts: 44 gives 44 - 38 - 1 = 5, and 3.5
    // + 5 = 8.5. After \alaligne the raise returns to 3.5. A topslurlev of 0 means no raise, even
    // with an end level of 45.
    struct Row {
        int topslurlev, endlevel, key;
        Lines lines;
    } rows[] = {
        {40, 0, 0, {"\\def\\raisebarno{4.5\\internote}%", "\\alaligne", "\\def\\raisebarno{3.5\\internote}%"}},
        {39, 44, 0, {"\\def\\raisebarno{8.5\\internote}%", "\\alaligne", "\\def\\raisebarno{3.5\\internote}%"}},
        {39, 47, 0, {"\\def\\raisebarno{11.5\\internote}%", "\\alaligne", "\\def\\raisebarno{3.5\\internote}%"}},
        {39, 0, 0, {"\\alaligne"}},  // 39 - 38 - 1 = 0: no raise
        {45, 0, -2, {"\\alaligne"}},  // bar 5 has fewer digits than the key has accidentals
        {0, 45, 0, {"\\alaligne"}},
    };
    for (const auto& r : rows) {
        Break b(2);
        b.run->ws.keysig = r.key;
        b.bar.topslurlev = r.topslurlev;
        b.bar.topslurid = 32;
        b.bar.topmidlevel = 35;
        // Only the first end with id 32 may count. The decoys would show up in the result: level
        // 50 belongs to id 33, and 60 is a second end of the same slur.
        b.bar.slurends = {{1, false, 33, 50}, {1, false, 32, r.endlevel}, {1, false, 32, 60}};
        EXPECT_EQ(b.go(), r.lines) << r.topslurlev;
    }
}

}  // namespace
