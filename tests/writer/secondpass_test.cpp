// The second-pass driver over hand-built blocks: bar lines, system breaks,
// page breaks and the final file, each line derived from the writing rules.
#include "writer/secondpass.h"

#include <gtest/gtest.h>

#include <sstream>

#include "language/model.h"
#include "source/outfiles.h"
#include "source/store.h"
#include "testutil.h"

namespace {

// The frame's text alone: these blocks have no notes to typeset.
const qtv::BarNotesWriter nonotes = [](const qtv::SecondPassContext&, int, int) {};


using Lines = std::vector<std::string>;

// One treble staff in 4/4, six bars in three systems of two bars; page 1
// holds systems 1 and 2 (glue 4.0), page 2 system 3 (glue 6.0).
struct Piece {
    qtvtest::TempDir dir;
    std::ostringstream console;
    std::unique_ptr<qtv::Run> run = std::make_unique<qtv::Run>();

    Piece() {
        qtv::Run& r = *run;
        r.io.out = &console;
        r.io.workdir = dir.path();
        r.job.jobname.assign("three");
        r.job.jobnamelen = 5;
        std::istringstream src("1 1 4 4 4 4 0 0\n2 3 20 0.0\nPiano\nt\n./\nc4 d e f g a b c /\n");
        qtv::loadsource(r.io, r.src, src);
        qtv::LayoutRecords& lay = r.ws.lay;
        lay.barallow = 1.0;
        lay.linewidthpt = 500.0;
        lay.pageheightpt = 700.0;
        lay.npages = 2;
        lay.nsyst = 3;
        lay.pages = {{2, 4.0, 12.0}, {1, 6.0, 12.0}};
        for (int first : {1, 3, 5}) lay.systems.push_back({first, 5.0, 2, 20.0, 0.0, 0.0, 0.0, 1.0});
    }

    // A block of nbars bars of four notes each in voice 1.
    qtv::ScoreModel& block(int nbars) {
        qtv::startblock(*run);
        qtv::ScoreModel& sm = run->sm;
        sm.nn(1) = 4 * nbars;
        for (int k = 1; k <= nbars; ++k) sm.ipbarend(1, k) = 4 * k;
        sm.nbarv = nbars;
        return sm;
    }
};

TEST(SecondPass, ThreeSystemsOnTwoPages) {
    Piece p;
    qtv::Run& run = *p.run;
    qtv::startsecondpass(run, true);

    p.block(2);
    qtv::writeblock(run, nonotes);

    // A meter change to 3/4 at the start of system 2; the block ends with a
    // right repeat.
    qtv::ScoreModel& b2 = p.block(2);
    b2.mtrnum = b2.mtrnumpr = 3;
    b2.mtrden = b2.mtrdenpr = 4;
    b2.endsym = 'r';
    qtv::writeblock(run, nonotes);

    // A key change to two sharps at the start of system 3, on page 2.
    qtv::ScoreModel& b3 = p.block(2);
    b3.keysigold = 0;
    b3.keysig = 2;
    qtv::bitset(b3.flgchd(1, 1), qtv::kKeyChangeBit);
    qtv::writeblock(run, nonotes);

    qtv::endsecondpass(run);
    qtv::commitoutputs(run.io);
    Lines file = qtvtest::splitlines(qtvtest::readfile(p.dir / "three.tex"));
    const std::string meter = "\\generalmeter{\\meterfrac{3}{4}}%";
    Lines expected = {
        "%%%%%%%%%%%%%%%%%",
        "%",
        "% three.tex",
        "%",
        "%%%%%%%%%%%%%%%%",
        "\\input musixtex",
        "\\input qtv",
        "\\input musixmad",
        "\\normalmusicsize%",
        "\\nopagenumbers",
        "\\tracingstats=2\\relax",
        "\\hsize=500pt",
        "\\vsize700pt",
        "\\def\\nbinstruments{1}",
        "\\setstaffs11",
        "\\setclef10",
        "\\setname1{Piano}",
        "\\generalsignature{ 0}%",
        "\\generalmeter{\\meterfrac{4}{4}}%",
        "\\parindent 0pt",
        "\\elemskip1pt\\afterruleskip1.000pt\\beforeruleskip0pt\\relax",
        "\\stafftopmarg0pt\\staffbotmarg0pt\\interstaff{12.0}\\relax",
        "\\nostartrule",
        "\\readmod{three}",
        "\\startmuflex\\startpiece\\addspace\\afterruleskip%",
        // No title command: the title macro with empty texts and page 1's
        // glue, 4.0.
        "\\znotes\\zcharnote{16}{\\titles{4.0}{}{0}{}{0}{}{0}}\\en%",
        // System 1: the preamble started it.
        "% Bar count 1",
        "% Bar count 2",
        "\\xbar",
        // System 2, on the same page, with the new meter.
        "% Bar count 3",
        meter,
        "\\let\\bnat\\barnoadd\\def\\barnoadd{\\empty}%",
        "\\xchangecontext\\addspace{-\\afterruleskip}\\zalaligne\\let\\barnoadd\\bnat",
        meter,
        "\\addspace{-\\afterruleskip}\\zchangecontext",
        "% Bar count 4",
        "\\xbar",
        // System 3 on page 2: the repeat closes page 1, the key opens page 2.
        "% Bar count 5",
        "\\setrightrepeat",
        "\\xbar\\addspace{-\\afterruleskip}\\generalsignature{2}%",
        "\\zchangecontext\\addspace{-\\afterruleskip}\\zstoppiece\\QTVbarnotrue%",
        "\\vskip2.0\\Interligne\\eject%",
        "\\interstaff{12.0}\\contpiece",
        "\\znotes\\zcharnote{16}{\\titles{6.0}{}{0}{}{0}{}{0}}\\en%",
        "% Bar count 6",
        "\\xbar",
        "\\Endpiece",
        "\\vskip3.0\\Interligne\\eject\\endmuflex",
        "\\bye",
    };
    EXPECT_EQ(file, expected);

    // Each system's points per unit: (500 - 0.4 x 2 - extra) / (1 x 2 + 20);
    // the right repeat (1.32 x 6 - 0.4 pt) counts in system 2.
    EXPECT_NEAR(run.ws.sysppu(1), 499.2 / 22.0, 1e-9);
    EXPECT_NEAR(run.ws.sysppu(2), (499.2 - 7.52) / 22.0, 1e-9);
    EXPECT_NEAR(run.ws.sysppu(3), 499.2 / 22.0, 1e-9);
    EXPECT_EQ(run.ws.beamgroupcode, 2);  // 3/4 groups by dotted halves

    EXPECT_EQ(p.console.str(),
              "\n Starting second QTV pass\n\n"
              "  Bar 1  Bar 2  Bar 3  Bar 4  Bar 5  Bar 6"
              "\n Writing ./three.tex\n Done with second QTV pass.\n");
}

TEST(SecondPass, MeasuringModeWritesNothing) {
    Piece p;
    qtv::Run& run = *p.run;
    run.job.optimflag = true;
    qtv::startsecondpass(run, false);
    for (int b = 0; b < 3; ++b) {
        p.block(2);
        qtv::writeblock(run, nonotes);
    }
    qtv::endsecondpass(run);
    EXPECT_TRUE(run.tex.body.empty());
    EXPECT_EQ(p.console.str(), "");
    EXPECT_FALSE(std::filesystem::exists(p.dir / "three.tex"));
    EXPECT_NEAR(run.ws.sysppu(3), 499.2 / 22.0, 1e-9);
}

// A volta opened in the last system is closed at the piece end, and the
// last block's end symbol decides the last bar line.
TEST(SecondPass, PieceEndClosesTheVolta) {
    Piece p;
    qtv::Run& run = *p.run;
    qtv::startsecondpass(run, true);
    qtv::ScoreModel& sm = p.block(6);
    sm.nvolta = 1;
    sm.voltatext.grow(1);
    sm.voltatext(1).assign("2");
    qtv::bitset(sm.flgbeam(1, 21), qtv::kVoltaStartBit);  // first note of bar 6
    qtv::bitset(sm.flgbeam(1, 9), qtv::kLeftRepeatBit);   // first note of bar 3, a system start
    sm.endsym = 'd';
    qtv::writeblock(run, nonotes);
    qtv::endsecondpass(run);
    const Lines& body = run.tex.body;
    Lines tail(body.end() - 7, body.end());
    EXPECT_EQ(tail, (Lines{"% Bar count 6", "\\Setvolta2%", "\\xbar", "\\endvoltabox", "\\setdoublebar\\endpiece",
                           "\\vskip3.0\\Interligne\\eject\\endmuflex", "\\bye"}));
    // The left repeat at the start of system 2 opens the new line.
    auto at = std::find(body.begin(), body.end(), "% Bar count 3");
    ASSERT_NE(at, body.end());
    EXPECT_EQ(Lines(at, at + 3), (Lines{"% Bar count 3", "\\alaligne", "\\advance\\barno-1\\leftrepeat"}));
}

// A slur open high in the top voice lifts the bar number at the next line
// start: the level of its end mark in the block (44) over the treble middle
// line (35) and the base raise (3) leaves 44 - 38 - 1 = 5 internotes, so the
// raise is 5 + 3; an end mark of another slur ID is passed over.
TEST(SecondPass, HighSlurRaisesTheBarNumberAtALineStart) {
    Piece p;
    qtv::Run& run = *p.run;
    qtv::startsecondpass(run, true);
    qtv::ScoreModel& sm = p.block(4);
    auto endmark = [&sm](int ip, int id, int level) {
        ++sm.nslurent;
        sm.slurent.append(static_cast<std::uint32_t>(ip) << 3 | 1u << 13 | static_cast<std::uint32_t>(id) << 19);
        sm.slurpos.append(static_cast<std::uint32_t>(level) << 19);
        sm.slurshape.append();
        sm.slurtie.append();
    };
    endmark(10, 33, 50);
    endmark(10, 32, 44);
    // The slur writer finds the slur open while it writes bar 2.
    qtv::writeblock(run, [](const qtv::SecondPassContext& r, int ibar, int) {
        if (ibar != 2) return;
        r.ws.topslurlev = 40;
        r.ws.topslurid = 32;
    });
    const Lines& body = run.tex.body;
    auto at = std::find(body.begin(), body.end(), "% Bar count 3");
    ASSERT_NE(at, body.end());
    EXPECT_EQ(Lines(at, at + 4), (Lines{"% Bar count 3", "\\def\\raisebarno{8.5\\internote}%", "\\alaligne",
                                        "\\def\\raisebarno{3.5\\internote}%"}));
}

}  // namespace
