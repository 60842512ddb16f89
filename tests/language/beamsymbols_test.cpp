// The forced-beam symbols: first-pass checks with their messages and
// columns, and what the note reader records in the second pass.
#include "language/beamsymbols.h"

#include <gtest/gtest.h>

#include "bar/beamfixture.h"
#include "bar/beams.h"
#include "language/langtest.h"
#include "language/model.h"
#include "source/store.h"

namespace {

using langtest::Rig;

// Puts the first pass on column 1 of the source's first line.
void fpfirst(Rig& r) {
    r.run->fp.col = 128;
    qtv::nextchar1(r.run->src, r.run->fp.line, r.run->fp.col, r.run->fp.ch);
}

void fpsymbol(Rig& r) {
    if (r.run->fp.ch == '[')
        qtv::fpbeamstart(*r.run);
    else
        qtv::fpbeamend(*r.run);
}

struct FirstPassCase {
    const char* source;
    bool open;        // a beam is open before the symbol
    const char* msg;  // nullptr: accepted
    int col;          // the error's column, or where the symbol ends
    bool openafter;
};

TEST(BeamSymbolsFirstPass, ChecksAndColumns) {
    const std::vector<FirstPassCase> cases = {
        {"[u c8", false, nullptr, 3, true},
        {"[ulfjh:+12-3+1 c8", false, nullptr, 15, true},
        {"[m5 c8", false, "Forced multiplicity for a beam must be 1, 2, 3, or 4!", 3, true},
        {"[ux c8", false, "Illegal character after [!", 3, true},
        {"[+1-2+5 c8", false, "The third forced-beam number must be 0, 1, 2 or 3!", 6, true},
        // Height and slope are kept plus 30 in six bits, a stored 0 meaning
        // none: -29 to 33 fit.
        {"[-29+33 c8", false, nullptr, 8, true},
        {"[-30 c8", false, "Forced-beam height and slope numbers must be from -29 to 33!", 2, true},
        {"[+34 c8", false, "Forced-beam height and slope numbers must be from -29 to 33!", 2, true},
        {"[+3-31 c8", false, "Forced-beam height and slope numbers must be from -29 to 33!", 4, true},
        {"[ c8", true, "Started forced beam while another was open!", 1, true},
        {"] c8", false, "Forced beam stop with no corresponding start!", 1, false},
        {"] c8", true, nullptr, 2, false},
        {"]j c8", true, nullptr, 3, false},
        {"]jx c8", true, "This character must be a blank!", 3, false},
        {"][ c8", true, nullptr, 3, true},
        {"][x c8", true, "This character must be a blank!", 3, true},
        {"]-[ c8", true, nullptr, 4, true},
        // "]-" moves over the "[" and blank it expects and reports a wrong
        // sequence at the column after them.
        {"]-x c8", true, "Only sequence allowed here is \"[ \"!", 5, true},
        {"]-[x c8", true, "Only sequence allowed here is \"[ \"!", 5, true},
        {"]x c8", true, "\"]\" must be followed by blank, \"j\", \"-\", or \"[\"!", 2, true},
    };
    for (const auto& c : cases) {
        Rig r(c.source);
        r.run->fp.infbeam = c.open;
        fpfirst(r);
        int status = r.attempt([&] { fpsymbol(r); });
        if (c.msg == nullptr) {
            EXPECT_EQ(status, -1) << c.source << "\n" << r.out.str();
            EXPECT_EQ(r.run->fp.col, c.col) << c.source;
            EXPECT_EQ(r.run->fp.ch, ' ') << c.source;
            EXPECT_EQ(r.run->fp.infbeam, c.openafter) << c.source;
        } else {
            EXPECT_EQ(status, 1) << c.source;
            auto con = r.console();
            EXPECT_EQ(langtest::errorline(con), langtest::errorhead(1, 1, c.msg)) << c.source;
            EXPECT_EQ(langtest::markedcolumn(con), c.col) << c.source;
        }
    }
}

TEST(BeamSymbolsFirstPass, OldStyleDigitExplainsItself) {
    Rig r("[12 c8");
    fpfirst(r);
    EXPECT_EQ(r.attempt([&] { fpsymbol(r); }), 1);
    auto con = r.console();
    EXPECT_EQ(langtest::errorline(con),
              langtest::errorhead(1, 1, "After \"[\", digits must now be preceeded by \"+\" or \"-\"!"));
    EXPECT_EQ(langtest::markedcolumn(con), 2);
    ASSERT_GE(con.size(), 3u);
    const std::vector<std::string> tail(con.end() - 3, con.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        " You will have to edit older sources to meet this rqmt,",
                        " but it was needed to allow 2-digit height adjustments.",
                        " Sorry for the inconvenience.  --The Management"}));
}

// The second pass reads the symbols on a voice whose last note is nn at
// time ivtime.
struct Reader {
    Rig rig;
    qtv::ScoreModel& sm;

    explicit Reader(const std::string& source) : rig(source), sm(rig.run->sm) {
        sm.ivx = 1;
        sm.lenbar = 64;
        sm.col = 128;
    }
    // Reads the next symbol (the reader skips blanks between symbols).
    void symbol() {
        do {
            qtv::nextchar2(rig.run->src, sm.line, sm.col, sm.ch);
        } while (sm.ch == ' ');
        if (sm.ch == '[')
            qtv::spbeamstart(*rig.run);
        else
            qtv::spbeamend(*rig.run);
    }
    // A note of d units read in the voice, with the repetition hooks.
    void note(int d) {
        const int ivx = sm.ivx;
        qtv::spbeamrepeatbefore(*rig.run);
        ++sm.nn(ivx);
        if (sm.infbeam) qtv::bitset(sm.flgchd(ivx, sm.nn(ivx)), qtv::kInForcedBeamBit);
        sm.notedur(ivx, sm.nn(ivx)) = d;
        sm.ivtime(ivx) += d;
        qtv::spbeamrepeatafter(*rig.run);
    }
};

TEST(BeamSymbolsSecondPass, StartRecordsOptionsOnTheNextNote) {
    Reader r("[ljhm3+12-3+2 c8");
    r.sm.nn(1) = 4;
    r.sm.ivtime(1) = 40;
    r.symbol();
    EXPECT_TRUE(r.sm.infbeam);
    EXPECT_EQ(r.sm.nfbeam(1), 1);
    EXPECT_EQ(r.sm.fbkind(1, 1), 'l');
    EXPECT_EQ(r.sm.fbstart(1, 1), 40.0);
    std::uint32_t rest = r.sm.flgrest(1, 5), beam = r.sm.flgbeam(1, 5), chd = r.sm.flgchd(1, 5);
    EXPECT_TRUE(qtv::bittest(rest, qtv::kFbStartJBit));
    EXPECT_TRUE(qtv::bittest(beam, 2));   // h
    EXPECT_TRUE(qtv::bittest(beam, 21));  // m
    EXPECT_EQ(qtv::readbits(beam, 3, 22), 3u);
    EXPECT_EQ(qtv::readbits(chd, 6, 11), 42u);  // +12 + 30
    EXPECT_EQ(qtv::readbits(chd, 6, 17), 27u);  // -3 + 30
    EXPECT_EQ(qtv::readbits(beam, 2, 27), 2u);
    EXPECT_EQ(r.sm.flgrest(1, 4), 0u);  // nothing on the note before
    EXPECT_EQ(r.sm.col, 14);
}

TEST(BeamSymbolsSecondPass, EndForms) {
    // "]" ends the beam at the voice's time.
    Reader a("[ ]");
    a.symbol();
    a.note(8);
    a.note(8);
    a.symbol();
    EXPECT_FALSE(a.sm.infbeam);
    EXPECT_EQ(a.sm.fbend(1, 1), 16.0);

    // "][": the sub-beams restart after this note, the beam goes on.
    Reader b("[ ][ ]");
    b.symbol();
    b.note(8);
    b.note(8);
    b.symbol();
    EXPECT_TRUE(b.sm.infbeam);
    EXPECT_TRUE(qtv::bittest(b.sm.flgbeam(1, 2), 20));
    b.note(8);
    b.note(8);
    b.symbol();
    EXPECT_EQ(b.sm.nfbeam(1), 1);
    EXPECT_EQ(b.sm.fbend(1, 1), 32.0);

    // "]-[": interrupted after this note, resumed at the next.
    Reader c("[ ]-[ ]");
    c.symbol();
    c.note(8);
    c.symbol();
    EXPECT_TRUE(c.sm.infbeam);
    EXPECT_TRUE(qtv::bittest(c.sm.flgacc(1, 1), 20));
    EXPECT_TRUE(qtv::bittest(c.sm.flgacc(1, 2), 21));

    // "[j" ... "]j" in mid-bar: the end is marked, and the note after it is
    // marked as following a continued beam.
    Reader d("[j ]j");
    d.symbol();
    d.note(8);
    d.symbol();
    EXPECT_TRUE(qtv::bittest(d.sm.flgrest(1, 1), qtv::kFbEndJBit));
    EXPECT_TRUE(qtv::bittest(d.sm.flgrest(1, 2), 30));
    // At a bar line the next note gets no such mark.
    Reader e("[j ]j");
    e.symbol();
    e.note(64);
    e.symbol();
    EXPECT_FALSE(qtv::bittest(e.sm.flgrest(1, 2), 30));
}

// "[:" beams the first group by hand and every later group of the same
// length automatically, until the next "[".
TEST(BeamSymbolsSecondPass, RepeatedBeams) {
    Reader r("[: ] [u");
    r.symbol();
    r.note(8);
    r.note(8);
    r.symbol();  // period 16 from time 0
    for (int k = 0; k < 4; ++k) r.note(8);
    EXPECT_EQ(r.sm.nfbeam(1), 3);
    EXPECT_EQ(r.sm.fbstart(1, 2), 16.0);
    EXPECT_EQ(r.sm.fbend(1, 2), 32.0);
    EXPECT_EQ(r.sm.fbstart(1, 3), 32.0);
    EXPECT_EQ(r.sm.fbend(1, 3), 48.0);
    EXPECT_TRUE(qtv::bittest(r.sm.flgchd(1, 3), qtv::kInForcedBeamBit));
    r.symbol();  // a new "[" cancels the repetition
    r.note(8);
    r.note(8);
    EXPECT_EQ(r.sm.nfbeam(1), 4);
    EXPECT_TRUE(r.sm.infbeam);
}

// A repeated beam of three eighths in 4/4 opens at 48 and would close at
// 72: the voice ends at 64 with it open. The next voice's notes are not
// inside it, and that voice's own beams open and close as usual.
TEST(BeamSymbolsSecondPass, BeamLeftOpenAtAVoiceEndStaysInThatVoice) {
    Reader r("[: ] [ ]");
    r.symbol();
    for (int k = 0; k < 3; ++k) r.note(8);
    r.symbol();  // period 24 from time 0
    for (int k = 0; k < 5; ++k) r.note(8);
    EXPECT_EQ(r.sm.nfbeam(1), 3);
    EXPECT_TRUE(qtv::bittest(r.sm.flgchd(1, 8), qtv::kInForcedBeamBit));
    r.sm.ivx = 2;
    r.note(8);
    EXPECT_FALSE(qtv::bittest(r.sm.flgchd(2, 1), qtv::kInForcedBeamBit));
    r.symbol();
    r.note(8);
    r.note(8);
    r.symbol();
    r.note(8);
    EXPECT_TRUE(qtv::bittest(r.sm.flgchd(2, 2), qtv::kInForcedBeamBit));
    EXPECT_TRUE(qtv::bittest(r.sm.flgchd(2, 3), qtv::kInForcedBeamBit));
    EXPECT_FALSE(qtv::bittest(r.sm.flgchd(2, 4), qtv::kInForcedBeamBit));
    EXPECT_EQ(r.sm.nfbeam(2), 1);
    EXPECT_EQ(r.sm.fbstart(2, 1), 8.0);
    EXPECT_EQ(r.sm.fbend(2, 1), 24.0);
}

// A beam over a "][" restart stays one beam for the grouping.
TEST(BeamSymbolsSecondPass, RestartIsOneBeamForGrouping) {
    Reader r("[ ][ ]");
    r.symbol();
    r.note(8);
    r.note(8);
    r.symbol();
    r.note(8);
    r.note(8);
    r.symbol();
    qtvtest::BeamBar b(64);
    b.voice(1, {{8, 30}, {8, 30}, {8, 30}, {8, 30}, {32, 30}});
    b.run.sm.nfbeam(1) = r.sm.nfbeam(1);
    b.run.sm.fbstart.grow(1, 1);
    b.run.sm.fbstart(1, 1) = r.sm.fbstart(1, 1);
    b.run.sm.fbend.grow(1, 1);
    b.run.sm.fbend(1, 1) = r.sm.fbend(1, 1);
    b.run.sm.fbkind.grow(1, 1);
    b.run.sm.fbkind(1, 1) = r.sm.fbkind(1, 1);
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(b.beams(1), "1-4u");
}

}  // namespace
