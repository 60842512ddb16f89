// The ornament writer: every ornament letter on a note with its stem up, one
// with its stem down and a chord note; shifted ornaments, trills and
// repeated ornaments. Every expected text is worked out by hand from the
// notation: treble staff, middle line level 35; c4 (c') is level 29, c45
// (c'') level 36; a quarter has a stem of 7 levels; single notes below the
// middle line have their stems up. Ornaments above a note stand at least at
// level 40 (middle line + 5) and two levels above the stem's end or the
// head; pitch codes carry octave marks against the last octave written,
// which starts at 0 in every bar (level 29 to 35 is octave 0, 36 to 42
// octave 1, 43 on octave 2).
#include "decor/ornaments.h"

#include <gtest/gtest.h>

#include "slurrun.h"

namespace {

using slurtest::Compiled;
using slurtest::score;

using slurtest::bartext;
using slurtest::compiled;

// c' with its stem up, c'' with its stem down, and the chord note g' of the
// chord e' g' (stem up, g' its top note), then a rest.
TEST(OrnamentText, EveryLetterOnThreeKindsOfNote) {
    struct Row {
        const char* orn;
        const char* tex;
    };
    // Marks above the note: c' 29 + 7 + 2 = 38 < 40, so level 40 ({'g});
    // c'' 36 + 2 = 38, so 40 again; the chord note g' 33 + 7 + 2 = 42 ({'b}).
    auto above = [](const std::string& m) {
        return "\\pnotes{2.83}" + m + "{'g}\\qu{`c}" + m + "{'g}\\ql c" + m + "{'b}\\zq{``g}\\qu e\\qp\\en";
    };
    // The same two levels lower.
    auto lowered = [](const std::string& m) {
        return "\\pnotes{2.83}" + m + "{'e}\\qu{`c}" + m + "{'e}\\ql c" + m + " g\\zq{`g}\\qu e\\qp\\en";
    };
    // At the note itself.
    auto atnote = [](const std::string& m) {
        return "\\pnotes{2.83}" + m + " c\\qu c" + m + "{'c}\\ql c" + m + "{`g}\\zq g\\qu e\\qp\\en";
    };
    auto trill = [](const std::string& m) {
        return "\\pnotes{2.83}" + m + "{'g}{1.0}\\qu{`c}" + m + "{'g}{1.0}\\ql c" + m +
               "{'b}{1.0}\\zq{``g}\\qu e\\qp\\en";
    };
    const Row rows[] = {
        {"(", "lpn"}, {")", "rpn"}, {"s", "mtr"}, {"t", "shake"}, {"m", "mordent"}, {"x", "xtr"},
        {"+", "ptr"}, {"T", "Trille"}, {"Tt", "trille"}, {"u", "upz"}, {"p", "uppz"}, {"f", "fermataup"},
        {">", "usf"}, {"^", "usfz"}, {"es", "esharp"}, {"ef", "eflat"}, {"en", "enat"}, {"e?", "qedit"},
        {"es?", "qsharp"}, {"ef?", "qflat"}, {"en?", "qnat"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.orn);
        const std::string o = std::string(" o") + r.orn;
        const std::string m = std::string("\\") + r.tex;
        const std::string got = compiled("c44" + o + " c45" + o + " e44 zg" + o + " r4 /\n");
        const std::string letter = r.orn;
        if (letter == "(" || letter == ")")
            EXPECT_EQ(got, atnote(m));
        else if (letter == "T" || letter == "Tt")
            EXPECT_EQ(got, trill(m));
        else if (letter == "u" || letter == "p" || letter == "f" || letter == ">" || letter == "^")
            EXPECT_EQ(got, lowered(m));
        else
            EXPECT_EQ(got, above(m));
    }
    // The fermata below: under the head with the stem up (c', level 29),
    // under the stem's end with it down (36 - 7 = 29), at most at level 32.
    EXPECT_EQ(compiled("c44 ofd c45 ofd e44 zg ofd r4 /\n"),
              "\\pnotes{2.83}\\fermatadown c\\qu c\\fermatadown c\\ql{'c}\\fermatadown{`f}\\zq g\\qu e\\qp\\en");
    // Staccato and tenuto on the head's side; on the top note of a chord
    // with its stem up they go above it, at 33 + 7 = 40.
    EXPECT_EQ(compiled("c44 o. c45 o. e44 zg o. r4 /\n"),
              "\\pnotes{2.83}\\lpz c\\qu c\\upz{'c}\\ql c\\upz g\\zq{`g}\\qu e\\qp\\en");
    EXPECT_EQ(compiled("c44 o_ c45 o_ e44 zg o_ r4 /\n"),
              "\\pnotes{2.83}\\lst c\\qu c\\ust{'c}\\ql c\\ust g\\zq{`g}\\qu e\\qp\\en");
}

// The higher bit is written first: the fermata (38) before the shake (40).
// A fermata on a note of 48 units or more takes the large form; a whole
// note has no stem, so its marks go two levels above the head, at least 40.
TEST(OrnamentText, OrderAndLargeFermata) {
    EXPECT_EQ(compiled("c44 ot of d e f /\n"), "\\pnotes{2.83}\\fermataup{'e}\\shake g\\qu{`c}\\qu d\\qu e\\qu f\\en");
    EXPECT_EQ(compiled("c04 of /\n"), "\\pnotes{5.66}\\Fermataup{'e}\\wh{`c}\\en");
}

// An ornament on the lowest note of a chord goes below it: e' 31 - 3 = 28,
// the b under middle C. The chord note is written before the main note's
// ornaments.
TEST(OrnamentText, LowestNoteOfAChord) {
    EXPECT_EQ(compiled("e44 ot zg d e f /\n"), "\\pnotes{2.83}\\zq g\\shake b\\qu e\\qu d\\qu e\\qu f\\en");
}

TEST(OrnamentText, ShiftedOrnaments) {
    // c': the shake at 40, 2 up, and one note-head width to the left;
    // d' (30): the fermata at 40 - 2 - 3 = 35; e' (31): a ">" moved down
    // by more than 7 becomes "\lsf", the shift by 6 less: 40 - 2 - 3 = 35;
    // f' (32): the trill at 41 + 1 = 42, its horizontal 1.5 rounded to 2.
    EXPECT_EQ(compiled("c44 ot+2-1 d of-3 e o>-9 f oT+1+1.5 /\n"),
              "\\pnotes{2.83}\\roffset{-1.0}{\\shake{''b}}\\qu{``c}\\fermataup{'b}\\qu{`d}\\lsf{'b}\\qu{`e}"
              "\\roffset{2.0}{\\Trille{''b}{1.0}}\\qu{``f}\\en");
    // A bracketed editorial sharp finds its shift under its own code.
    EXPECT_EQ(compiled("c45 oes?+2 d e f /\n"), "\\pnotes{2.83}\\qsharp{''b}\\ql{`c}\\ql d\\ql e\\ql f\\en");
}

// A trill on the bar's last note that lasts three notes, over the bar line:
// its length is written; the next bar holds the plain notes.
TEST(OrnamentText, TrillOverABarLine) {
    Compiled c(score("c44 d e f oT3 | g a b c /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(bartext(c, 1), "\\pnotes{2.83}\\qu c\\qu d\\qu e\\Trille{''a}{3.0}\\qu{``f}\\en");
    EXPECT_EQ(bartext(c, 2), "\\xbar\\pnotes{2.83}\\qu g\\qu{'a}\\ql b\\ql c\\en");
    // A trill of length 0 is the letters "tr" alone.
    EXPECT_EQ(compiled("c44 oT0 d e f /\n"), "\\pnotes{2.83}\\zcharnote{'g}{\\it tr}\\qu{`c}\\qu d\\qu e\\qu f\\en");
    // Lengths below 1 drop the zero before the point.
    EXPECT_EQ(compiled("c44 oT.5 d e f /\n"), "\\pnotes{2.83}\\Trille{'g}{.5}\\qu{`c}\\qu d\\qu e\\qu f\\en");
}

TEST(OrnamentText, RepeatedOrnaments) {
    EXPECT_EQ(compiled("c44 om: d e o: f /\n"),
              "\\pnotes{2.83}\\mordent{'g}\\qu{`c}\\mordent{'g}\\qu{`d}\\mordent{'g}\\qu{`e}\\qu f\\en");
    // A repeated trill of length 2 goes on over the bar line to g, where
    // "o:" ends it; each note's trill has its own entry.
    Compiled c(score("c44 oTt2: d e f | g o: a b c /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    EXPECT_EQ(bartext(c, 1), "\\pnotes{2.83}\\trille{'g}{2.0}\\qu{`c}\\trille{'g}{2.0}\\qu{`d}\\trille{'g}{2.0}"
                             "\\qu{`e}\\trille{''a}{2.0}\\qu{``f}\\en");
    EXPECT_EQ(bartext(c, 2), "\\xbar\\pnotes{2.83}\\trille{''b}{2.0}\\qu{``g}\\qu{'a}\\ql b\\ql c\\en");
}

// An upward slur on g'' (level 40) is cleared by three levels: the shake
// goes from 42 to 43.
TEST(OrnamentText, ClearsAnUpwardSlur) {
    EXPECT_EQ(compiled("( g45 ot d ) e f /\n"),
              "\\pnotes{2.83}\\isluru0{'g}\\shake{'c}\\ql{`g}\\tslur0d\\ql d\\ql e\\ql f\\en");
}

TEST(OrnamentText, SegnoAndCentredRestFermata) {
    Compiled c(score("c44 d og-5 e f /\nrp of /\n"));
    ASSERT_EQ(c.status, 0) << c.out.str();
    const auto& body = c.run->tex.body;
    EXPECT_NE(std::find(body.begin(), body.end(), "\\znotes\\segnoo{-5}9\\en"), body.end());
    // The whole-bar rest's fermata is drawn once, over the centred rest.
    const std::string bar2 = bartext(c, 2);
    EXPECT_NE(bar2.find("\\centerbar{\\loffset{.39}{\\fermataup7}"), std::string::npos) << bar2;
    EXPECT_EQ(bar2.find("fermataup"), bar2.rfind("fermataup")) << bar2;
}

}  // namespace

namespace {

// The slur from a note to its after-grace group starts at the note with the
// lowest free TeX slur number, "d" under a note whose stem goes up. A group
// drawn at once ("A") gives the number back at once; one drawn at the bar's
// end ("W") holds it, so a slur started before then takes the next.
TEST(OrnamentText, SlurToAnAfterGraceGroup) {
    const std::string a = compiled("c44 GAsb ( d e ) f /\n");
    EXPECT_EQ(a.find("\\pnotes{2.83}\\islurd0c\\qu c"), 0u) << a;
    EXPECT_NE(a.find("\\islurd0d"), std::string::npos) << a;
    const std::string w = compiled("c44 GWsb ( d e ) f /\n");
    EXPECT_EQ(w.find("\\pnotes{2.83}\\islurd0c\\qu c"), 0u) << w;
    EXPECT_NE(w.find("\\islurd1d"), std::string::npos) << w;
}

}  // namespace
