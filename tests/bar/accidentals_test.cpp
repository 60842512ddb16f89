// Accidental macros: the name by code, the big and cautionary forms, the
// offset wrapper with its F3.2/F4.2 width, the vertical offset, and the
// accidental of a main note written in front of it, alone or in a beam.
// Every expected text follows from the accidental macro rule and the
// pitch-code rule (treble middle line 35, octave state reset to 0).
#include "bar/accidentals.h"

#include <gtest/gtest.h>

#include "bartest.h"

namespace qtvtest {
namespace {

using Lines = std::vector<std::string>;

TEST(AccMacro, CodesFormsAndOffsets) {
    struct Row {
        int shift;
        int voffset;
        std::uint32_t word;
        int level;
        bool cflag;
        const char* text;
    };
    const Row rows[] = {
        {0, 0, 2, 29, false, "\\sh c"},
        {0, 0, 1 | 8, 30, false, "\\bigfl d"},
        {-13, 0, 3, 31, false, "\\loffset{.65}{\\na e}"},
        {-107, 0, 5, 32, false, "\\dfl f"},           // -107 is the empty field
        {20, 0, 6, 33, false, "\\roffset{1.00}{\\dsh g}"},
        {-30, 0, 2 | 8, 29, true, "\\loffset{1.50}{\\bigcsh c}"},
        {-5, 0, 1, 29, false, "\\loffset{.25}{\\fl c}"},
        {0, 34, 2, 29, false, "\\sh e"},               // raised two levels
        {0, 30, 1, 36, false, "\\fl{'a}"},             // lowered two levels
        {0, 0, 2, 43, false, "\\sh{''c}"},
    };
    for (const Row& r : rows) {
        qtv::Io io;
        int lastoct = 0;
        std::string out;
        qtv::accmacro(io, lastoct, r.shift, r.voffset, out, r.word, r.level, 35, r.cflag);
        EXPECT_EQ(out, r.text) << r.text;
    }
}

TEST(AccMacro, BadCodeIsReportedAndGoesOn) {
    // A double natural ("nn", code 7) has no macro: the message, and the
    // pitch code alone.
    std::ostringstream con;
    qtv::Io io;
    io.out = &con;
    int lastoct = 0;
    std::string out;
    qtv::accmacro(io, lastoct, 0, 0, out, 7, 29, 35, false);
    EXPECT_EQ(out, "\\ c");
    EXPECT_EQ(con.str(), " bad accidental: 7\n");
}

TEST(MainAccidental, SingleNotesEachCodeAndForm) {
    // 4/4, one section of step 16 (f(16) = 2.83). Sharp c; big flat d; a
    // natural on e moved "<0.65" (field nint(20 x (5.35 - 0.65)) = 94, shift
    // -13); a cautionary double sharp on f ("c" option). Each accidental is
    // a piece of its own: the last note's macro would make 73 characters, so
    // the line breaks in front of it.
    BarFixture f(1);
    f.run->bs.accwidth = 1.0e6;  // "As": room never turns an accidental big
    N c = note(16, 29), d = note(16, 30), e = note(16, 31), ff = note(16, 32);
    c.flgacc = 2;
    d.flgacc = 1 | bit(3);
    e.flgacc = 3 | (94u << 10);
    ff.flgacc = 6;
    ff.flgrest = bit(31);
    f.voice(1, {c, d, e, ff});
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.83}\\sh c\\qu c\\bigfl d\\qu d\\loffset{.65}{\\na e}\\qu e\\cdsh f%",
                              "\\qu f\\en%"}));
}

TEST(MainAccidental, OptionIAndLeftHeadAndVerticalShift) {
    // 3/4: a sharp with option "i" is not written; a flat on a note set off
    // to the left ("e", no chord) moves 5/20 of a head further left; a
    // natural raised by two levels ("n+2", code 34) stands at e.
    BarFixture f(1, 48);
    f.run->bs.accwidth = 1.0e6;  // "As": room never turns an accidental big
    N g = note(16, 33), a = note(16, 34), c = note(16, 29);
    g.flgacc = 2 | bit(17);
    a.flgacc = 1;
    c.flgacc = 3 | (34u << 4);
    f.voice(1, {g, a, c});
    f.run->sm.flgchd(1, 2) = bit(8);
    EXPECT_EQ(f.bar(), Lines{"\\pnotes{2.83}\\qu g\\loffset{.25}{\\fl{'a}}\\loff{\\qu a}\\na{`e}\\qu c\\en%"});
}

TEST(MainAccidental, InABeam) {
    // The beamed eighths of 2/4 next to a bass staff (beam \ibu2{'a}1 as
    // worked out in the bar writer's tests), now sharp g, flat a, natural b:
    // each accidental follows the beam opening and precedes its note, and
    // moves the octave state, so the notes after it need no octave marks.
    BarFixture f(2, 32);
    f.run->bs.accwidth = 1.0e6;  // "As": room never turns an accidental big
    f.clef(1, 23);
    f.run->bs.setup.beamgroups = 1;
    f.run->bs.setup.beamgroupcode = 1;
    f.run->bm.slopescale = 4.0;
    f.voice(1, {rest(16), note(16, 22)});
    N g = note(8, 33), a = note(8, 34), b = note(8, 35);
    g.flgacc = 2;
    a.flgacc = 1;
    b.flgacc = 3;
    f.voice(2, {g, a, b, note(8, 36)});
    EXPECT_EQ(f.bar(), (Lines{"\\pnotes{2.00}\\qp\\sk\\qu{'C}&\\ibu2{'a}1\\sh{`g}\\qb2g\\fl{'a}\\qb2a\\na b\\qb2b%",
                              "\\tbu2\\qb2c\\en%"}));
}

}  // namespace
}  // namespace qtvtest
