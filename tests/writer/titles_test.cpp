// The title block at the top of a page: the texts with their glue, or the
// same macro with empty texts.
#include "writer/titles.h"

#include <gtest/gtest.h>

#include <sstream>

#include "writertest.h"

namespace {

using Lines = std::vector<std::string>;

struct TitleCase {
    const char* inst;
    const char* text;
    const char* comp;
    int pos;
    Lines expected;
};

// Page glue 1.0 against the page weight 0.5: the unit is 2, so the weights
// 0.4, 0.4 and 0.2 give .8, .8 and .4; without a composer the title's glue
// doubles to 1.6; an empty instrument or composer gets the glue 0.
TEST(Titles, PendingTitleBlock) {
    const TitleCase cases[] = {
        {"Violin", "Sonata", "Anon", 16,
         {"\\znotes\\zcharnote{16}{\\titles{1.0}{Violin}{.8}%", "{Sonata}{.8}{Anon}{.4}}\\en%"}},
        {"", "Sonata", "", 20, {"\\znotes\\zcharnote{20}{\\titles{1.0}{}{0}%", "{Sonata}{1.6}{}{0}}\\en%"}},
        {"", "Sonata", "Anon", 100,
         {"\\znotes\\zcharnote{100}{\\titles{1.0}{}{0}%", "{Sonata}{.8}{Anon}{.4}}\\en%"}},
        // An instrument alone: the empty title doubles its glue (it warns,
        // as the test below shows).
        {"Violin", "", "", 16, {"\\znotes\\zcharnote{16}{\\titles{1.0}{Violin}{.8}%", "{}{1.6}{}{0}}\\en%"}},
        // An offset of -16 or less: the position written as it stands.
        {"Viola", "Sonata", "", 0, {"\\znotes\\zcharnote{0}{\\titles{1.0}{Viola}{.8}%", "{Sonata}{1.6}{}{0}}\\en%"}},
        {"", "Sonata", "", -4, {"\\znotes\\zcharnote{-4}{\\titles{1.0}{}{0}%", "{Sonata}{1.6}{}{0}}\\en%"}},
    };
    for (const TitleCase& c : cases) {
        auto run = qtvtest::writerrun({{1}, "t"});
        qtv::WriterState& ws = run->ws;
        ws.widespacing = true;
        ws.lay.pages = {{1, 1.0, 12.0}};
        ws.title.pending = true;
        ws.title.pos = c.pos;
        ws.title.inst.assign(c.inst);
        ws.title.text.assign(c.text);
        ws.title.comp.assign(c.comp);
        qtv::puttitles(*run);
        EXPECT_EQ(run->tex.body, c.expected) << c.text;
        EXPECT_FALSE(ws.title.pending);
        EXPECT_EQ(ws.title.inst.used(), 0);
    }
}

// Without a title command the staves are separated as in a note group, and
// the page's glue is the only number; a page on the wide-spacing substitute
// gets 2.0 and the default position.
TEST(Titles, EmptyTitleMacro) {
    auto run = qtvtest::writerrun({{2}, "tb"});
    qtv::WriterState& ws = run->ws;
    ws.staffsep(1) = '|';
    ws.staffsep(2) = '&';
    ws.lay.pages = {{1, 1.2, 12.0}};
    qtv::puttitles(*run);
    ws.fillpage = true;
    ws.title.pending = true;
    ws.title.pos = 20;
    ws.title.text.assign("Sonata");
    qtv::puttitles(*run);
    EXPECT_EQ(run->tex.body, (Lines{"\\znotes|\\zcharnote{16}{\\titles{1.2}{}{0}{}{0}{}{0}}\\en%",
                                    "\\znotes|\\zcharnote{16}{\\titles{2.0}{}{0}%", "{Sonata}{2.0}{}{0}}\\en%"}));
}

TEST(Titles, ComposerWithoutTitleWarns) {
    auto run = qtvtest::writerrun({{1}, "t"});
    std::ostringstream out;
    run->io.out = &out;
    qtv::WriterState& ws = run->ws;
    ws.lay.pages = {{1, 1.0, 12.0}};
    ws.title.pending = true;
    ws.title.comp.assign("Anon");
    qtv::puttitles(*run);
    EXPECT_EQ(run->tex.body.back(), "{}{.8}{Anon}{.4}}\\en%");
    EXPECT_EQ(out.str(), "  \n WARNING\n   In a title block, you have specified instrument and/or\n"
                         "   composer but no title for the piece.\n");
}

// A measuring pass uses the title up, as the output pass does, but writes
// and warns nothing.
TEST(Titles, MeasuringPassWritesNothing) {
    auto run = qtvtest::writerrun({{1}, "t"}, false);
    std::ostringstream out;
    run->io.out = &out;
    qtv::WriterState& ws = run->ws;
    ws.lay.pages = {{1, 1.0, 12.0}};
    ws.title.pending = true;
    ws.title.comp.assign("Anon");
    qtv::puttitles(*run);
    EXPECT_TRUE(run->tex.body.empty());
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(ws.title.pending);
    EXPECT_EQ(ws.title.comp.used(), 0);
}

TEST(Titles, AppendF1Widths) {
    const std::pair<double, const char*> cases[] = {{0.5, ".5"}, {0.94, ".9"}, {0.95, "1.0"}, {9.94, "9.9"},
                                                    {9.95, "10.0"}, {12.5, "12.5"},
                                                    {99.94, "99.9"}, {99.95, "100.0"}, {123.4, "123.4"}};
    for (const auto& [x, text] : cases) {
        std::string s = "{";
        qtv::appendf1(x, s);
        EXPECT_EQ(s, std::string("{") + text) << x;
    }
}

}  // namespace
