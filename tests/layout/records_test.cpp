// The layout and flag records: their exact text, the exponent field, and
// reading them back the way the second pass does.
#include "layout/records.h"
#include "source/format.h"

#include <gtest/gtest.h>

#include "include/runstop.h"
#include "layouttestutil.h"

namespace {

TEST(Records, ExponentField) {
    struct Row {
        double v;
        int w, d;
        const char* want;
    } rows[] = {
        {4.123456, 12, 5, " 4.12346E+00"}, {0.0, 12, 5, " 0.00000E+00"},  {0.05, 12, 5, " 5.00000E-02"},
        {-12.5, 12, 5, "-1.25000E+01"},    {1.0, 12, 3, "   1.000E+00"},  {9.9996, 12, 3, "   1.000E+01"},
        {123456.0, 12, 3, "   1.235E+05"}, {1.5e-120, 12, 3, "   1.500-120"},
    };
    for (const auto& r : rows) EXPECT_EQ(qtv::fmte1(r.v, r.w, r.d), r.want) << r.v;
}

std::unique_ptr<qtv::Layout> twosystems() {
    auto lay = layouttest::freshlayout();
    lay->startkey = -2;
    lay->npages = 1;
    lay->nsyst = 2;
    lay->page(1) = qtv::PageLayout{2, 15.74666, 40.443345};
    lay->sys(1) = qtv::SystemLayout{1, 3, 4.123456, 30.5, 1.62, 0.0, 0.0, 1.0};
    lay->sys(2) = qtv::SystemLayout{4, 2, 12.5, 0.0456, 1.2346, 0.25, 0.35, 1.6};
    return lay;
}

qtv::Job songjob() {
    qtv::Job job;
    job.jobname.assign("song");
    job.jobnamelen = 4;
    return job;
}

// Record layouts: job name; its length (free format); six F10.5 values:
// bar allowance 1, head width 0.3 x 20, the glue weights 0.4, 0.4, 0.2, 0.5;
// F10.5 0.25 and three I5 (16, 16, the start key); the page head in free
// format; one page record; then per system I5 first bar, 1PE12.5 points per
// unit, and I5 bars with five 1PE12.3 values.
TEST(Records, LayoutFileText) {
    auto lay = twosystems();
    qtv::writerecords(songjob(), *lay);
    EXPECT_EQ(lay->layoutfile,
              "song\n"
              " 4\n"
              "   1.00000   6.00000   0.40000   0.40000   0.20000   0.50000\n"
              "   0.25000   16   16   -2\n"
              " 1 524.000000 740.000000 2\n"
              " 2 15.746660 40.443345\n"
              "    1\n"
              " 4.12346E+00\n"
              "    3   3.050E+01   1.620E+00   0.000E+00   0.000E+00   1.000E+00\n"
              "    4\n"
              " 1.25000E+01\n"
              "    2   4.560E-02   1.235E+00   2.500E-01   3.500E-01   1.600E+00\n");
    EXPECT_EQ(lay->flagfile, "    0\n");
    lay->figureflag = true;
    qtv::writerecords(songjob(), *lay);
    EXPECT_EQ(lay->flagfile, "    1\n");
}

TEST(Records, SecondPassReadsThemBackInOrder) {
    auto lay = twosystems();
    qtv::writerecords(songjob(), *lay);
    // A first read may have happened: reading starts again at the top.
    qtv::LayoutRecords rec;
    qtv::readlayouthead(*lay, rec);
    qtv::rewindrecords(*lay);

    qtv::readlayouthead(*lay, rec);
    EXPECT_EQ(rec.jobname, "song");
    EXPECT_EQ(rec.barallow, 1.0);
    EXPECT_EQ(rec.headwidthpt, 6.0);
    EXPECT_EQ(rec.compweight, 0.2);
    EXPECT_EQ(rec.pageweight, 0.5);
    EXPECT_EQ(rec.pageweight2, 0.25);
    EXPECT_EQ(rec.titlepos, 16);
    EXPECT_EQ(rec.startkey, -2);

    int firstbar = 0;
    qtv::readlayoutpages(*lay, rec, firstbar);
    EXPECT_EQ(rec.npages, 1);
    EXPECT_EQ(rec.linewidthpt, 524.0);
    EXPECT_EQ(rec.pageheightpt, 740.0);
    EXPECT_EQ(rec.nsyst, 2);
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].nsys, 2);
    EXPECT_NEAR(rec.pages[0].glue, 15.74666, 1e-9);
    EXPECT_NEAR(rec.pages[0].staffdist, 40.443345, 1e-9);
    EXPECT_EQ(firstbar, 1);
    EXPECT_FALSE(qtv::readfigureflag(*lay));

    EXPECT_NEAR(qtv::readsystemppu(*lay), 4.12346, 1e-12);
    qtv::SystemRecord r1;
    qtv::readsystemrecord(*lay, r1);
    EXPECT_EQ(r1.nbars, 3);
    EXPECT_EQ(r1.wtotal, 30.5);
    EXPECT_EQ(r1.flatscale, 1.0);
    int next = 0;
    ASSERT_TRUE(qtv::readnextfirstbar(*lay, next));
    EXPECT_EQ(next, 4);
    EXPECT_EQ(qtv::readsystemppu(*lay), 12.5);
    qtv::SystemRecord r2;
    qtv::readsystemrecord(*lay, r2);
    EXPECT_EQ(r2.nbars, 2);
    EXPECT_EQ(r2.indent, 0.25);
    EXPECT_EQ(r2.flatexp, 0.35);
    EXPECT_EQ(r2.fixspace, 1.235);
    EXPECT_FALSE(qtv::readnextfirstbar(*lay, next));

    // The whole layout at once.
    qtv::LayoutRecords all;
    qtv::readallrecords(*lay, all);
    ASSERT_EQ(all.systems.size(), 2u);
    EXPECT_EQ(all.systems[1].firstbar, 4);
    EXPECT_EQ(all.systems[1].unitpt, 12.5);
    EXPECT_EQ(all.systems[1].flatscale, 1.6);
    EXPECT_EQ(all.systems[0].wtotal, 30.5);

    qtv::closerecords(*lay);
    EXPECT_TRUE(lay->layoutfile.empty());
    EXPECT_THROW(qtv::readlayouthead(*lay, rec), qtv::RunStop);
}

// Values as the exponent fields write them read back exactly: a
// three-digit exponent without its "E", a denormal; a field of asterisks
// is no number and stops the run.
TEST(Records, ExponentFormsReadBack) {
    struct Row {
        const char* text;
        double value;
    } rows[] = {{" 1.500-120", 1.5e-120}, {" 4.941-324", 4.941e-324}, {" -2.50000E+03", -2500.0}, {" .5", 0.5}};
    for (const auto& r : rows) {
        auto lay = twosystems();
        qtv::writerecords(songjob(), *lay);
        std::string& f = lay->layoutfile;
        const std::size_t at = f.find(" 4.12346E+00");
        ASSERT_NE(at, std::string::npos);
        f.replace(at, 12, r.text);
        qtv::LayoutRecords rec;
        int firstbar = 0;
        qtv::readlayouthead(*lay, rec);
        qtv::readlayoutpages(*lay, rec, firstbar);
        EXPECT_EQ(qtv::readsystemppu(*lay), r.value) << r.text;
    }
    auto lay = twosystems();
    qtv::writerecords(songjob(), *lay);
    lay->layoutfile.replace(lay->layoutfile.find(" 4.12346E+00"), 12, " ***********");
    qtv::LayoutRecords rec;
    int firstbar = 0;
    qtv::readlayouthead(*lay, rec);
    qtv::readlayoutpages(*lay, rec, firstbar);
    EXPECT_THROW(qtv::readsystemppu(*lay), qtv::RunStop);
}

}  // namespace
