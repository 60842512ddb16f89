// The decoder of written scores on TeX written here by hand, with what a
// reader of the page hears in it: accidentals (plain, big, shifted, in a
// chord) held to the end of their bar, the key signature, octave marks
// against the octave state that restarts in every voice of every group
// (at -2 for the bass clef's capitals), beam levels, chord notes sounding
// with their main note, grace notes that do not sound, and bars measured
// by their longest voice, a multibar rest or a centred rest. Then the
// comparison with the notes of a MIDI file.
#include "scores/texdecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using texdecode::WrittenNote;

struct Row {
    int staff, voice, bar;
    double start, dur;
    int level, acc, pitch;
    bool chord;
};

const char* kTex =
    "\\generalsignature{1}%\n"
    "\\generalmeter{\\meterfrac{4}{4}}%\n"
    "\\startmuflex\\startpiece\\addspace\\afterruleskip%\n"
    "% Bar count 1\n"
    "\\pnotes{2.83}\\qu f\\sh c\\qu c\\qu c\\loffset{.65}{\\na f}\\qu f\\en%\n"
    "% Bar count 2\n"
    "\\xbar\n"
    "\\pnotes{2.00}\\ibu1d2\\qb1c\\bigfl e\\qb1e\\tbu1\\qb1e\\en%\n"
    "\\pnotes{2.83}\\zq c\\zh{'e}\\qu g\\ql{'c}\\ds\\en%\n"
    "% Bar count 3\n"
    "\\xbar\n"
    "\\pnotes{2.83}\\shlft3{\\bigfl f\\grcu f}\\qupp{`f}\\qs\\hpause\\en%\n"
    "% Bar count 4\n"
    "\\xbar\n"
    "\\pnotes{2.83}\\hl{'C}\\hu G|\\qu c\\raise2\\internote\\qp\\nextvoice\\hu{'e}\\en%\n"
    "% Bar count 5\n"
    "\\xbar\n"
    "\\pnotes{5.66}\\en%\n"
    "\\def\\atnextbar{\\znotes\\mbrest400|\\mbrest400\\en}%\n"
    "\\advance\\barno3%\n"
    "% Bar count 9\n"
    "\\xbar\n"
    "\\pnotes{4.90}\\en%\n"
    "\\def\\atnextbar{\\znotes\\centerbar{\\pausc}\\en}%\n"
    "% Bar count 10\n"
    "\\xbar\\addspace{-\\afterruleskip}\\generalsignature{-2}%\n"
    "\\zchangecontext\\addspace{-.5\\afterruleskip}%\n"
    "\\pnotes{2.83}\\qu b\\qu e\\hu f\\en%\n"
    "\\Endpiece\n";

TEST(TexDecode, NotesAccidentalsKeysAndBars) {
    const Row expected[] = {
        // Bar 1 in G major: f sharp by the key; a sharp c held for the next
        // c; a natural (shifted left) on f.
        {1, 1, 1, 0, 16, 32, 0, 66, false},
        {1, 1, 1, 16, 16, 29, 2, 61, false},
        {1, 1, 1, 32, 16, 29, 0, 61, false},
        {1, 1, 1, 48, 16, 32, 3, 65, false},
        // Bar 2: c natural again; eighths of one beam, the flat on e held;
        // a chord c, e' with its main note g' (the octave state moved on by
        // the chord note's mark); c'' and an eighth rest.
        {1, 1, 2, 64, 8, 29, 0, 60, false},
        {1, 1, 2, 72, 8, 31, 1, 63, false},
        {1, 1, 2, 80, 8, 31, 0, 63, false},
        {1, 1, 2, 88, 16, 29, 0, 60, true},
        {1, 1, 2, 88, 16, 38, 0, 76, true},
        {1, 1, 2, 88, 16, 40, 0, 79, false},
        {1, 1, 2, 104, 16, 43, 0, 84, false},
        // Bar 3: a grace note with a flat, silent and not held; a double-dotted
        // quarter f (f sharp by the key) an octave down, then rests.
        {1, 1, 3, 128, 28, 25, 0, 54, false},
        // Bar 4: a bass staff from octave -2, a treble staff with two voices.
        {1, 1, 4, 192, 32, 22, 0, 48, false},
        {1, 1, 4, 224, 32, 26, 0, 55, false},
        {2, 1, 4, 192, 16, 29, 0, 60, false},
        {2, 2, 4, 192, 32, 38, 0, 76, false},
        // After a multibar rest of 4 bars (256 units) and a centred rest's
        // bar (64): B flat and E flat by the new key.
        {1, 1, 10, 576, 16, 28, 0, 58, false},
        {1, 1, 10, 592, 16, 31, 0, 63, false},
        {1, 1, 10, 608, 32, 32, 0, 65, false},
    };
    const texdecode::Decoded d = texdecode::decodetex(kTex);
    EXPECT_EQ(d.problems, std::vector<std::string>{});
    EXPECT_EQ(d.nstaff, 2);
    EXPECT_EQ(d.twovoices, (std::vector<bool>{false, true}));
    ASSERT_EQ(d.notes.size(), std::size(expected));
    for (std::size_t i = 0; i < d.notes.size(); ++i) {
        SCOPED_TRACE(i);
        const WrittenNote& n = d.notes[i];
        const Row& r = expected[i];
        EXPECT_EQ(n.staff, r.staff);
        EXPECT_EQ(n.voice, r.voice);
        EXPECT_EQ(n.bar, r.bar);
        EXPECT_DOUBLE_EQ(n.start, r.start);
        EXPECT_DOUBLE_EQ(n.dur, r.dur);
        EXPECT_EQ(n.level, r.level);
        EXPECT_EQ(n.acc, r.acc);
        EXPECT_EQ(n.pitch, r.pitch);
        EXPECT_EQ(n.chord, r.chord);
    }
}

TEST(TexDecode, ChordAccidentalsGoToTheHeadAtTheirLevel) {
    // D major. A second with the stem down written with the main note and
    // the chord note traded: the head f set off left comes first, the
    // natural for it after it; the main note g has none (67). Then a chord
    // whose sharps precede their heads, one of them shifted left. Then a
    // unison: the flat written between the two heads at b belongs to the
    // main note after it; the chord note keeps the key's b.
    const texdecode::Decoded d = texdecode::decodetex(
        "\\generalsignature{2}%\n\\startmuflex\\startpiece\\addspace\\afterruleskip%\n% Bar count 1\n"
        "\\pnotes{2.83}\\lq f\\loffset{.85}{\\na f}\\ql g\\loffset{1.00}{\\bigsh c}\\zh c\\bigsh e\\zh e\\hu g"
        "\\rq b\\fl b\\ql b\\en%\n\\Endpiece\n");
    EXPECT_EQ(d.problems, std::vector<std::string>{});
    ASSERT_EQ(d.notes.size(), 7u);
    const int level[] = {32, 33, 29, 31, 33, 28, 28};
    const int acc[] = {3, 0, 2, 2, 0, 0, 1};
    const int pitch[] = {65, 67, 61, 65, 67, 59, 58};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.notes[i].level, level[i]);
        EXPECT_EQ(d.notes[i].acc, acc[i]);
        EXPECT_EQ(d.notes[i].pitch, pitch[i]);
    }
}

TEST(TexDecode, ReportsWhatItCannotRead) {
    const texdecode::Decoded d = texdecode::decodetex(
        "\\startpiece\n% Bar count 1\n\\notes\\qb1c\\sh d\\en\\notes\\xnum{0.50}c3\\qu c\\en\n");
    EXPECT_EQ(d.problems, (std::vector<std::string>{"bar 1, staff 1, voice 1: a beamed note outside a beam",
                                                    "bar 1, staff 1, voice 1: an accidental without a note after it",
                                                    "bar 1, staff 1, voice 1: xtuplets are not decoded (\\xnum)"}));
}

// Two staves, the upper (staff 2) owning track 0; staff 1 has a second
// voice, which comes before its first (tracks 1 and 2).
TEST(TexDecode, ComparesWithTheMidiNotes) {
    texdecode::Decoded d;
    d.nstaff = 2;
    d.twovoices = {true, false};
    auto add = [&](int staff, int voice, double start, double dur, int level, int pitch) {
        WrittenNote n;
        n.staff = staff;
        n.voice = voice;
        n.start = start;
        n.dur = dur;
        n.level = level;
        n.pitch = pitch;
        d.notes.push_back(n);
        return d.notes.size() - 1;
    };
    add(2, 1, 0, 16, 29, 60);
    add(1, 2, 0, 32, 31, 64);
    // Two quarters on one level under a slur mark: one note of 480 ticks.
    d.notes[add(1, 1, 0, 16, 22, 48)].slurstart = true;
    d.notes[add(1, 1, 16, 16, 22, 48)].slurend = true;
    const std::vector<std::string> csv = {
        "1, 0, Tempo, 625000",
        "2, 0, Note_on_c, 0, 60, 127",
        "2, 230, Note_off_c, 0, 60, 0",
        "3, 0, Note_on_c, 1, 64, 127",
        "3, 470, Note_on_c, 1, 64, 0",  // a note-on of velocity 0 ends the note
        "4, 0, Note_on_c, 2, 48, 127",
        "4, 470, Note_off_c, 2, 48, 0",
    };
    const auto midi = texdecode::midinotes(csv);
    ASSERT_EQ(midi.size(), 3u);
    EXPECT_EQ(midi[1].track, 1);
    EXPECT_EQ(midi[1].dur, 470);
    EXPECT_EQ(texdecode::compare(d, midi), std::vector<std::string>{});

    // The same slur, sounding as two notes, agrees too; a wrong pitch and a
    // shortened note do not.
    const std::vector<std::string> wrong = {
        "2, 0, Note_on_c, 0, 61, 127",   "2, 230, Note_off_c, 0, 61, 0",  "3, 0, Note_on_c, 1, 64, 127",
        "3, 460, Note_off_c, 1, 64, 0",  "4, 0, Note_on_c, 2, 48, 127",   "4, 230, Note_off_c, 2, 48, 0",
        "4, 240, Note_on_c, 2, 48, 127", "4, 470, Note_off_c, 2, 48, 0",
    };
    EXPECT_EQ(texdecode::compare(d, texdecode::midinotes(wrong)),
              (std::vector<std::string>{"track 0: written, not heard: tick 0 pitch 60 for 230",
                                        "track 0: heard, not written: tick 0 pitch 61 for 230",
                                        "track 1: written, not heard: tick 0 pitch 64 for 470",
                                        "track 1: heard, not written: tick 0 pitch 64 for 460"}));
}

}  // namespace
