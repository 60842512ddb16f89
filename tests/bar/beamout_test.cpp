// Beam output: placement (height and slope) and the beam macros of whole
// beams. Every expected height, slope and macro is worked out by hand from
// the placement rules with slopescale 20 and xpos equal to the note's start
// time, unless a case says otherwise.
#include "bar/beamout.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "bar/beamfixture.h"
#include "bar/notes.h"
#include "bar/texline.h"
#include "language/model.h"
#include "testutil.h"

using qtvtest::BeamBar;
using qtvtest::BeamNote;

namespace {

// Writes the notes of voice 1 the way the bar writer calls the beam
// writers, collecting each note's text.
std::vector<std::string> writevoice(BeamBar& b, int ivx = 1) {
    auto& bm = b.run.bm;
    auto& sm = b.run.sm;
    std::vector<std::string> pieces;
    int lastoct = 0;
    bool inbeam = false;
    for (int ip = 1; ip <= b.clk.n(ivx); ++ip) {
        std::string piece;
        int ib = bm.curbeam(ivx);
        bool hasbeam = ib <= bm.nbeams(ivx);
        bool resume = qtv::bittest(sm.flgacc(ivx, ip), 21);
        if ((hasbeam && ip == bm.beamfirst(ivx, ib)) || resume) {
            if (qtv::bittest(sm.flgrest(ivx, ip), qtv::kFbStartJBit)) {
                bm.jbeamvoice = ivx;
            } else {
                std::string s;
                qtv::beamstart(b.run, b.clk, ivx, ip, lastoct, s);
                piece += s;
            }
            inbeam = true;
        }
        std::string s;
        bool interrupt = qtv::bittest(sm.flgacc(ivx, ip), 20);
        if (hasbeam && ip == bm.beamfirst(ivx, ib) && bm.beamlast(ivx, ib) > ip) {
            qtv::beamn1(b.run, b.clk, ivx, ip, lastoct, s);
        } else if (hasbeam && (ip == bm.beamlast(ivx, ib) || interrupt)) {
            qtv::beamend(b.run, b.clk, ivx, ip, lastoct, s);
            if (!interrupt) {
                ++bm.curbeam(ivx);
                inbeam = false;
                bm.xtupflag(ivx) = false;
            }
        } else if (inbeam) {
            qtv::beammid(b.run, b.clk, ivx, ip, lastoct, s);
        } else {
            s = qtv::restmacro(sm.notedur(ivx, ip), sm.notelev(ivx, ip), sm.flgbeam(ivx, ip));
        }
        pieces.push_back(piece + s);
    }
    return pieces;
}

BeamBar grouped(std::vector<BeamNote> notes) {
    BeamBar b(64);
    b.run.bm.slopescale = 20.0;
    b.voice(1, notes);
    qtv::startbeambar(b.run.bm);
    return b;
}

// A 4/4 bar: eighths d e f g rising under one up beam, then b8 b16 b16
// on the middle line under a down beam, and a quarter rest.
//   Beam 1: every pair slope is 1/8, so the median is 0.125 and the slope
//   code nint(0.5 x 20 x 0.125) = 1; the height is nint((126 - 48/20)/4) =
//   31, the level of e. The stems (7 down to 5.2) need no change.
//   Beam 2: all slopes 0, height 35 ("{'b}", the octave moving up), mean on
//   the line so the beam goes down; the sixteenths add a second beam at
//   the first of them and end it with the beam.
TEST(BeamOut, OneBeamedBarByHand) {
    BeamBar b = grouped({{8, 30}, {8, 31}, {8, 32}, {8, 33}, {8, 35}, {4, 35}, {4, 35}, {16, 0, true}});
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    ASSERT_EQ(b.beams(1), "1-4u 5-7l");
    const std::vector<std::string> expect = {
        "\\ibu1e1\\qb1d", "\\qb1e", "\\qb1f", "\\tbu1\\qb1g",
        "\\ibl1{'b}0\\qb1b", "\\nbbl1\\qb1b", "\\tbl1\\qb1b", "\\qp"};
    EXPECT_EQ(writevoice(b), expect);
    EXPECT_FALSE(b.run.bm.manybeams);
}

struct GeomCase {
    const char* name;
    std::vector<BeamNote> notes;
    std::vector<double> xpos;  // empty: start times
    bool hoption;
    int height, slope;
};

TEST(BeamGeom, HeightsAndSlopes) {
    const std::vector<GeomCase> cases = {
        // All pair slopes 0 (each entered three times).
        {"one level", {{8, 33}, {8, 33}, {8, 33}}, {}, false, 33, 0},
        // 30 30 34: slopes 0 (counted three times), 1/4 and 1/2, so the
        // median is 0 where counting each slope once would give 1/4 (code
        // 3). Height nint(94/3) = 31; the last stem, 3 levels, raises it to
        // nint(31.9) = 32; the mean stem sqrt(142/3) = 6.9 needs no refit.
        {"a level run outweighs the rise", {{8, 30}, {8, 30}, {8, 34}}, {}, false, 32, 0},
        // A third over 8 units: nint(0.5 x 20 x 2/8) = nint(2.5) = 3;
        // height nint((62 - 3 x 8/20)/2) = nint(30.4) = 30.
        {"a third apart", {{8, 30}, {8, 32}}, {}, false, 30, 3},
        // The same third over one unit: code 20, limited to 9; height
        // nint((62 - 9/20)/2) = nint(30.775) = 31.
        {"steep, limited", {{8, 30}, {8, 32}}, {0.0, 1.0}, false, 31, 9},
        // "h": slope 0 throughout; height nint(126/4) = nint(31.5) = 32.
        {"option h", {{8, 30}, {8, 31}, {8, 32}, {8, 33}}, {}, true, 32, 0},
        // One note and a rest: the note's level, flat.
        {"one note and a rest", {{8, 30}, {8, 0, true}}, {}, false, 30, 0},
        // Far below the middle line: height 20 and slope 1 put the beam more
        // than 7 levels under it at both ends, so it moves to 35 - 7 = 28 at
        // both ends and the slope becomes 0.
        {"middle-line limit, eighths", {{8, 20}, {8, 21}}, {}, false, 28, 0},
        // With sixteenths the limit lies 1.1 lower: nint(35 - 8.1) = 27.
        {"middle-line limit, sixteenths", {{4, 20}, {4, 21}, {8, 21}}, {0, 4, 8}, false, 27, 0},
        // 30 30 20: median slope 0, height 27 gives a 3-level stem, raised to
        // 28 (delta 1); the mean stem sqrt(226/3) = 8.68 > 8.2 forces the
        // least-squares refit: slope -0.625, code nint(-6.25) = -6, height
        // nint(87.2/3) = 29, shortest stem 2.6 raises it to nint(30.3) = 30.
        // The line then ends at 25.2, too far below the middle line: the end
        // moves to 28 and the slope to nint((28-30) x 20/16) = nint(-2.5) = -3.
        {"refit and middle-line limit", {{8, 30}, {8, 30}, {8, 20}}, {}, false, 30, -3},
    };
    for (const auto& c : cases) {
        BeamBar b = grouped(c.notes);
        if (!c.xpos.empty())
            for (std::size_t i = 0; i < c.xpos.size(); ++i) b.clk.xp(1, static_cast<int>(i) + 1) = c.xpos[i];
        if (c.hoption) qtv::bitset(b.run.sm.flgbeam(1, 1), 2);
        int n = static_cast<int>(c.notes.size());
        b.forced(1, 0.0, b.clk.st(1, n) + b.clk.sd(1, n), 'u');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        ASSERT_EQ(b.beams(1), "1-" + std::to_string(n) + "u") << c.name;
        qtv::beamgeom(b.run, b.clk, 1);
        EXPECT_EQ(b.run.bm.beamheight(1), c.height) << c.name;
        EXPECT_EQ(b.run.bm.beamslope(1), c.slope) << c.name;
    }
}

// The refit case opens its beam with a negative slope in braces.
TEST(BeamOut, NegativeSlopeIsBraced) {
    BeamBar b = grouped({{8, 30}, {8, 30}, {8, 20}, {40, 0, true}});
    b.forced(1, 0.0, 24.0, 'u');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(writevoice(b)[0], "\\ibu1d{-3}\\qb1d");
}

// Forced-beam numbers: "+3" raises the beam 3 levels, "-2" lowers the slope
// code by 2, and a third number t opens t extra levels and closes them at
// once. Beam 1 of the bar above has height 31 and slope 1.
TEST(BeamOut, ForcedBeamNumbers) {
    struct Case {
        const char* name;
        int a1, a2, t;
        const char* start;
    };
    const std::vector<Case> cases = {
        {"+3 raises", 33, 0, 0, "\\ibu1{'a}1\\qb1{`d}"},
        {"+3 -2", 33, 28, 0, "\\ibu1{'a}{-1}\\qb1{`d}"},
        {"third number 2", 0, 0, 2, "\\ibbbu1e1\\tbbbu1\\tbbu1\\qb1d"},
    };
    for (const auto& c : cases) {
        BeamBar b = grouped({{8, 30}, {8, 31}, {8, 32}, {8, 33}, {32, 30}});
        b.forced(1, 0.0, 32.0, 'u');
        auto& sm = b.run.sm;
        for (int ip = 1; ip <= 4; ++ip) qtv::bitset(sm.flgchd(1, ip), qtv::kInForcedBeamBit);
        sm.flgchd(1, 1) |= (static_cast<std::uint32_t>(c.a1) << 11) | (static_cast<std::uint32_t>(c.a2) << 17);
        sm.flgbeam(1, 1) |= static_cast<std::uint32_t>(c.t) << 27;
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        EXPECT_EQ(writevoice(b)[0], c.start) << c.name;
    }
}

TEST(BeamMacro, ReferenceNumbersAndManyBeams) {
    qtv::BeamState bm;
    std::string s;
    qtv::beammacro(bm, s, 1, 'i', 'u', 13);
    qtv::beammacro(bm, s, 2, 't', 'l', 10);
    EXPECT_EQ(s, "\\ibu1\\tbbl{10}");
    EXPECT_FALSE(bm.manybeams);
    qtv::beammacro(bm, s, 5, 'n', 'u', 2);
    EXPECT_TRUE(bm.manybeams);
}

// Thirty-seconds (three beams) with a third number 2 open a five-beam
// macro, which needs the extra beam macros.
TEST(BeamOut, FiveBeamsSetManybeams) {
    BeamBar b = grouped({{2, 30}, {2, 30}, {2, 30}, {2, 30}, {8, 30}, {16, 30}, {32, 30}});
    b.forced(1, 0.0, 8.0, 'u');
    b.run.sm.flgbeam(1, 1) |= 2u << 27;
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    ASSERT_EQ(b.beams(1), "1-4u");
    EXPECT_EQ(writevoice(b)[0], "\\ibbbbbu1d0\\tbbbbbu1\\tbbbbu1\\qb1d");
    EXPECT_TRUE(b.run.bm.manybeams);
}

// "]-[": the beam stops after note 2 and resumes at note 3 at the height
// of its line there: nint(31 + 16/20) = 32, the level of f.
TEST(BeamOut, InterruptedBeamResumes) {
    BeamBar b = grouped({{8, 30}, {8, 31}, {8, 32}, {8, 33}, {32, 30}});
    b.forced(1, 0.0, 32.0, 'x');
    qtv::bitset(b.run.sm.flgacc(1, 2), 20);
    qtv::bitset(b.run.sm.flgacc(1, 3), 21);
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    auto p = writevoice(b);
    EXPECT_EQ(p[0], "\\ibu1e1\\qb1d");
    EXPECT_EQ(p[1], "\\tbu1\\qb1e");
    EXPECT_EQ(p[2], "\\ibu1f1\\qb1f");
    EXPECT_EQ(p[3], "\\tbu1\\qb1g");
}

// "][": the sub-beams restart. Eighth, sixteenth | sixteenth, eighth under
// one beam: each sixteenth sees a single beam on its other side, so each
// gets its second beam as a stub of its own.
TEST(BeamOut, RestartedSubBeams) {
    BeamBar b = grouped({{8, 35}, {4, 35}, {4, 35}, {8, 35}, {40, 0, true}});
    b.forced(1, 0.0, 24.0, 'l');
    qtv::bitset(b.run.sm.flgbeam(1, 2), 20);
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    auto p = writevoice(b);
    EXPECT_EQ(p[0], "\\ibl1{'b}0\\qb1b");
    EXPECT_EQ(p[1], "\\tbbl1\\qb1b");
    EXPECT_EQ(p[2], "\\tbbl1\\qb1b");
    EXPECT_EQ(p[3], "\\tbl1\\qb1b");
}

// "]j" leaves the beam open at the bar line; the "[j" continuation writes
// its notes with the stored reference number and closes with the other
// direction letter.
TEST(BeamOut, BeamContinuedOverTheBarLine) {
    BeamBar b = grouped({{16, 30, true}, {16, 30, true}, {16, 30, true}, {8, 30}, {8, 31}});
    b.forced(1, 48.0, 64.0, 'u');
    qtv::bitset(b.run.sm.flgrest(1, 5), qtv::kFbEndJBit);
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    auto p = writevoice(b);
    EXPECT_EQ(p[3], "\\ibu1d1\\qb1d");  // slope nint(0.5 x 20 x 1/8) = 1, height 30
    EXPECT_EQ(p[4], "\\qb1e");          // no closing macro
    EXPECT_TRUE(b.run.bm.jbeamopen);
    EXPECT_EQ(b.run.bm.jbeamref, 1);

    // The next bar, continuing in voice 2 (say the other staff).
    BeamBar n = grouped({});
    n.run.sm.nstaff = 2;
    n.run.sm.nvmx(2) = 1;
    n.run.sm.ivmx(2, 1) = 2;
    n.run.sm.nclefch(2) = 1;
    n.run.sm.clefchmid.grow(2, 1);
    n.run.sm.clefchmid(2, 1) = 35;
    n.voice(2, {{8, 32}, {8, 33}, {48, 0, true}});
    n.run.bm.jbeamopen = true;
    n.run.bm.jbeamref = 1;
    n.forced(2, 0.0, 16.0, 'u');
    qtv::bitset(n.run.sm.flgrest(2, 1), qtv::kFbStartJBit);
    qtv::beamvoice(n.run, n.clk, 2, 0.0, 2, 1);
    auto q = writevoice(n, 2);
    EXPECT_EQ(q[0], "\\qb1f");
    EXPECT_EQ(q[1], "\\tbl1\\qb1g");
    EXPECT_FALSE(n.run.bm.jbeamopen);
}

// Marks on beamed notes get clearance levels: an ornament under an up beam
// clears the beam line plus a stem (at least the top line + 1), a dynamic
// under a down beam the line minus a stem (at most 10 levels lower).
TEST(BeamOut, ClearanceForMarks) {
    BeamBar b = grouped({{8, 30}, {8, 31}, {8, 32}, {8, 33}, {8, 35}, {4, 35}, {4, 35}, {16, 0, true}});
    auto& sm = b.run.sm;
    sm.flgorn(1, 2) |= (1u << qtv::kOrnamentedBit) | (1u << 2);  // a trill-like ornament
    qtv::bitset(sm.flgorn(1, 6), qtv::kOrnamentedBit);
    qtv::bitset(sm.flgrest(1, 6), qtv::kDynBit);
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    writevoice(b);
    auto& bm = b.run.bm;
    ASSERT_EQ(bm.nbeamclear(1), 2);
    // Up beam at x = 8: line 31.4, nint(31.4 + 5) = 36, but at least 35 + 5.
    EXPECT_EQ(bm.beamclear(1, 1), 40);
    EXPECT_TRUE(qtv::bittest(sm.flgorn(1, 2), 22));
    // Down beam at 35: min(40 - 10, nint(35 - 5)) = 30.
    EXPECT_EQ(bm.beamclear(1, 2), 30);
    EXPECT_TRUE(bm.hasbeamclear(1));
}


// Dotted beamed notes: "p" after "\\qb", and with the "m" dot form the pitch
// a second time: braced when it is one letter, the whole code again at the
// first note, the letter alone at a later note.
TEST(BeamOut, DottedNotesOnABeam) {
    struct Case {
        const char* name;
        std::vector<BeamNote> notes;
        bool mform;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        // Flat at 35, down: the sixteenth's second beam is a stub ended at once.
        {"dotted", {{12, 35}, {4, 35}}, false, {"\\ibl1{'b}0\\qbp1b", "\\tbbl1\\tbl1\\qb1b"}},
        {"m form, one letter", {{12, 35}, {4, 35}}, true, {"\\ibl1{'b}0\\qbm1b{b}", "\\tbbl1\\tbl1\\qb1b"}},
        // 50 and 43, 12 units apart: slope code -6, height 48 (the stem at
        // the sixteenth is 3.5, raised by nint(-0.4) = 0); the beam lies
        // more than 7 levels above the middle line, so it moves to
        // nint(35 + 7) = 42 at both ends and becomes flat.
        {"m form at the first note", {{12, 50}, {4, 43}}, true,
         {"\\ibl1{''b}0\\qbm1{'c}{'c}", "\\tbbl1\\tbl1\\qb1{`c}"}},
        // 50 and 43, 4 units apart: slope -17.5 limited to -9, height 47;
        // the sixteenths' limit nint(35 + 8.1) = 43 applies at both ends.
        // The beam opens with the first note's two beams; the second is
        // that note's alone.
        {"m form at the last note", {{4, 50}, {12, 43}}, true,
         {"\\ibbl1{''c}0\\rbbl1\\qb1{'c}", "\\tbl1\\qbm1{`c}c"}},
    };
    for (const auto& c : cases) {
        auto notes = c.notes;
        notes.push_back({48, 0, true});
        BeamBar b = grouped(notes);
        if (c.mform) {
            qtv::bitset(b.run.sm.flgorn(1, 1), 13);
            qtv::bitset(b.run.sm.flgorn(1, 2), 13);
        }
        b.forced(1, 0.0, 16.0, 'l');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        auto p = writevoice(b);
        p.pop_back();
        EXPECT_EQ(p, c.pieces) << c.name;
    }
}

// Beams over figured notes of staff 1 lower the system's figure drop to
// the beam's lowest point: a down beam at 35 reaches 35 - 6 = 29, so the
// drop becomes nint(35 - 4 - 29 + 5.01) = 7; an up beam uses the note's
// own level, 30: nint(6.01) = 6.
TEST(BeamOut, FigureDropUnderBeams) {
    for (int lev : {35, 30}) {
        BeamBar b = grouped({{8, lev}, {8, lev}, {48, 0, true}});
        b.run.ws.lay.figures = true;
        b.run.ws.figdrop = 4;
        b.run.sm.figflag(1) = true;
        b.forced(1, 0.0, 16.0, lev == 35 ? 'l' : 'u');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        writevoice(b);
        EXPECT_EQ(b.run.ws.figdrop, lev == 35 ? 7 : 6) << lev;
    }
}


// Rests in forced beams: one inside is written as a plain rest; one at the
// end follows the closed beam; a beam over rests alone lies on the middle
// line. The two notes on 30 give a flat beam at 30 (d).
TEST(BeamOut, RestsInForcedBeams) {
    BeamBar b = grouped({{8, 30}, {8, 0, true}, {8, 30}, {8, 0, true}, {32, 0, true}});
    b.forced(1, 0.0, 32.0, 'u');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    ASSERT_EQ(b.beams(1), "1-4u");
    auto p = writevoice(b);
    EXPECT_EQ(p[0], "\\ibu1d0\\qb1d");
    EXPECT_EQ(p[1], "\\ds");
    EXPECT_EQ(p[2], "\\qb1d");
    EXPECT_EQ(p[3], "\\tbu1\\ds");

    BeamBar r = grouped({{8, 0, true}, {8, 0, true}, {48, 0, true}});
    r.forced(1, 0.0, 16.0, 'x');
    qtv::beamvoice(r.run, r.clk, 1, 0.0, 2, 1);
    qtv::beamgeom(r.run, r.clk, 1);
    EXPECT_EQ(r.run.bm.beamheight(1), 35);
    EXPECT_EQ(r.run.bm.beamdir(1, 1), 'l');
}


// Random bars of mixed short notes, rests and forced beams are grouped and
// written without a stop: every table access stays inside its table.
TEST(BeamOut, RandomBarsNeverStop) {
    unsigned seed = 12345;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    const int durs[] = {1, 2, 3, 4, 6, 7, 8, 12, 16, 24};
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<BeamNote> notes;
        std::vector<int> starts;
        int t = 0;
        while (t < 64) {
            int d = std::min(durs[rnd(10)], 64 - t);
            starts.push_back(t);
            notes.push_back({d, 20 + rnd(30), rnd(6) == 0});
            t += d;
        }
        BeamBar b = grouped(notes);
        qtv::bitset(b.run.sm.flgbeam(1, 1 + rnd(static_cast<int>(notes.size()))), qtv::kOptABit);
        // A forced beam from one note start to a later note's end.
        int i = rnd(static_cast<int>(notes.size()));
        int j = i + rnd(3);
        if (j < static_cast<int>(notes.size())) {
            b.forced(1, starts[i], starts[j] + notes[j].dur, "xulf"[rnd(4)]);
            b.run.sm.flgchd(1, i + 1) |= static_cast<std::uint32_t>(20 + rnd(20)) << 11;
            b.run.sm.flgbeam(1, i + 1) |= static_cast<std::uint32_t>(rnd(4)) << 27;
        }
        EXPECT_NO_THROW({
            qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
            writevoice(b);
        }) << "trial " << trial << "\n" << b.out.str();
    }
}


// Without a slope scale (a system whose line width is unknown) beams are
// flat at the mean level: d e f g give nint(31.5) = 32.
TEST(BeamGeom, NoSlopeScaleDrawsFlatBeams) {
    BeamBar b = grouped({{8, 30}, {8, 31}, {8, 32}, {8, 33}, {32, 0, true}});
    b.run.bm.slopescale = 0.0;
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    EXPECT_EQ(writevoice(b)[0], "\\ibu1f0\\qb1d");
}


// Whole scores through both passes, in-process and through the program.
// Every beam is flat (its notes share a level), so heights and slopes do
// not depend on the system's slope scale. All notes are eighths: one
// section of step 8 and ratio 1, whose factor is the square-root space of
// an eighth, sqrt(0.5 x 8) = 2.00. Beam openings and notes are separate
// pieces of the output line, which breaks before a piece that would take
// it past 72 characters.
struct WholeScore {
    const char* name;
    const char* music;
    std::vector<std::string> body;
};

TEST(BeamOut, WholeScoresWithBeams) {
    const std::vector<WholeScore> cases = {
        // Two automatic beams (pattern 0-15 in each half), below the middle
        // line so up: "\ibu1c0" and "\ibu1d0". The last piece "\tbu1\qb1d"
        // would take the line from 67 to 77 characters.
        {"automatic", "c8 c c c d d d d /",
         {"\\pnotes{2.00}\\ibu1c0\\qb1c\\qb1c\\qb1c\\tbu1\\qb1c\\ibu1d0\\qb1d\\qb1d\\qb1d%",
          "\\tbu1\\qb1d\\en%"}},
        // Forced up on e (31); forced down on d (30) raised one level to e,
        // interrupted after its second note and resumed at the same height.
        // The resumed opening "\ibl1e0" would take the line from 67 to 74.
        {"forced", "[u e8 e e e ] [l+1 d d ]-[ d d ] /",
         {"\\pnotes{2.00}\\ibu1e0\\qb1e\\qb1e\\qb1e\\tbu1\\qb1e\\ibl1e0\\qb1d\\tbl1\\qb1d%",
          "\\ibl1e0\\qb1d\\tbl1\\qb1d\\en%"}},
    };
    for (const auto& c : cases) {
        std::string score = std::string("1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\n") + c.music + "\n";
        for (bool inprocess : {true, false}) {
            qtvtest::TempDir dir;
            qtvtest::writefile(dir / "beams.qtv", score);
            auto r = inprocess ? qtvtest::runinprocess(dir.path(), {"beams"})
                               : qtvtest::runprogram(dir.path(), {"beams"});
            ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out;
            std::string tex = qtvtest::readfile(dir / "beams.tex");
            auto lines = qtvtest::splitlines(tex);
            EXPECT_NE(std::search(lines.begin(), lines.end(), c.body.begin(), c.body.end()), lines.end())
                << c.name << "\n" << tex;
        }
    }
}

}  // namespace

namespace {

// An xtuplet of voice 1 over notes 1..n lasting total units, under the
// automatic beam the timeline gives it; the rest of the bar follows.
BeamBar xtuplet(std::vector<BeamNote> notes, double total) {
    BeamBar b = grouped(std::move(notes));
    qtv::bitset(b.run.sm.flgrest(1, 1), qtv::kXtupStartBit);
    b.forced(1, 0.0, total, 'x');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    return b;
}

std::vector<std::string> firstpieces(BeamBar& b, std::size_t n) {
    auto p = writevoice(b);
    p.resize(n);
    return p;
}

}  // namespace

// The xtuplet tables of a beam: notes, printed number (a "D" note counts
// twice) and the number's offset, over the middle note or halfway between
// the two middle notes. xpos is the start time (the fixture shares the
// total evenly between the notes).
TEST(BeamGeom, XtupletTables) {
    struct Case {
        const char* name;
        std::vector<BeamNote> notes;
        double total;
        int doubled;
        int count, number;
        double offset;
    };
    const std::vector<Case> cases = {
        // Middle note 2 at 16/3.
        {"triplet", {{0, 30}, {0, 31}, {16, 32}, {48, 0, true}}, 16, 0, 3, 3, 16.0 / 3},
        // Middle note 3 at 16/3, plus half the 8/3 step to note 4.
        {"sextuplet", {{0, 30}, {0, 31}, {0, 32}, {0, 33}, {0, 34}, {16, 35}, {48, 0, true}}, 16, 0, 6, 6, 16.0 / 3 + 4.0 / 3},
        // "c8x3D d": two notes, number 3; middle note 1, plus half of 8.
        {"doubled first note", {{0, 30}, {16, 31}, {48, 0, true}}, 16, 1, 2, 3, 4.0},
    };
    for (const auto& c : cases) {
        BeamBar b = grouped(c.notes);
        qtv::bitset(b.run.sm.flgrest(1, 1), qtv::kXtupStartBit);
        if (c.doubled) qtv::bitset(b.run.sm.flgacc(1, c.doubled), qtv::kXtupDBit);
        b.forced(1, 0.0, c.total, 'x');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        qtv::beamgeom(b.run, b.clk, 1);
        const auto& xt = b.run.bm.xtup(1);
        ASSERT_EQ(xt.n, 1) << c.name;
        EXPECT_EQ(xt.notes(1), c.count) << c.name;
        EXPECT_EQ(xt.number(1), c.number) << c.name;
        EXPECT_NEAR(xt.offset(1), c.offset, 1e-9) << c.name;
        EXPECT_EQ(xt.first(1), 1) << c.name;
    }
}

// "d8x3 e f": three eighths in 16 share one beam (multiplicity 1). xpos 0,
// 16/3, 32/3; every pair slope is 0.1875, code nint(0.5 x 20 x 0.1875) =
// nint(1.875) = 2; height nint((93 - 2 x 16/20)/3) = nint(30.47) = 30 (d);
// stems 6, 5.53, 5.07 need no change. The mean 31 lies below the middle
// line, so the beam goes up. The middle note e lies 4 levels from the
// middle line, so the number 3 goes to the note-head side, below: level
// nint(31 - 1 - 3) = 27 (a), over the middle note at 16/3.
TEST(BeamOut, TripletOfEighthsUnderOneBeam) {
    BeamBar b = xtuplet({{0, 30}, {0, 31}, {16, 32}, {48, 0, true}}, 16);
    ASSERT_EQ(b.beams(1), "1-3u");
    const std::vector<std::string> expect = {"\\xnum{5.33}a3\\ibu1d2\\qb1d", "\\qb1e", "\\tbu1\\qb1f"};
    EXPECT_EQ(firstpieces(b, 3), expect);
    EXPECT_TRUE(b.run.bm.beamdrawn(1));
}

// Three quarters in 32 have no beam of their own (multiplicity 0), so the
// group is written note by note with the beam's direction letter and no
// beam is opened. A forced stem goes through the single-note writer with
// the share 2^(4-0) = 16; "d" dots the first head and shortens the next;
// "F" makes the first note count twice: n + nd = 3 gives multiplicity 0,
// and the "F" note's field loses one for the doubling and gains one back,
// while the note after it gains one (an eighth).
// Before the first note stand the number and the bracket. The number goes
// below (the middle note lies 4 levels from the line): nint(31 - 4) = 27
// (a), at the middle note, 32/3 = 10.67 (F5.2). The bracket spans 64/3
// columns of width 1 (21.33); the fitted slope 1/(32/3) = 0.09375 gives the
// code nint(1.8 x 0.09375 x 20) = 3, its height 27 - nint(0.09375 x 10.67)
// = 26 ("`g", after a). With "F" the two notes give number 3, the mean
// level 30.5 gives nint(26.5) = 27, the offset is half the distance 16 to
// note 2, slope 1/16 (code nint(2.25) = 2), height 27 - nint(0.5) = 26.
TEST(BeamOut, UnbeamedXtupletOfQuarters) {
    struct Case {
        const char* name;
        std::vector<BeamNote> notes;
        void (*marks)(qtv::ScoreModel&);
        std::vector<std::string> expect;
    };
    const std::vector<Case> cases = {
        {"plain", {{0, 30}, {0, 31}, {32, 32}, {32, 0, true}}, [](qtv::ScoreModel&) {},
         {"\\xnum{10.67}a3\\unbkt{`g}{21.33}3\\qu{'d}", "\\qu e", "\\qu f"}},
        {"forced stem down on note 2", {{0, 30}, {0, 31}, {32, 32}, {32, 0, true}},
         [](qtv::ScoreModel& sm) { qtv::bitset(sm.flgbeam(1, 2), qtv::kStemForcedBit); },
         {"\\xnum{10.67}a3\\unbkt{`g}{21.33}3\\qu{'d}", "\\ql e", "\\qu f"}},
        {"dotted first note", {{0, 30}, {0, 31}, {32, 32}, {32, 0, true}},
         [](qtv::ScoreModel& sm) { qtv::bitset(sm.flgacc(1, 1), qtv::kXtupDotBit); },
         {"\\xnum{10.67}a3\\unbkt{`g}{21.33}3\\qup{'d}", "\\cu e", "\\qu f"}},
        {"first note F", {{0, 30}, {32, 31}, {32, 0, true}},
         [](qtv::ScoreModel& sm) { sm.flgacc(1, 1) |= (1u << qtv::kXtupDBit) | (1u << qtv::kXtupFBit); },
         {"\\xnum{8.00}a3\\unbkt{`g}{16.00}2\\qup{'d}", "\\cu e"}},
    };
    for (const auto& c : cases) {
        BeamBar b = grouped(c.notes);
        qtv::bitset(b.run.sm.flgrest(1, 1), qtv::kXtupStartBit);
        c.marks(b.run.sm);
        b.forced(1, 0.0, 32.0, 'x');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        ASSERT_EQ(b.run.bm.beamdir(1, 1), 'u') << c.name;
        EXPECT_EQ(firstpieces(b, c.expect.size()), c.expect) << c.name;
        EXPECT_FALSE(b.run.bm.beamdrawn(1)) << c.name;
    }
}

// Option "a" on the first note keeps even a group of eighths off a beam:
// "\cu" heads, multiplicity 1. Number and bracket as for quarters, over
// 16/3 and 32/3 (slope 0.1875: code nint(6.75) = 7, height 27 - 1 = 26).
TEST(BeamOut, OptionAWritesAnXtupletWithoutBeam) {
    BeamBar b = grouped({{0, 30}, {0, 31}, {16, 32}, {48, 0, true}});
    qtv::bitset(b.run.sm.flgrest(1, 1), qtv::kXtupStartBit);
    qtv::bitset(b.run.sm.flgbeam(1, 1), qtv::kOptABit);
    b.forced(1, 0.0, 16.0, 'x');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    const std::vector<std::string> expect = {"\\xnum{5.33}a3\\unbkt{`g}{10.67}7\\cu{'d}", "\\cu e", "\\cu f"};
    EXPECT_EQ(firstpieces(b, 3), expect);
}

// An unbeamed group that opens with a rest: the beam start writes the rest
// by the group's multiplicity (0: "\qp") and the first-note writer adds
// nothing; the notes follow on their own. The number and bracket come
// first, as for three quarters: the rest's place, note 2 (e), is the
// middle; the slope is that of notes 2 and 3.
TEST(BeamOut, UnbeamedXtupletStartingWithARest) {
    BeamBar b = xtuplet({{0, 0, true}, {0, 31}, {32, 32}, {32, 0, true}}, 32);
    const std::vector<std::string> expect = {"\\xnum{10.67}a3\\unbkt{`g}{21.33}3\\qp", "\\qu{'e}", "\\qu f"};
    EXPECT_EQ(firstpieces(b, 3), expect);
    EXPECT_EQ(b.run.bm.xtupstate(1), 0);
}

// A beamed triplet of eighths that opens with a rest. The placement uses
// notes 2 and 3 at x 16/3 and 32/3, levels 31 and 32: slope 0.1875, code 2;
// height nint((63 - 1.6)/2) = nint(30.7) = 31; stems 6.53 and 6.07. The
// rest is written with the share 2^(4-1) = 8 ("\ds"), and the beam opens
// at note 2 at the line's height there: nint(31 + 2 x (16/3)/20) = 32 (f).
// The number, below at nint(31 - 4) = 27 (a), comes before the rest.
TEST(BeamOut, BeamedXtupletStartingWithARest) {
    BeamBar b = xtuplet({{0, 0, true}, {0, 31}, {16, 32}, {48, 0, true}}, 16);
    ASSERT_EQ(b.beams(1), "1-3u");
    const std::vector<std::string> expect = {"\\xnum{5.33}a3\\ds", "\\ibu1f2\\qb1e", "\\tbu1\\qb1f"};
    EXPECT_EQ(firstpieces(b, 3), expect);
    EXPECT_EQ(b.run.bm.beamfirst(1, 1), 2);
    EXPECT_EQ(b.run.bm.xtupstate(1), 0);
}

// Two rests open a quadruplet in 16 (multiplicity 2, share 4: "\qs"). The
// start moves to the second rest without a number of its own, then to
// note 3. Placement over x 8 and 12, levels 31, 32: slope 0.25, code
// nint(2.5) = 3; height nint((63 - 3 x 20/20)/2) = 30; the beam opens at
// nint(30 + 3 x 8/20) = nint(31.2) = 31 (e) with two beams. The number 4
// stands between notes 2 and 3: the rest's level for two beams under an up
// beam is 35 - 3 = 32, the mean with e 31.5, so nint(31.5 - 4) = 28 (b), at
// 4 + 2 = 6.
TEST(BeamOut, XtupletStartMovesOverRests) {
    BeamBar b = xtuplet({{0, 0, true}, {0, 0, true}, {0, 31}, {16, 32}, {48, 0, true}}, 16);
    const std::vector<std::string> expect = {"\\xnum{6.00}b4\\qs", "\\qs", "\\ibbu1e3\\qb1e", "\\tbu1\\qb1f"};
    EXPECT_EQ(firstpieces(b, 4), expect);
    EXPECT_TRUE(qtv::bittest(b.run.sm.flgrest(1, 2), qtv::kXtupStartBit));
    EXPECT_TRUE(qtv::bittest(b.run.sm.flgbeam(1, 2), qtv::kXtupNoNumberBit));
    EXPECT_EQ(b.run.bm.xtup(1).started, 1);
}

// "r8x2 e": the rest leaves a single note, which is written on its own by
// the last-note writer with the share 2^(4-1) = 8, stem up below the
// middle line; no beam is opened. The rest stands at 35 - 1 = 34, the mean
// with e 32.5 lies near the line, so the number 2 goes to the beam side:
// offset 4 moved half a head (3 units at 6 points per head and 1 point
// per unit) right, 7; level trunc(31 + 9) = 40 (g'), over the beam of the
// one note at 31.
TEST(BeamOut, XtupletShrunkToOneNote) {
    BeamBar b = xtuplet({{0, 0, true}, {16, 31}, {48, 0, true}}, 16);
    const std::vector<std::string> expect = {"\\xnum{7.00}{'g}2\\ds", "\\cu{`e}"};
    EXPECT_EQ(firstpieces(b, 2), expect);
    EXPECT_EQ(b.run.bm.xtupstate(1), 0);
}

// A rest inside a beamed triplet stands under the beam with its share
// (8: "\ds"), between the notes' beam macros. Notes 1 and 3 at x 0 and
// 32/3, levels 30 and 32: slope 2/(32/3) = 0.1875, code 2; height
// nint((62 - 2 x (32/3)/20)/2) = nint(30.47) = 30. The middle rest stands
// at 34, near the line: the number goes above the beam, at 16/3 + 3 = 8.33,
// level trunc(30 + 2 x 8.33/20 + 9) = 39 (f').
TEST(BeamOut, RestInsideABeamedXtuplet) {
    BeamBar b = xtuplet({{0, 30}, {0, 0, true}, {16, 32}, {48, 0, true}}, 16);
    const std::vector<std::string> expect = {"\\xnum{8.33}{'f}3\\ibu1{`d}2\\qb1d", "\\ds", "\\tbu1\\qb1f"};
    EXPECT_EQ(firstpieces(b, 3), expect);
}

// A note of an unbeamed group with more beams than a head can show stops
// the run. Twelve notes in an eighth give multiplicity trunc(0.952 log2 12
// - 2 + 13.429) - 10 = 4 at the first note. Twelve in a quarter give 3,
// but an "F" on note 11 (13 counted, still 3) puts the last note at 4.
TEST(BeamOut, UnbeamedXtupletWithTooManyBeamsStops) {
    struct Case {
        const char* name;
        int total;
        int fnote;  // note with option F, 0 none
        const char* message;
    };
    const std::vector<Case> cases = {
        {"first note", 8, 0, "\n (Error in beamn1, send source to Dr. Rix)\n"},
        {"last note", 16, 11, "\n (Error in beamend, send source to Dr. Rix)\n"},
    };
    for (const auto& c : cases) {
        std::vector<BeamNote> notes(11, BeamNote{0, 30});
        notes.push_back({c.total, 30});
        notes.push_back({64 - c.total, 0, true});
        BeamBar b = grouped(notes);
        auto& sm = b.run.sm;
        qtv::bitset(sm.flgrest(1, 1), qtv::kXtupStartBit);
        qtv::bitset(sm.flgbeam(1, 1), qtv::kOptABit);
        if (c.fnote) sm.flgacc(1, c.fnote) |= (1u << qtv::kXtupDBit) | (1u << qtv::kXtupFBit);
        b.forced(1, 0.0, c.total, 'x');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        EXPECT_THROW(writevoice(b), qtv::RunStop) << c.name;
        EXPECT_EQ(b.out.str(), c.message) << c.name;
    }
}

// A forced beam that opens with a rest writes the rest on its own, with its
// own duration, and opens the beam at the first note. Notes 2-4 at x 8,
// 16, 24, levels 30-32: pair slopes 1/8, code nint(1.25) = 1; height
// nint((93 - 48/20)/3) = 30; at note 2 the line stands at nint(30.4) = 30
// (d). A height number "+3" is copied to the notes and counted once: 33,
// then nint(33.4) = 33 (g).
TEST(BeamOut, ForcedBeamOpeningWithARest) {
    struct Case {
        const char* name;
        int a1;
        const char* open;
    };
    const std::vector<Case> cases = {
        {"plain", 0, "\\ibu1d1\\qb1d"},
        {"+3", 33, "\\ibu1g1\\qb1d"},
    };
    for (const auto& c : cases) {
        BeamBar b = grouped({{8, 0, true}, {8, 30}, {8, 31}, {8, 32}, {32, 0, true}});
        auto& sm = b.run.sm;
        for (int ip = 1; ip <= 4; ++ip) qtv::bitset(sm.flgchd(1, ip), qtv::kInForcedBeamBit);
        sm.flgchd(1, 1) |= static_cast<std::uint32_t>(c.a1) << 11;
        b.forced(1, 0.0, 32.0, 'u');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        const std::vector<std::string> expect = {"\\ds", c.open, "\\qb1e", "\\tbu1\\qb1f"};
        EXPECT_EQ(firstpieces(b, 4), expect) << c.name;
    }
}

// The number's options and forms at the first note of a triplet, eighths
// d e f under an up beam (height 30 "d", slope code 2) or quarters d e f
// written note by note (number level 27, bracket height 26, slope code 3,
// span 21.33 columns), as worked out in the cases above. Heads are 6 points
// wide, one point per xpos unit, so half a head is 3 units.
TEST(BeamOut, XtupletNumberOptionsAndForms) {
    struct Case {
        const char* name;
        bool quarters;
        void (*marks)(qtv::Run&);
        const char* first;  // the text at the first note
    };
    const std::vector<Case> cases = {
        // "nf": the number goes to the beam side, 9 levels above the line at
        // its place, moved half a head right: 16/3 + 3 = 8.33, trunc(30 + 2
        // x 8.33/20 + 9) = 39.
        {"flipped, beamed", false,
         [](qtv::Run& r) { qtv::bitset(r.sm.flgrest(1, 1), qtv::kXtupFlipBit); },
         "\\xnum{8.33}{'f}3\\ibu1{`d}2\\qb1d"},
        // "n+2+.5": two levels up (27 + 2 = 29, c), half a head right (5 tenths
        // + 16 = 21 in the field: (2.1 - 1.6) x 6 = 3 units).
        {"shifted", false,
         [](qtv::Run& r) {
             std::uint32_t& w = r.sm.flgrest(1, 1);
             w |= (1u << qtv::kXtupVShiftBit) | (18u << 2) | (1u << qtv::kXtupHShiftBit) | (21u << 9);
         },
         "\\xnum{8.33}c3\\ibu1d2\\qb1d"},
        // "n12": the alternate number, two digits in braces.
        {"alternate number", false, [](qtv::Run& r) { r.sm.flgacc(1, 1) |= 12u << 22; },
         "\\xnum{5.33}a{12}\\ibu1d2\\qb1d"},
        // "n" alone: no number on a beamed group.
        {"no number, beamed", false,
         [](qtv::Run& r) { qtv::bitset(r.sm.flgbeam(1, 1), qtv::kXtupNoNumberBit); }, "\\ibu1d2\\qb1d"},
        // ... nor number and bracket on an unbeamed one.
        {"no number, unbeamed", true,
         [](qtv::Run& r) { qtv::bitset(r.sm.flgbeam(1, 1), qtv::kXtupNoNumberBit); }, "\\qu d"},
        // "AT": the tuplet form of the number for an unbeamed group.
        {"tuplet form", true, [](qtv::Run& r) { r.ws.tuplets = true; },
         "\\xnumt{10.67}a3\\unbkt{`g}{21.33}3\\qu{'d}"},
        // "AT" with "nf": the number above, nint(31 - 1 - 3 + 11) = 38 (e');
        // the bracket over it at 38 - 1 + 4 = 41, written one lower (g').
        {"tuplet form, flipped", true,
         [](qtv::Run& r) {
             r.ws.tuplets = true;
             qtv::bitset(r.sm.flgrest(1, 1), qtv::kXtupFlipBit);
         },
         "\\xnumt{10.67}{'e}3\\ovbkt g{21.33}3\\qu{`d}"},
        // A beamed group keeps "\xnum" under "AT".
        {"tuplet form, beamed", false, [](qtv::Run& r) { r.ws.tuplets = true; }, "\\xnum{5.33}a3\\ibu1d2\\qb1d"},
        // "s+2" and "s-5" adjust the bracket's slope code: 5, and -2 in braces.
        {"slope up", true, [](qtv::Run& r) { r.sm.flgstem(1, 1) |= (1u << qtv::kXtupSlopeBit) | (18u << 5); },
         "\\xnum{10.67}a3\\unbkt{`g}{21.33}5\\qu{'d}"},
        {"slope down", true, [](qtv::Run& r) { r.sm.flgstem(1, 1) |= (1u << qtv::kXtupSlopeBit) | (11u << 5); },
         "\\xnum{10.67}a3\\unbkt{`g}{21.33}{-2}\\qu{'d}"},
        // On the first system, indented by a quarter, the slope is 0.09375 /
        // 0.75 = 0.125: code nint(4.5) = 5, height 27 - nint(1.33) = 26.
        {"first system", true,
         [](qtv::Run& r) {
             r.ws.isyst = 1;
             r.ws.sysindent = 0.25;
         },
         "\\xnum{10.67}a3\\unbkt{`g}{21.33}5\\qu{'d}"},
        // Columns twice as wide halve the bracket's length.
        {"wide columns", true, nullptr, "\\xnum{10.67}a3\\unbkt{`g}{10.67}3\\qu{'d}"},
    };
    for (const auto& c : cases) {
        BeamBar b = c.quarters ? grouped({{0, 30}, {0, 31}, {32, 32}, {32, 0, true}})
                               : grouped({{0, 30}, {0, 31}, {16, 32}, {48, 0, true}});
        b.run.bs.setup.unitpt = 1.0;
        b.run.bs.setup.headwidthpt = 6.0;
        qtv::bitset(b.run.sm.flgrest(1, 1), qtv::kXtupStartBit);
        if (c.marks) c.marks(b.run);
        else b.clk.column = 2.0;
        b.forced(1, 0.0, c.quarters ? 32.0 : 16.0, 'x');
        qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
        EXPECT_EQ(firstpieces(b, 1).front(), c.first) << c.name;
    }
}

// A rest's level for placing a number: its position code beside the middle
// line, moved by its number of beams towards the side given.
TEST(BeamOut, RestLevelForXtupletNumbers) {
    struct Row {
        int level;
        bool rest;
        int side, mult;
        double expect;
    };
    const Row rows[] = {
        {31, false, -1, 1, 31},   // a note keeps its level
        {0, true, -1, 0, 33},     // quarters and longer: 2 x side
        {0, true, 1, 1, 36},      // mult x side
        {0, true, -1, 2, 32},     // 2 x side - 1
        {0, true, 1, 4, 40},      // 4 x side + 1
        {102, true, 1, 3, 40},    // "r+2": code 2, 35 + 2 + 3
        {98, true, -1, 1, 32},    // "r-2": code -2, 35 - 2 - 1
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(qtv::restlevel(r.level, r.rest, r.side, 35, r.mult), r.expect) << r.level << " " << r.mult;
}

// Offsets and lengths: "0" and F3.2 below 0.995, F4.2 below 9.995, else
// F5.2; one left of the group's first note keeps its sign.
TEST(BeamOut, XtupletOffsetText) {
    EXPECT_EQ(qtv::xtupoffset(0.75), "0.75");
    EXPECT_EQ(qtv::xtupoffset(0.0), "0.00");
    EXPECT_EQ(qtv::xtupoffset(0.996), "1.00");
    EXPECT_EQ(qtv::xtupoffset(5.333), "5.33");
    EXPECT_EQ(qtv::xtupoffset(10.667), "10.67");
    EXPECT_EQ(qtv::xtupoffset(-0.25), "-0.25");
}

// Two sixteenth triplets under one forced beam, f4 g a b c' d' rising a
// level every 8/3 units: every pair slope is 0.375, code nint(3.75) = 4,
// height nint((207 - 4 x 40/20)/6) = 33. Both middle notes lie within 3
// levels of the middle line, so both numbers go above the beam, half a
// head right of the middle note (8/3 + 3 = 5.67), at trunc(line + 10) + 1
// for two beams. The line is taken where the number stands in the beam:
// 33 + 4 x 5.67/20 gives 45 for the first; the second triplet starts 8
// units on, 33 + 4 x 13.67/20 gives 46.
TEST(BeamOut, SecondXtupletOfABeamTakesTheLineAtItsPlace) {
    BeamBar b = grouped({{0, 32}, {0, 33}, {8, 34}, {0, 35}, {0, 36}, {8, 37}, {48, 0, true}});
    qtv::bitset(b.run.sm.flgrest(1, 1), qtv::kXtupStartBit);
    qtv::bitset(b.run.sm.flgrest(1, 4), qtv::kXtupStartBit);
    b.forced(1, 0.0, 16.0, 'x');
    qtv::beamvoice(b.run, b.clk, 1, 0.0, 2, 1);
    ASSERT_EQ(b.beams(1), "1-6u");
    auto pieces = firstpieces(b, 4);
    EXPECT_EQ(pieces[0].rfind("\\xnum{5.67}{''e}3\\ibbu1{``g}4", 0), 0u) << pieces[0];
    EXPECT_EQ(pieces[3].rfind("\\xnum{5.67}{'f}3", 0), 0u) << pieces[3];  // after a' (octave 1)
}
