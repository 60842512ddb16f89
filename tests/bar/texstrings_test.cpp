// A type-1 literal string at its note in the bar: looked up by voice and
// note index; below 71 characters it joins the output line (which the 72
// character rule may break first), from 71 on it gets a line of its own
// after the line so far.
#include "bar/texstrings.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "bar/texline.h"
#include "include/runstop.h"

namespace {

struct Row {
    std::string before;  // the output line so far
    int length;          // of the literal string
    std::vector<std::string> written;
    std::string after;   // the output line afterwards
};

std::string literal(int n) { return "\\" + std::string(static_cast<std::size_t>(n - 1), 'x'); }

TEST(BarLiterals, InTheLineOrOnItsOwn) {
    const std::string pn = "\\pnotes{2.83}";  // 13 characters
    const Row rows[] = {
        {"", 70, {}, literal(70)},
        {"", 71, {"%", literal(71) + "%"}, ""},
        {pn, 59, {}, pn + literal(59)},                             // 72 characters stay
        {pn, 60, {pn + "%"}, literal(60)},                          // 73 do not
        {pn, 71, {pn + "%", literal(71) + "%"}, ""},
        {pn, 128, {pn + "%", literal(128) + "%"}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.length) + " after \"" + r.before + "\"");
        auto run = std::make_unique<qtv::Run>();
        run->tex.outputon = true;
        qtv::addtexstr(run->tex, r.before);
        qtv::ScoreModel& sm = run->sm;
        // An entry of another note of the voice comes first.
        sm.nlit = 2;
        sm.litv(1) = 1;
        sm.litip(1) = 2;
        sm.litlen(1) = 3;
        sm.littext(1).assign("\\no");
        sm.litv(2) = 1;
        sm.litip(2) = 3;
        sm.litlen(2) = r.length;
        sm.littext(2).assign(literal(r.length));
        qtv::writeliteral(*run, 1, 3);
        EXPECT_EQ(run->tex.body, r.written);
        EXPECT_EQ(run->tex.texline.sub(1, run->tex.ltexline), r.after);
    }
}

TEST(BarLiterals, MissingEntryStops) {
    auto run = std::make_unique<qtv::Run>();
    std::ostringstream out;
    run->io.out = &out;
    run->sm.nlit = 1;
    run->sm.litv(1) = 2;
    run->sm.litip(1) = 3;
    try {
        qtv::writeliteral(*run, 1, 3);
        FAIL() << "no stop";
    } catch (const qtv::RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
    }
    EXPECT_EQ(out.str(), " Problem finding index for literal string\n");
}

}  // namespace
