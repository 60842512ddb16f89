// Chords through both passes: the chord-note symbol read into the model and
// written as zero-width heads before the main note; seconds set off to the
// side of the stem (and exchanged with the main note when it is the head to
// move); accidentals arranged in columns. Each expected bar was worked out
// by hand from the head and accidental rules: levels by the octave rule
// (middle C 29), the stem from the main note (up below the treble middle
// line 35), pitch codes from octave 0 at the group start, chord-note
// accidentals in the big form, the note group broken before 73 characters.
#include <gtest/gtest.h>

#include "bar/chords.h"
#include "bartest.h"
#include "language/model.h"
#include "testutil.h"
#include "midi/miditest.h"

#include <set>

namespace qtvtest {
namespace {

using Lines = std::vector<std::string>;

struct Compiled {
    int status = -1;
    std::string console;
    Lines bar;  // the TeX lines of bar 1
};

// One staff, treble clef, the meter given; the music is the whole block.
// The built program must write the same file as the in-process compile.
Compiled compile(const std::string& music, const std::string& meter = "4 4 4 4") {
    TempDir dir;
    writefile(dir / "chord.qtv", "1 1 " + meter + " 0 0 1 1 20 0.0\n\nt\n./\n" + music + "\n");
    Result p = runprogram(dir.path(), {"chord"});
    const std::string programtex = p.status == 0 ? readfile(dir / "chord.tex") : "";
    Result r = runinprocess(dir.path(), {"chord"});
    EXPECT_EQ(p.status, r.status) << music;
    Compiled c{r.status, r.out, {}};
    if (r.status != 0) return c;
    EXPECT_EQ(readfile(dir / "chord.tex"), programtex) << music;
    bool in = false;
    for (const std::string& l : splitlines(readfile(dir / "chord.tex"))) {
        if (l == "% Bar count 1") {
            in = true;
        } else if (in) {
            if (l.rfind("\\Endpiece", 0) == 0 || l.rfind("% Bar count", 0) == 0) break;
            c.bar.push_back(l);
        }
    }
    return c;
}

TEST(Chords, HeadsAndSeconds) {
    struct Row {
        const char* music;
        const char* meter;
        Lines bar;
    };
    const Row rows[] = {
        // A triad: each chord note within three steps of the one before.
        {"c04 ze zg /", "4 4 4 4", {"\\pnotes{5.66}\\zw e\\zw g\\wh c\\en%"}},
        // Seconds, quarters in one group of step 16: c4 with d, stem up, d
        // to the right; d4 with c, the main note the upper head: the main
        // note is drawn at c and the chord note c at d, set off right (the
        // same text); c5 with d, stem down, the main note the lower head:
        // drawn at d, the chord note d at c set off left; d5 with c: c left.
        {"c44 zd d zc c45 zd d zc /", "4 4 4 4", {"\\pnotes{2.83}\\rq d\\qu c\\rq d\\qu c\\lq{'c}\\ql d\\lq c\\ql d\\en%"}},
        // A cluster of three adjacent levels, stem up: only the middle head
        // moves (right); the next pair would start at e, which has no f.
        {"c04 zd ze /", "4 4 4 4", {"\\pnotes{5.66}\\rw d\\zw e\\wh c\\en%"}},
        // The same cluster from e5 down, stem down: the pair d-e first, d
        // to the left; c then has no lower neighbour.
        {"e05 zd zc /", "4 4 4 4", {"\\pnotes{5.66}\\lw{'d}\\zw c\\wh e\\en%"}},
        // A breve chord note is always \zbreve (8/4, one column of 128).
        {"c94 ze /", "8 4 8 4", {"\\pnotes{8.00}\\zbreve e\\breve c\\en%"}},
        // Dotted and double-dotted whole notes (6/4 and 7/4, one column of
        // 96 or 112: f = 6.93, 7.48): the chord heads take the main note's dots.
        {"c0d4 ze /", "6 4 6 4", {"\\pnotes{6.93}\\zwp e\\whp c\\en%"}},
        {"c0dd4 ze /", "7 4 7 4", {"\\pnotes{7.48}\\zwpp e\\whpp c\\en%"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.music);
        Compiled c = compile(r.music, r.meter);
        ASSERT_EQ(c.status, 0) << c.console;
        EXPECT_EQ(c.bar, r.bar);
    }
}

TEST(Chords, AccidentalColumns) {
    struct Row {
        const char* music;
        Lines bar;
    };
    const Row rows[] = {
        // Two sharps a third apart (e and g over c): the order lower-first
        // is dropped (g would be pushed by an accidental of a lower rank);
        // upper-first leaves g in place and pushes e to -1.0 by g's middle
        // band (-1.2 against its own -0.2): field nint(20 x 4.35) = 87.
        {"c04 zes zgs /", {"\\pnotes{5.66}\\loffset{1.00}{\\bigsh e}\\zw e\\bigsh g\\zw g\\wh c\\en%"}},
        // Sharps on e and g and a flat on b, a third apart: fitted once, in
        // the order top, bottom, middle. The flat stays; e meets the flat's
        // left band (-1.0) with its top band (-0.38): x = -0.62, field
        // nint(94.6) = 95; g then meets e's left outline moved by -0.62
        // (-1.82) with its middle band: x = -1.62, field nint(74.6) = 75.
        {"c04 zes zgs zbf /",
         {"\\pnotes{5.66}\\loffset{.60}{\\bigsh e}\\zw e\\loffset{1.60}{\\bigsh g}\\zw g%", "\\bigfl{'b}\\zw b\\wh{`c}\\en%"}},
        // Sharps on e, f and a over c: f is a second above e, so every order
        // is tried. Stem up, f is set off right. Only a, f, e keeps the
        // rules (each accidental pushed by the one ranked just above it or
        // by nothing): f goes to -1.0 against a's middle band, e to -2.0
        // against f's, cost 1 + 4; the others are dropped. Fields 87 and 67.
        {"c04 zes zfs zas /",
         {"\\pnotes{5.66}\\loffset{2.00}{\\bigsh e}\\zw e\\loffset{1.00}{\\bigsh f}\\rw f%", "\\bigsh{'a}\\zw a\\wh{`c}\\en%"}},
        // With "As" the big form never fits: the same two sharps, plain.
        {"As c04 zes zgs /", {"\\pnotes{5.66}\\loffset{1.00}{\\sh e}\\zw e\\sh g\\zw g\\wh c\\en%"}},
        // Accidentals given with "i" are not written; one placed by hand
        // ("<" 0.5: field 97) keeps its place; a natural raised by 2 levels.
        {"c04 zesi zgs<.5 zbn+2 /", {"\\pnotes{5.66}\\zw e\\loffset{.50}{\\bigsh g}\\zw g\\bigna{'d}\\zw b\\wh{`c}\\en%"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.music);
        Compiled c = compile(r.music);
        ASSERT_EQ(c.status, 0) << c.console;
        EXPECT_EQ(c.bar, r.bar);
    }
}

TEST(Chords, EightAccidentalsStopTheArrangement) {
    Compiled c = compile("c04 zds zes zfs zgs zas zbs zcs zds /");
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.console.find(" Should not BEEEEEE here!\n"), std::string::npos) << c.console;
}

TEST(Chords, PlainAccidentalsWhenTheBigFormNeverFits) {
    // With the big accidental width set out of reach ("As"), chord-note
    // accidentals take the plain form.
    BarFixture f(1);
    f.run->bs.accwidth = 1.0e6;
    f.voice(1, {note(64, 29)});
    qtv::ScoreModel& sm = f.run->sm;
    sm.flgchd(1, 1) = bit(10);
    sm.nchd = 0;
    int k = qtv::addchordnote(sm);
    sm.crdnote(k) = 1u | (1u << 8) | (31u << 12) | bit(19) | (2u << 20);
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{5.66}\\sh e\\zw e\\wh c\\en%"});
}

}  // namespace
}  // namespace qtvtest

namespace qtvtest {
namespace {

TEST(Chords, MidiNotesStartAndEndTogether) {
    // A whole-note chord c, e sharp, g with MIDI on: middle C is 60, e sharp
    // sounds as f (65), g is 67. All three start at tick 0 and end at 950
    // (960 ticks less the gap of 10), whatever order the file lists them in.
    TempDir dir;
    writefile(dir / "mchord.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nIt100 c04 zes zg /\n");
    Result r = runinprocess(dir.path(), {"mchord"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::multiset<std::string> on, off;
    for (const std::string& l : miditest::midicsv(dir / "mchord.mid")) {
        if (l.find("Note_on_c") != std::string::npos) on.insert(l);
        if (l.find("Note_off_c") != std::string::npos) off.insert(l);
    }
    EXPECT_EQ(on, (std::multiset<std::string>{"2, 0, Note_on_c, 0, 60, 127", "2, 0, Note_on_c, 0, 65, 127",
                                              "2, 0, Note_on_c, 0, 67, 127"}));
    EXPECT_EQ(off, (std::multiset<std::string>{"2, 950, Note_off_c, 0, 60, 0", "2, 950, Note_off_c, 0, 65, 0",
                                               "2, 950, Note_off_c, 0, 67, 0"}));
}

TEST(Chords, TwentyOneChordNotesAreTooManyForMidi) {
    std::string music = "It100 c04";
    for (int i = 0; i < 21; ++i) music += " zc";
    Compiled c = compile(music + " /");
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.console.find("\n 21 chord notes is too many for midi processor\n"), std::string::npos) << c.console;
    // Without MIDI the same chord is written.
    EXPECT_EQ(compile(music.substr(6) + " /").status, 0);
}

}  // namespace
}  // namespace qtvtest

namespace qtvtest {
namespace {

// A main note c (29) with chord notes at the given levels and accidental
// codes (0 none), as the note reader leaves them.
std::unique_ptr<qtv::Run> chordmodel(const std::vector<std::pair<int, int>>& notes, int hshift = 0) {
    auto run = std::make_unique<qtv::Run>();
    qtv::ScoreModel& sm = run->sm;
    sm.notelev(1, 1) = 29;
    sm.flgchd(1, 1) = bit(10);
    for (const auto& [level, code] : notes) {
        int k = qtv::addchordnote(sm);
        sm.crdnote(k) = 1u | (1u << 8) | (static_cast<std::uint32_t>(level) << 12);
        if (code != 0) sm.crdnote(k) |= bit(19) | (static_cast<std::uint32_t>(code) << 20);
        if (k == 1) sm.crdshift(k) = static_cast<std::uint32_t>(hshift) << 20;
    }
    return run;
}

TEST(Chords, MeasuredRoomForTheAccidentals) {
    // Measuring stores no shift and gives the leftmost place in twentieths:
    // the two sharps a third apart need 20 (the lower one at -1.0); one
    // sharp needs no move (below 0); a sharp placed by hand with "<.5"
    // (field 97) needs 107 - 97 = 10; no accidental, 0.
    auto two = chordmodel({{31, 2}, {33, 2}});
    EXPECT_EQ(qtv::chordprep(*two, 1, 1, 'u', qtv::kChordMeasure), 20);
    EXPECT_EQ(qtv::readbits(two->sm.crdshift(1), 7, 20), 0u);
    auto one = chordmodel({{31, 2}});
    EXPECT_LT(qtv::chordprep(*one, 1, 1, 'u', qtv::kChordMeasure), 0);
    auto byhand = chordmodel({{31, 2}, {33, 2}}, 97);
    EXPECT_EQ(qtv::chordprep(*byhand, 1, 1, 'u', qtv::kChordMeasure), 10);
    auto none = chordmodel({{31, 0}});
    EXPECT_EQ(qtv::chordprep(*none, 1, 1, 'u', qtv::kChordMeasure), 0);
    // Writing stores the lower sharp's field, nint(20 x 4.35) = 87.
    EXPECT_EQ(qtv::chordprep(*two, 1, 1, 'u', qtv::kChordWrite), 0);
    EXPECT_EQ(qtv::readbits(two->sm.crdshift(1), 7, 20), 87u);
}

}  // namespace
}  // namespace qtvtest
