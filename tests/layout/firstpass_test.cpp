// The first-pass driver over a real header and synthetic blocks: bar counts
// and numbers with a pickup and a multibar rest, the progress lines, the
// layout records of a whole score, and the stops of the driver.
#include "layout/firstpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "layout/progress.h"
#include "layout/records.h"
#include "source/store.h"
#include "testutil.h"

namespace {

// One block as the parser would leave it: one staff, the notes of each bar.
struct Block {
    std::vector<std::vector<int>> bars;
    int mbrbar = 0, mbrnbars = 0;
    bool mbrunfinished = false;
};

// Stands in for the block parser: hands out the given blocks one by one.
qtv::BlockParser fakeparser(std::vector<Block> blocks) {
    auto next = std::make_shared<std::size_t>(0);
    auto all = std::make_shared<std::vector<Block>>(std::move(blocks));
    qtv::BlockParser p;
    // The bar lengths of the header meter, as the parser takes them.
    p.start = [](const qtv::FirstPassContext& run) {
        run.fp.lenbarsav = run.hdr.lenbar;
        run.fp.lenpickup = run.hdr.lenpickup;
        run.fp.lenbar = run.hdr.lenpickup != 0 ? run.hdr.lenpickup : run.hdr.lenbar;
    };
    p.reset = [](const qtv::FirstPassContext& run) {
        run.fp.nvmx(1) = 1;
        run.fp.ivmx(1, 1) = 1;
        run.fp.mbrbar = run.fp.mbrnbars = run.fp.mbrest = 0;
    };
    p.parse = [next, all](const qtv::FirstPassContext& run) {
        if (*next >= all->size()) {
            run.fp.endofsource = true;
            return false;
        }
        const Block& b = (*all)[(*next)++];
        int ip = 0;
        for (std::size_t k = 0; k < b.bars.size(); ++k) {
            for (int d : b.bars[k]) run.fp.nodur(1, ++ip) = d;
            run.fp.nib(1, static_cast<long>(k + 1)) = ip;
        }
        run.fp.nbarblock = static_cast<int>(b.bars.size());
        run.fp.mbrbar = b.mbrbar;
        run.fp.mbrnbars = b.mbrnbars;
        run.fp.mbrest = b.mbrunfinished ? b.mbrnbars : 0;
        return false;
    };
    return p;
}

struct Pass {
    qtvtest::TempDir dir;
    std::ostringstream out;
    std::unique_ptr<qtv::Run> run = std::make_unique<qtv::Run>();
    int status = 0;

    // Header: one staff, meter 4/4, the pickup, key, pages, systems, size 20.
    Pass(const std::string& numbers, std::vector<Block> blocks, bool optim = false) {
        qtvtest::writefile(dir / "qtvaerr.dat", "    99\n");
        run->io.out = &out;
        run->io.workdir = dir.path();
        run->io.log.open(dir / "song.qtl");
        run->job.jobname.assign("song");
        run->job.jobnamelen = 4;
        run->job.optimflag = optim;
        std::istringstream src(numbers + "\nPiano\nt\n./\n");
        qtv::loadsource(run->io, run->src, src);
        bool firstcall = true;
        try {
            qtv::firstpasswith(*run, firstcall, fakeparser(std::move(blocks)));
            EXPECT_FALSE(firstcall);
        } catch (const qtv::RunStop& stop) {
            status = stop.status;
        }
        run->io.log.close();
    }
    std::string log() const { return qtvtest::readfile(dir / "song.qtl"); }
    std::string errfile() const { return qtvtest::readfile(dir / "qtvaerr.dat"); }
};

const std::vector<int> kQuarters{16, 16, 16, 16};
const std::vector<int> kHalves{32, 32};

// The one-note road: one bar of four quarters is 64 units in one run of four
// increments of 16, 4 x 2.828 units plus the bar allowance 1.
TEST(FirstPass, OneBarOfQuarters) {
    Pass p("1 1 4 4 4 4 0 0 1 1 20 0.0", {{{kQuarters}}});
    ASSERT_EQ(p.status, 0);
    const qtv::Layout& lay = p.run->lay;
    EXPECT_EQ(lay.ibarcnt, 1);
    EXPECT_NEAR(lay.barwidth(1), 1.0 + 4 * 2.8284271, 1e-6);
    EXPECT_EQ(lay.spcount(lay.ientry(1)), 4);
    EXPECT_EQ(lay.spdur(lay.ientry(1)), 16.0);
    EXPECT_EQ(lay.nbarsys(1), 1);
    EXPECT_EQ(p.errfile(), "     0\n");
    EXPECT_EQ(p.out.str(), "\n Starting first QTV pass\n\n  Bar 1\n Done with first pass\n\n");
    EXPECT_EQ(p.log(), " Starting first QTV pass\n\n  Bar 1\n Done with first pass\n\n");
    EXPECT_EQ(p.run->src.srcnext, 1);
    EXPECT_EQ(p.run->src.srcpos, 0);
}

// Two blocks, two systems on one page. Bars: 1 + 4 x sqrt 8 = 12.31 twice,
// then 1 + 2 x 4 = 9 twice; the first system aims at 42.63 / 2 = 21.31 and
// stops at bar 2 (24.63 is nearer than 12.31 or 33.63).
// System 1: F = 0.1 + 0.8 + 0.72 (first system) = 1.62, A = 524 - 32.4 - 0.8
// = 490.8, W = 2 x 4 sqrt 8 = 22.627, 490.8 / 24.627 = 19.929 pt per unit.
// System 2: F = 0.1 + 0.8 + 0.225 (last system) = 1.125, A = 500.7, W = 16,
// 500.7 / 18 = 27.8167.
// Page: a = 2 - 1 + 0.75, w = 148 - 8 - 4 - 1.6 (treble clef) = 134.4,
// glue r / 2 = 38.4, staff distance (2.714 a + 1.071 w) / a + 4 = 88.9668.
TEST(FirstPass, LayoutFileOfATwoBlockScore) {
    Pass p("1 1 4 4 4 4 0 0 1 2 20 0.0", {{{kQuarters, kQuarters}}, {{kHalves, kHalves}}});
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.run->lay.layoutfile,
              "song\n"
              " 4\n"
              "   1.00000   6.00000   0.40000   0.40000   0.20000   0.50000\n"
              "   0.25000   16   16    0\n"
              " 1 524.000000 740.000000 2\n"
              " 2 38.400000 88.966800\n"
              "    1\n"
              " 1.99290E+01\n"
              "    2   2.263E+01   1.620E+00   0.000E+00   0.000E+00   1.000E+00\n"
              "    3\n"
              " 2.78167E+01\n"
              "    2   1.600E+01   1.125E+00   0.000E+00   0.000E+00   1.000E+00\n");
    EXPECT_EQ(p.run->lay.flagfile, "    0\n");
    // The second pass finds system 2 and then the end of the file.
    qtv::LayoutRecords rec;
    qtv::readallrecords(p.run->lay, rec);
    ASSERT_EQ(rec.systems.size(), 2u);
    EXPECT_EQ(rec.systems[1].firstbar, 3);
    EXPECT_EQ(rec.systems[1].nbars, 2);
}

// A pickup of one beat is bar 0 (field 1), measured as 16 units; a multibar
// rest of 8 bars at shown bar 5 reports 5-12 and the next bar is 13.
TEST(FirstPass, PickupAndMultibarRestNumbering) {
    std::vector<Block> blocks{{{{16}, kQuarters, kQuarters, kQuarters, kQuarters}},
                              {{{64}}, 1, 8},
                              {{kQuarters}}};
    Pass p("1 1 4 4 4 4 1 0 1 2 20 0.0", blocks);
    ASSERT_EQ(p.status, 0);
    const qtv::Layout& lay = p.run->lay;
    EXPECT_EQ(lay.ibarcnt, 7);
    EXPECT_EQ(lay.baroffset, 1 - 7);
    EXPECT_NEAR(lay.barwidth(1), 1.0 + 2.8284271, 1e-6);
    EXPECT_NEAR(lay.barwidth(2), 1.0 + 4 * 2.8284271, 1e-6);
    const std::string display = "  Bar0  Bar 1  Bar 2  Bar 3  Bar 4\n Multibar rest, bars   5-  12  Bar 13";
    EXPECT_EQ(p.out.str(), "\n Starting first QTV pass\n\n" + display + "\n Done with first pass\n\n");
    EXPECT_EQ(p.log(), " Starting first QTV pass\n\n" + display + "\n Done with first pass\n\n");
}

TEST(FirstPass, OptimisingShowsNoProgress) {
    Pass p("1 1 4 4 4 4 0 0 1 1 20 0.0", {{{kQuarters, kQuarters}}}, true);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.out.str(), "");
    EXPECT_EQ(p.run->lay.nbarsys(1), 2);
}

// npages 0 with 4 bars per system: 17 bars make 5 systems on one page.
TEST(FirstPass, ComputedSystemsAndPages) {
    std::vector<Block> blocks;
    for (int b = 0; b < 17; ++b) blocks.push_back({{kQuarters}});
    Pass p("1 1 4 4 4 4 0 0 0 4 20 0.0", blocks, true);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.run->lay.nsyst, 5);
    EXPECT_EQ(p.run->lay.npages, 1);
    EXPECT_EQ(p.run->lay.page(1).nsys, 5);
}

TEST(FirstPass, DriverStops) {
    {
        Pass p("1 1 4 4 4 4 0 0 1 1 20 0.0", {{{{64}}, 1, 4, true}}, true);
        EXPECT_EQ(p.status, 1);
        // The one-blank line shows with the leading blank of the free layout.
        EXPECT_EQ(p.out.str(), "  \n You must enter the same multibar rest in ALL parts\n");
    }
    {
        std::vector<Block> blocks(267, Block{std::vector<std::vector<int>>(15, std::vector<int>{64})});
        Pass p("1 1 4 4 4 4 0 0 1 1 20 0.0", blocks, true);
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.out.str(), " More than 4000 bars in the piece; that is the limit\n");
        EXPECT_EQ(p.run->lay.ibarcnt, 3990);
    }
}

// Later runs (optimisation) need a page count and no global include file;
// each run starts from the source as loaded, so include lines are never
// inserted twice.
TEST(FirstPass, LaterRunsOfThePass) {
    qtvtest::TempDir dir;
    std::filesystem::create_directory(dir / "mods");
    qtvtest::writefile(dir / "mods" / "qtv.mod", "Aa2\n");
    struct Row {
        std::string numbers, moddir, console;
    } rows[] = {
        {"1 1 4 4 4 4 0 0 0 1 20 0.0", "", " Sorry, must have npages>0 for optimization.\n"},
        {"1 1 4 4 4 4 0 0 1 1 20 0.0", (dir / "mods").string() + "/",
         " Opening global include file " + (dir / "mods").string() +
             "/qtv.mod\n Adding include data\n Aa2\n Closing " + (dir / "mods").string() +
             "/qtv.mod\n Sorry, cannot optimize if there is a qtv.mod file\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.console);
        auto run = std::make_unique<qtv::Run>();
        std::ostringstream out;
        run->io.out = &out;
        run->io.workdir = dir.path();
        run->io.qtvmoddir = r.moddir;
        run->job.optimflag = true;
        std::istringstream src(r.numbers + "\nPiano\nt\n./\n");
        qtv::loadsource(run->io, run->src, src);
        bool firstcall = true;
        qtv::firstpasswith(*run, firstcall, fakeparser({{{kQuarters}}}));
        int lines = run->src.nsrclines;
        out.str("");
        try {
            qtv::firstpasswith(*run, firstcall, fakeparser({{{kQuarters}}}));
            FAIL() << "no stop";
        } catch (const qtv::RunStop& stop) {
            EXPECT_EQ(stop.status, 1);
        }
        EXPECT_EQ(out.str(), r.console);
        EXPECT_EQ(run->src.nsrclines, lines);
    }
}

TEST(Progress, BarNumbersWrapBefore80Columns) {
    std::ostringstream out;
    qtv::Io io;
    io.out = &out;
    int col = 81;
    for (int b = 1; b <= 14; ++b) qtv::bardisplay(io, col, b);
    // Bars 1-9 take 7 columns, 10 and 11 take 8 (79 in all); bar 12 would
    // reach 87 and starts a new line.
    EXPECT_EQ(out.str(), "\n  Bar 1  Bar 2  Bar 3  Bar 4  Bar 5  Bar 6  Bar 7  Bar 8  Bar 9  Bar 10  Bar 11\n"
                         "  Bar 12  Bar 13  Bar 14");
    EXPECT_EQ(col, 24);
}

TEST(Progress, ABarNumberTakesOneColumnMoreThanItsDigits) {
    struct Row {
        int bar;
        const char* text;
    };
    // Bar 0 (a pickup bar) has a field of one column.
    for (const Row& r : {Row{0, "  Bar0"}, Row{9, "  Bar 9"}, Row{99, "  Bar 99"}, Row{100, "  Bar 100"},
                         Row{999, "  Bar 999"}, Row{1000, "  Bar 1000"}, Row{4000, "  Bar 4000"}}) {
        std::ostringstream out;
        qtv::Io io;
        io.out = &out;
        int col = 0;
        qtv::bardisplay(io, col, r.bar);
        EXPECT_EQ(out.str(), r.text) << r.bar;
        EXPECT_EQ(col, static_cast<int>(out.str().size())) << r.bar;
    }
}

}  // namespace

namespace {

// The pass over real source text with the block parser: a pickup quarter,
// one bar of quarters, a multibar rest of three bars and a whole note.
TEST(FirstPass, RealSourceThroughTheBlockParser) {
    qtvtest::TempDir dir;
    std::ostringstream out;
    auto run = std::make_unique<qtv::Run>();
    run->io.out = &out;
    run->io.workdir = dir.path();
    run->job.jobname.assign("song");
    run->job.jobnamelen = 4;
    std::istringstream src(
        "1 1 4 4 4 4 1 0 1 1 20 0.0\nPiano\nt\n./\n"
        "c4 d e f g /\n"
        "rm3 /\n"
        "c0 /\n");
    qtv::loadsource(run->io, run->src, src);
    bool firstcall = true;
    qtv::firstpass(*run, firstcall);
    EXPECT_EQ(out.str(),
              "\n Starting first QTV pass\n\n  Bar0  Bar 1\n Multibar rest, bars   2-   4  Bar 5\n"
              " Done with first pass\n\n");
    const qtv::Layout& lay = run->lay;
    EXPECT_EQ(lay.ibarcnt, 4);
    // Pickup: one quarter filling its 16 units; bar 1: 4 x sqrt 8 + 1.
    EXPECT_NEAR(lay.barwidth(1), 1.0 + std::sqrt(8.0), 1e-9);
    EXPECT_NEAR(lay.barwidth(2), 1.0 + 4 * std::sqrt(8.0), 1e-9);
    // The whole note: one increment of 64, sqrt 32.
    EXPECT_NEAR(lay.barwidth(4), 1.0 + std::sqrt(32.0), 1e-9);
    EXPECT_EQ(lay.nbarsys(1), 4);
    EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "     0\n");
}

}  // namespace
