// Ties in the MIDI file, read back through midicsv: a tie whose end note
// sounds the pitch of its start sounds as one note, in either slur form and
// whatever symbol wrote it; a tie between different pitches and a slur stay
// two notes; an accidental lasts to the end of its bar and goes over the bar
// line only with a note tied over it. Times: a quarter is 240 ticks and
// sounds 230 of them (the default gap of 10); middle C is note 60.
#include <gtest/gtest.h>

#include <sstream>

#include "decor/slurrun.h"
#include "midi/miditest.h"

namespace {

// The notes of the staff's track as "on time note" and "off time note".
std::vector<std::string> notes(const std::string& music, bool ps) {
    slurtest::Compiled c(slurtest::score(music), ps);
    EXPECT_EQ(c.status, 0) << c.out.str();
    std::vector<std::string> v;
    for (const miditest::CsvNote& n : miditest::midicsvnotes(c.dir / "job.mid"))
        if (n.track == "2") v.push_back((n.on ? "on" : "off") + n.time + n.note);
    return v;
}

using Notes = std::vector<std::string>;

// Four quarters: the first two as given, then the plain notes of the rest.
Notes tiedpair(int note, int a, int b) {
    return Notes{"on 0 " + std::to_string(note), "off 470 " + std::to_string(note),
                 "on 480 " + std::to_string(a), "off 710 " + std::to_string(a),
                 "on 720 " + std::to_string(b), "off 950 " + std::to_string(b)};
}

// f tied over the bar line: c d e, then one note from 720 to 1190, then g a b.
Notes overbarline(int f) {
    return Notes{"on 0 60",     "off 230 60",  "on 240 62",   "off 470 62",  "on 480 64",   "off 710 64",
                 "on 720 " + std::to_string(f), "off 1190 " + std::to_string(f), "on 1200 67", "off 1430 67",
                 "on 1440 69",  "off 1670 69", "on 1680 71", "off 1910 71"};
}

TEST(TiesInMidi, EveryTieSoundsOnce) {
    struct Row {
        const char* name;
        const char* music;
        bool ps;
        Notes expected;
    };
    const Row rows[] = {
        {"braces", "It120 { c4 c } d e /\n", false, tiedpair(60, 62, 64)},
        {"t, font", "It120 c4 t c t d e /\n", false, tiedpair(60, 62, 64)},
        {"t, postscript", "It120 c4 t c t d e /\n", true, tiedpair(60, 62, 64)},
        {"braces over the bar line", "It120 c4 d e { f /\nf4 } g a b /\n", false, overbarline(65)},
        {"t over the bar line, font", "It120 c4 d e f t /\nf4 t g a b /\n", false, overbarline(65)},
        {"t over the bar line, postscript", "It120 c4 d e f t /\nf4 t g a b /\n", true, overbarline(65)},
        // The end note repeats the sharp: the same pitch, one note.
        {"repeated sharp", "It120 c4 d e { fs /\nfs4 } g a b /\n", false, overbarline(66)},
        // The end note takes the sharp of its bar: the same pitch again.
        {"sharp of the bar", "It120 { fs4 f } g a /\n", false, tiedpair(66, 67, 69)},
        // Another pitch: two notes.
        {"other pitch", "It120 { c4 cs } d e /\n", false,
         Notes{"on 0 60", "off 230 60", "on 240 61", "off 470 61", "on 480 62", "off 710 62", "on 720 64",
               "off 950 64"}},
        // A slur between two equal notes is no tie.
        {"slur", "It120 ( c4 c ) d e /\n", false,
         Notes{"on 0 60", "off 230 60", "on 240 60", "off 470 60", "on 480 62", "off 710 62", "on 720 64",
               "off 950 64"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(notes(r.music, r.ps), r.expected);
    }
}

TEST(TiesInMidi, AccidentalsEndAtTheBarLine) {
    // The sharp of bar 1 does not reach the c of bar 2.
    Notes n = notes("It120 cs44 d44 e44 f44 | c44 d44 e44 f44 /\n", false);
    Notes pitches;
    for (std::size_t i = 0; i < n.size(); i += 2) pitches.push_back(n[i].substr(n[i].rfind(' ') + 1));
    EXPECT_EQ(pitches, (Notes{"61", "62", "64", "65", "60", "62", "64", "65"}));

    // A tie over the bar line carries its sharp to the tied note only.
    Notes t = notes("It120 c4 d e { fs | f } f g a /\n", false);
    EXPECT_EQ(t, (Notes{"on 0 60", "off 230 60", "on 240 62", "off 470 62", "on 480 64", "off 710 64", "on 720 66",
                        "off 1190 66", "on 1200 65", "off 1430 65", "on 1440 67", "off 1670 67", "on 1680 69",
                        "off 1910 69"}));
}

}  // namespace
