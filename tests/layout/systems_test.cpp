// Systems and pages: completing the counts, the greedy choice of system
// breaks with forced line breaks, systems per page and page spacing.
#include "layout/systems.h"

#include "language/breaks.h"

#include <gtest/gtest.h>

#include "include/runstop.h"
#include "layouttestutil.h"

namespace {

using layouttest::freshlayout;

// n bars of equal width (one run of four quarters each).
std::unique_ptr<qtv::Layout> equalbars(int n, int nsyst, int npages) {
    auto lay = freshlayout();
    for (int b = 1; b <= n; ++b) {
        lay->barwidth(b) = 12.0;
        lay->shortdur(b) = 16.0;
        int e = lay->ientry(b);
        lay->spcount.grow(e);
        lay->spdur.grow(e);
        lay->spfac.grow(e);
        lay->spcount(e) = 4;
        lay->spdur(e) = 16.0;
        lay->spfac(e) = 1.0;
        lay->ientry(b + 1) = e + 1;
        lay->nspentry = e;
    }
    lay->ibarcnt = n;
    lay->nsyst = nsyst;
    lay->npages = npages;
    return lay;
}

std::vector<int> barspersystem(const qtv::Layout& lay) {
    std::vector<int> v;
    for (int s = 1; s <= lay.nsyst; ++s) v.push_back(lay.nbarsys(s));
    return v;
}

TEST(Systems, ComputedCounts) {
    struct Row {
        int bars, nsyst, nstaff, wantsyst, wantpages;
    } rows[] = {
        {17, 4, 2, 5, 1},   // 4 bars per system; 7 systems fit a 2-staff page
        {17, 4, 1, 5, 1},   // 12 per page
        {40, 1, 4, 40, 14}, // 3 per page
        {16, 4, 8, 4, 4},   // 1 per page from 8 staves on
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.bars);
        layouttest::Sink sink;
        auto lay = equalbars(r.bars, r.nsyst, 0);
        lay->nstaff = r.nstaff;
        qtv::completecounts(sink.io, *lay);
        EXPECT_EQ(lay->nsyst, r.wantsyst);
        EXPECT_EQ(lay->npages, r.wantpages);
        EXPECT_EQ(lay->lbsys(1), r.wantsyst + 1);
        EXPECT_EQ(lay->lbbar(1), r.bars + 1);
        EXPECT_EQ(lay->pbpage(1), r.wantpages + 1);
        EXPECT_EQ(lay->pbsys(1), r.wantsyst + 1);
    }
}

TEST(Systems, CountErrors) {
    struct Row {
        int bars, nsyst, npages;
        std::string console;
    } rows[] = {
        {8, 0, 0, " When npages=0, must set nsyst=bars/syst, not 0\n"},
        {3, 5, 1, "\n nsyst,ibarcnt: 5 3\n There are more systems than bars.\n"},
        {8, 2, 3, " npages > nsyst in input.  Please fix the input.\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.console);
        layouttest::Sink sink;
        auto lay = equalbars(r.bars, r.nsyst, r.npages);
        EXPECT_THROW(qtv::completecounts(sink.io, *lay), qtv::RunStop);
        EXPECT_EQ(sink.out.str(), r.console);
    }
}

TEST(Systems, EqualBarsShareTheSystemsEvenly) {
    layouttest::Sink sink;
    auto lay = equalbars(16, 4, 1);
    qtv::completecounts(sink.io, *lay);
    qtv::layoutsystems(sink.io, *lay, true);
    EXPECT_EQ(barspersystem(*lay), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(lay->sysendbar(2), 8);
    EXPECT_EQ(lay->sys(3).firstbar, 9);
}

// A forced break at system 3 starting with bar 10: systems 1 and 2 share bars
// 1..9 (target 4.5 bars, a tie that the shorter system wins), systems 3 and 4
// bars 10..16 (target 3.5 bars).
TEST(Systems, ForcedLineBreak) {
    layouttest::Sink sink;
    auto lay = equalbars(16, 4, 1);
    lay->nlbreak = 1;
    lay->lbsys(1) = 3;
    lay->lbbar(1) = 10;
    qtv::completecounts(sink.io, *lay);
    qtv::layoutsystems(sink.io, *lay, true);
    EXPECT_EQ(barspersystem(*lay), (std::vector<int>{4, 5, 3, 4}));
}

// The first system's target is narrowed by the indentation: with i = 0.5 and
// 12 bars in 3 systems it aims at 0.5 x 12 / 2.5 = 2.4 bars.
TEST(Systems, IndentedFirstSystemAndMovement) {
    layouttest::Sink sink;
    auto lay = equalbars(12, 3, 1);
    lay->indentfrac = 0.5;
    qtv::completecounts(sink.io, *lay);
    qtv::layoutsystems(sink.io, *lay, true);
    EXPECT_EQ(barspersystem(*lay), (std::vector<int>{2, 5, 5}));
    EXPECT_EQ(lay->sys(1).indent, 0.0);  // the header's is not repeated

    auto mov = equalbars(12, 3, 1);
    mov->nmovement = 1;
    mov->movsys(1) = 2;
    mov->movindent(1) = 0.25;
    qtv::completecounts(sink.io, *mov);
    qtv::layoutsystems(sink.io, *mov, true);
    EXPECT_EQ(mov->sys(2).indent, 0.25);
    EXPECT_EQ(mov->sys(3).indent, 0.0);
}

TEST(Systems, LaterRunsTakeTheGivenBarsPerSystem) {
    layouttest::Sink sink;
    auto lay = equalbars(16, 4, 1);
    int given[] = {2, 6, 3, 5};
    for (int s = 1; s <= 4; ++s) lay->nbarsys(s) = given[s - 1];
    qtv::completecounts(sink.io, *lay);
    qtv::layoutsystems(sink.io, *lay, false);
    EXPECT_EQ(barspersystem(*lay), (std::vector<int>{2, 6, 3, 5}));
    EXPECT_EQ(lay->sysendbar(3), 11);
}

// A later run of the first pass starts from the start values again, keeping
// only the bars per system it was given.
TEST(Systems, AResetAfterARunGivesTheStartValuesBack) {
    auto lay = layouttest::freshlayout();
    EXPECT_EQ(lay->barminspace(7), -1.0);
    lay->ibarcnt = 12;
    lay->nsyst = 3;
    lay->barwidth(5) = 30.0;
    lay->barminspace(7) = 2.0;
    lay->ientry(2) = 9;
    lay->nbarsys(1) = 4;
    qtv::resetlayout(*lay);
    EXPECT_EQ(lay->ibarcnt, 0);
    EXPECT_EQ(lay->nsyst, 0);
    EXPECT_EQ(lay->barwidth(5), 0.0);
    EXPECT_EQ(lay->barminspace(7), -1.0);
    EXPECT_EQ(lay->shortdur(7), 1000.0);
    EXPECT_EQ(lay->ientry(1), 1);
    EXPECT_EQ(lay->ientry(2), 0);
    EXPECT_EQ(lay->lbbar(0), 1);
    EXPECT_EQ(lay->nbarsys(1), 4);
}

TEST(Systems, SystemsPerPage) {
    struct Row {
        int nsyst, npages;
        std::vector<int> pages;
    } rows[] = {{5, 2, {2, 3}}, {7, 3, {2, 2, 3}}, {6, 2, {3, 3}}, {4, 1, {4}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.nsyst);
        layouttest::Sink sink;
        auto lay = equalbars(16, r.nsyst, r.npages);
        qtv::completecounts(sink.io, *lay);
        qtv::layoutpages(*lay);
        std::vector<int> got;
        for (int p = 1; p <= r.npages; ++p) got.push_back(lay->page(p).nsys);
        EXPECT_EQ(got, r.pages);
    }
}

// Page height 740 pt at size 20 is 148 interlines. Three one-staff systems:
// a = 3 - 1 + 0.75, w = 148 - 4 x 3 - 4 x 2 = 128, r = w / a, q = (2.714 a +
// 1.071 w) / a. With instrument, title and composer the weight grows by 1.0
// and the height shrinks by 45 x 4 / 20 = 9 interlines on the first page only.
TEST(Systems, PageSpacing) {
    layouttest::Sink sink;
    auto lay = equalbars(12, 6, 2);
    lay->titleflags = qtv::kTitleInstrument | qtv::kTitleTitle | qtv::kTitleComposer;
    qtv::completecounts(sink.io, *lay);
    qtv::layoutpages(*lay);
    EXPECT_NEAR(lay->page(1).glue, 15.866667, 1e-5);
    EXPECT_NEAR(lay->page(1).staffdist, 40.7004, 1e-5);
    EXPECT_NEAR(lay->page(2).glue, 23.272727, 1e-5);
    EXPECT_NEAR(lay->page(2).staffdist, 56.564182, 1e-5);
}

// Each title line shrinks the first page by its height (instrument and
// composer 12 points, title 21, at 0.2 interlines a point) and adds its glue
// weight (0.4, 0.4, 0.2); a missing composer still adds 0.4. With the three
// one-staff systems above: a = 2.75 + u, w = 128 - v, glue r / 2 = w / 2a,
// staff distance q + 4 = 2.714 + 1.071 w / a + 4.
TEST(Systems, TitleAllowanceOfEachTitleLine) {
    using qtv::kTitleComposer, qtv::kTitleInstrument, qtv::kTitleTitle;
    struct Row {
        int flags;
        double glue, staffdist;  // u and v in the comment
    };
    const Row rows[] = {
        {0, 23.272727, 56.564182},                                 // 0, 0
        {kTitleInstrument, 17.690141, 44.606282},                  // 0.8, 2.4
        {kTitleTitle, 17.436620, 44.063239},                       // 0.8, 4.2
        {kTitleComposer, 21.288136, 52.313186},                    // 0.2, 2.4
        {kTitleInstrument | kTitleTitle, 15.367089, 39.630304},    // 1.2, 6.6
        {kTitleInstrument | kTitleComposer, 18.388060, 46.101224}, // 0.6, 4.8
        {kTitleTitle | kTitleComposer, 18.119403, 45.525761},      // 0.6, 6.6
    };
    for (const Row& r : rows) {
        layouttest::Sink sink;
        auto lay = equalbars(12, 6, 2);
        lay->titleflags = r.flags;
        qtv::completecounts(sink.io, *lay);
        qtv::layoutpages(*lay);
        EXPECT_NEAR(lay->page(1).glue, r.glue, 1e-5) << r.flags;
        EXPECT_NEAR(lay->page(1).staffdist, r.staffdist, 1e-5) << r.flags;
        // The later page never gets the allowance.
        EXPECT_NEAR(lay->page(2).glue, 23.272727, 1e-5) << r.flags;
    }
}

// Two staves (one gap per system), two systems on the page, a first-page
// staff factor of 1.5 that later pages do not get.
TEST(Systems, PageSpacingWithStaffGapsAndFirstPageFactor) {
    layouttest::Sink sink;
    auto lay = equalbars(8, 4, 2);
    lay->sectgaps(0) = 1;
    lay->firstinterfac = 1.5;
    qtv::completecounts(sink.io, *lay);
    qtv::layoutpages(*lay);
    // G = 2, a = 1.75, w = 148 - 4 x 4 - 4 = 128.
    EXPECT_NEAR(lay->page(1).glue, 15.746660, 1e-5);
    EXPECT_NEAR(lay->page(1).staffdist, 40.443345 * 1.5, 1e-5);
    EXPECT_NEAR(lay->page(2).staffdist, 40.443345, 1e-5);
    EXPECT_EQ(lay->firstinterfac, -1.0);
}

}  // namespace

namespace {

// Breaks as the parser records them: "L3" at bar 10 with two staves, then
// "L5P2M" (a movement without its own indentation takes the header's, the
// next one its predecessor's).
TEST(Breaks, RecordedBreaksDriveTheLayout) {
    layouttest::Sink sink;
    auto lay = equalbars(16, 6, 2);
    lay->indentfrac = 0.1;
    ASSERT_TRUE(qtv::addlinebreak(*lay, 3, 10, 2));
    ASSERT_TRUE(qtv::addlinebreak(*lay, 5, 13, 1));
    ASSERT_TRUE(qtv::addpagebreak(*lay, 2, 5));
    ASSERT_TRUE(qtv::addmovement(*lay, 5, false, 0.0));
    ASSERT_TRUE(qtv::addmovement(*lay, 6, false, 0.0));
    EXPECT_EQ(lay->movindent(1), 0.1);
    EXPECT_EQ(lay->movindent(2), 0.1);
    EXPECT_EQ(lay->sectgaps(1), 1);
    EXPECT_EQ(lay->sectgaps(2), 0);
    qtv::completecounts(sink.io, *lay);
    qtv::layoutpages(*lay);
    qtv::layoutsystems(sink.io, *lay, true);
    // Page 1 holds systems 1..4, page 2 systems 5 and 6.
    EXPECT_EQ(lay->page(1).nsys, 4);
    EXPECT_EQ(lay->page(2).nsys, 2);
    EXPECT_EQ(lay->sys(3).firstbar, 10);
    EXPECT_EQ(lay->sys(5).firstbar, 13);
    EXPECT_EQ(lay->sys(5).indent, 0.1);
    EXPECT_EQ(lay->sysendbar(6), 16);
}

TEST(Breaks, FullListsRefuseMore) {
    auto lay = layouttest::freshlayout();
    for (int k = 1; k <= qtv::kMaxBreaks; ++k) ASSERT_TRUE(qtv::addlinebreak(*lay, k + 1, k + 1, 1));
    EXPECT_FALSE(qtv::addlinebreak(*lay, 5000, 5000, 1));
    EXPECT_EQ(lay->nlbreak, qtv::kMaxBreaks);
}

}  // namespace
