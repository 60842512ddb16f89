// The places of a figured-bass stack as the MusicXML copy writes them,
// read from the figure's source text the way the TeX draws its items, and
// the continuation lines joined to the figures they hold.
#include "musicxml/figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stack in short: each place as prefix letter (# - n), digit, "L" for a
// line, "." for an empty place, places joined by "|".
std::string shortform(const std::vector<qtv::MxFigure>& places) {
    std::string s;
    for (const qtv::MxFigure& f : places) {
        if (!s.empty()) s += '|';
        if (f.prefix == "sharp") s += '#';
        if (f.prefix == "flat") s += '-';
        if (f.prefix == "natural") s += 'n';
        s += f.number;
        if (f.line) s += 'L';
        if (f.prefix.empty() && f.number.empty() && !f.line) s += '.';
    }
    return s;
}

TEST(MusicXmlFigures, PlacesOfAStack) {
    struct Row {
        const char* text;
        const char* places;
    };
    const std::vector<Row> rows = {
        {"6", "6"},
        {"6#4", "6|#4"},          // a small sharp in front of the 4
        {"7_#", "7|.|#"},         // an empty place, then a sharp alone
        {"#", "#"},               // a sharp alone at the end of the text
        {"# 6", "#"},             // a blank ends the stack
        {"-6n", "-6|n"},
        {"04:6", "L|6"},          // the ":" after a line's length only separates
        {"01.56", "L"},           // digits and points after the 0 are the length
        {"043", "L"},
        {"6045", "6|L"},
        {"6.", "6|."},            // a character that is no figure keeps its place empty
        {"#_", "#"},              // what follows an accidental is its figure, here none
        {"9876543210", "9|8|7|6|5|4|3|2|1|L"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(shortform(qtv::figureplaces(r.text)), r.places) << r.text;
}

std::vector<std::string> extends(const std::vector<std::vector<qtv::MxFigure>>& stacks) {
    std::vector<std::string> out;
    for (const auto& s : stacks) {
        std::string e;
        for (const qtv::MxFigure& f : s) e += (e.empty() ? "" : "|") + (f.extend.empty() ? "-" : f.extend);
        out.push_back(e);
    }
    return out;
}

TEST(MusicXmlFigures, LinesHoldTheFigureBefore) {
    struct Row {
        std::vector<std::string> texts;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        // A figure held over two notes, and over one.
        {{"6", "04", "04", "5", "02"}, {"start", "continue", "stop", "start", "stop"}},
        // Each place is held on its own: the 4 below, not the 6 above.
        {{"64", "6", "_02"}, {"-|-", "-", "-|-"}},
        {{"64", "6", "603"}, {"-|-", "-", "-|-"}},
        {{"64", "602"}, {"-|start", "-|stop"}},
        // A line with nothing before it holds no figure.
        {{"04", "04"}, {"-", "-"}},
        {{"_", "04"}, {"-", "-"}},
        // An accidental standing alone is held like a figure.
        {{"#", "04"}, {"start", "stop"}},
    };
    for (const Row& r : rows) {
        std::vector<std::vector<qtv::MxFigure>> stacks;
        for (const std::string& t : r.texts) stacks.push_back(qtv::figureplaces(t));
        std::vector<std::vector<qtv::MxFigure>*> order;
        for (auto& s : stacks) order.push_back(&s);
        qtv::figurelines(order);
        EXPECT_EQ(extends(stacks), r.expected) << r.texts.front();
    }
}

}  // namespace
