// The preamble: its cases and one whole preamble written out by hand.
#include "writer/preamble.h"

#include <gtest/gtest.h>

#include "writertest.h"

namespace {

using qtvtest::haslines;

// Spacing is the only value the tests vary through the argument; they change the others on the
// returned copy. The width of 524 and the rule skip of 0.5 reappear in expected lines as 524pt and
// 0.500pt.
qtv::PreambleOptions options(double spacing = 12.0) {
    qtv::PreambleOptions o;
    o.pagewidth = 524.0;
    o.pageheight = 740.0;
    o.afterrule = 0.5;
    o.staffspacing = spacing;
    return o;
}

// Builds a run, fills in names and a 4/4 meter, writes the preamble and hands the run back, so
// that a test can check both the lines in tex.body and the state left in ws. The preamble is
// already written on return: a test that needs another key, music size or indent has to build its
// run itself and set these before putpreamble.
std::unique_ptr<qtv::Run> preamblerun(const qtvtest::Staffing& s, const qtv::PreambleOptions& o,
                                      bool output = true) {
    auto run = qtvtest::writerrun(s, output);
    run->job.jobname.assign("duet");
    // The length is set apart from the text and has to match it: "duet" has four characters.
    run->job.jobnamelen = 4;
    for (int i = 1; i <= run->ws.noinst; ++i) run->ws.instname(i).assign("I" + std::to_string(i));
    run->ws.mtrnumpr = 4;
    run->ws.mtrdenpr = 4;
    qtv::putpreamble(*run, o);
    return run;
}

// Two staves of two instruments, bass below treble, two flats in 3/4: every
// line as the preamble rules give it.
TEST(Preamble, TwoInstrumentScoreLineByLine) {
    // The list gives the staves of each instrument, the string one clef letter per staff from
    // staff 1 up. So instrument 1 gets the bass clef (\setclef16) and instrument 2 the treble
    // (\setclef20).
    auto run = qtvtest::writerrun({{1, 1}, "bt"});
    qtv::WriterState& ws = run->ws;
    run->job.jobname.assign("duet");
    run->job.jobnamelen = 4;
    ws.instname(1).assign("Cello");
    ws.instname(2).assign("Violin");
    ws.keysig = -2;
    ws.mtrnumpr = 3;
    ws.mtrdenpr = 4;
    ws.indentfrac = 0.1;
    qtv::putpreamble(*run, options());
    std::vector<std::string> expected = {
        "%%%%%%%%%%%%%%%%%",
        "%",
        "% duet.tex",
        "%",
        "%%%%%%%%%%%%%%%%",
        "\\input musixtex",
        "\\input qtv",
        "\\input musixmad",
        "\\normalmusicsize%",
        "\\nopagenumbers",
        "\\tracingstats=2\\relax",
        "\\hsize=524pt",
        "\\vsize740pt",
        "\\def\\nbinstruments{2}",
        "\\setstaffs11",
        "\\setclef16",
        "\\setname1{Cello}",
        "\\setstaffs21",
        "\\setclef20",
        "\\setname2{Violin}",
        "\\generalsignature{-2}%",
        "\\generalmeter{\\meterfrac{3}{4}}%",
        "\\parindent 52pt",  // 524 x 0.1 = 52.4
        "\\elemskip1pt\\afterruleskip0.500pt\\beforeruleskip0pt\\relax",
        "\\stafftopmarg0pt\\staffbotmarg0pt\\interstaff{12.0}\\relax",
        "\\readmod{duet}",
        "\\startmuflex\\startpiece\\addspace\\afterruleskip%",
    };
    // Comparing the whole vector also catches an extra, missing or misplaced line, which a search
    // for single lines would let through.
    EXPECT_EQ(run->tex.body, expected);
    EXPECT_EQ(ws.instnamelen(1), 5);
    EXPECT_EQ(ws.instnamelen(2), 6);
    EXPECT_FALSE(ws.wideinterstaff);
    EXPECT_DOUBLE_EQ(ws.effinterstaff, 12.0);
}

// The spacing is written with one decimal, and 9.95 must become 10.0 although its nearest double
// lies just below 9.95. A spacing of 20.0 is still written as given; 20.5 is replaced by the wide
// form with 10 unless the wide option is set.
TEST(Preamble, StaffSpacing) {
    const char* narrow = "\\stafftopmarg0pt\\staffbotmarg0pt\\interstaff{";
    const char* wide = "\\stafftopmarg0pt\\staffbotmarg5\\Interligne\\interstaff{10}\\relax";
    struct Row {
        double spacing;
        bool wideoption;
        std::string line;
        bool substitute;
    } rows[] = {
        {9.94, false, std::string(narrow) + "9.9}\\relax", false},
        {9.95, false, std::string(narrow) + "10.0}\\relax", false},
        {7.5, false, std::string(narrow) + "7.5}\\relax", false},
        {20.0, false, std::string(narrow) + "20.0}\\relax", false},
        {20.5, false, wide, true},
        {20.5, true, std::string(narrow) + "20.5}\\relax", false},
    };
    for (const auto& r : rows) {
        auto o = options(r.spacing);
        o.widespacing = r.wideoption;
        auto run = preamblerun({{1, 1}, "tt"}, o);
        EXPECT_TRUE(haslines(run->tex.body, r.line)) << r.spacing << " " << r.wideoption;
        EXPECT_EQ(run->ws.wideinterstaff, r.substitute) << r.spacing;
        // The state keeps the spacing unrounded: for 9.94 the line says 9.9 but effinterstaff
        // stays 9.94. Only the substitute changes it, to 10.
        EXPECT_DOUBLE_EQ(run->ws.effinterstaff, r.substitute ? 10.0 : r.spacing);
    }
}

// With output off, putpreamble must still set wideinterstaff and effinterstaff, here for 20.5,
// while the body stays empty.
TEST(Preamble, MeasuringModeDecidesSpacingButWritesNothing) {
    auto run = preamblerun({{1}, "t"}, options(20.5), false);
    EXPECT_TRUE(run->tex.body.empty());
    EXPECT_TRUE(run->ws.wideinterstaff);
    EXPECT_DOUBLE_EQ(run->ws.effinterstaff, 10.0);
}

TEST(Preamble, StartRuleOnlyWithOneStaff) {
    EXPECT_TRUE(haslines(preamblerun({{1}, "t"}, options())->tex.body, "\\nostartrule"));
    // One instrument with two staves: the rule depends on the number of staves, not of
    // instruments.
    EXPECT_FALSE(haslines(preamblerun({{2}, "tb"}, options())->tex.body, "\\nostartrule"));
}

// Instrument 9 is the last whose number stands bare; 10 needs braces, since TeX would take only
// its first digit as the argument. The tenth instrument has two bass staves, so its two clef
// digits are braced together as {66}.
TEST(Preamble, TenInstrumentsSwitchToBracedNumbers) {
    auto run = preamblerun({{1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, "tttttttttbb"}, options());
    const auto& body = run->tex.body;
    for (const char* line : {"\\def\\nbinstruments{10}", "\\setstaffs91", "\\setclef90", "\\setname9{I9}",
                             "\\setstaffs{10}2", "\\setclef{10}{66}", "\\setname{10}{I10}"})
        EXPECT_TRUE(haslines(body, line)) << line;
}

TEST(Preamble, MusicSizeLines) {
    struct Row {
        int size;
        std::vector<std::string> lines;  // what stands between "\input musixmad" and "\nopagenumbers"
    } rows[] = {
        {20, {"\\normalmusicsize%"}},
        {16, {"\\smallmusicsize%"}},
        {24, {"\\largemusicsize%", "\\def\\meterfont{\\meterlargefont}%"}},
        {29, {"\\Largemusicsize%", "\\def\\meterfont{\\meterLargefont}%"}},
        {18, {}},
    };
    for (const auto& r : rows) {
        auto run = qtvtest::writerrun({{1}, "t"});
        run->ws.musicsize = r.size;
        qtv::putpreamble(*run, options());
        const auto& body = run->tex.body;
        // Entries 0 to 7 end with "\input musixmad", so the size lines start at 8. Size 24 fills 8
        // and 9 and moves "\nopagenumbers" to 10; size 18 has no line, which leaves it at 8.
        std::vector<std::string> between(body.begin() + 8, body.begin() + 8 + static_cast<long>(r.lines.size()));
        EXPECT_EQ(body[7], "\\input musixmad");
        EXPECT_EQ(between, r.lines) << r.size;
        EXPECT_EQ(body[8 + r.lines.size()], "\\nopagenumbers") << r.size;
    }
}

// Each of the last three rows breaks one condition: a bass clef on top, two sharps, or three
// flats, where the sign of the key matters.
TEST(Preamble, ThreeSharpsWithTrebleTopStaffRaiseBarNumbers) {
    struct Row {
        int key;
        const char* clefs;  // staff 1 first; the top staff is the last
        bool raised;
    } rows[] = {{3, "bt", true}, {3, "tb", false}, {2, "bt", false}, {-3, "bt", false}};
    for (const auto& r : rows) {
        auto run = qtvtest::writerrun({{1, 1}, r.clefs});
        run->ws.keysig = r.key;
        qtv::putpreamble(*run, options());
        EXPECT_EQ(haslines(run->tex.body, "\\def\\raisebarno{4.5\\internote}"), r.raised) << r.key << r.clefs;
    }
}

TEST(Preamble, OptionalMacroFiles) {
    auto o = options();
    o.psslurs = true;
    o.tuplets = true;
    auto run = preamblerun({{1}, "t"}, o);
    const auto& body = run->tex.body;
    // Index 8 is where the music size line stands without this option, so the slur macros are read
    // before the size is chosen.
    EXPECT_EQ(body[8], "\\input musixps");
    auto end = body.end();
    // Counted from the end: the start-piece line is last, the two tuplet lines come before it, and
    // so \readmod is fourth from last.
    EXPECT_EQ(*(end - 4), "\\readmod{duet}");
    EXPECT_EQ(*(end - 3),
              "\\input tuplet\\def\\xnumt#1#2#3{\\zcharnote{#2}{~}\\def\\tuplettxt{\\smalltype\\it{#3}\\/\\/}}%");
    EXPECT_EQ(*(end - 2), "\\let\\ovbkt\\uptuplet\\let\\unbkt\\downtuplet%");
}

// The width is rounded into three places: 50.5 gives " 51", and 1000 overflows to stars. The
// height has no padding; 99.95 gives 100 but 9.85 gives 9. The indent is width times fraction with
// the decimals cut: 50.5 x 0.1 = 5.05 gives 5. The rule skip has five places with three decimals,
// so 12.000 does not fit.
TEST(Preamble, NumberFields) {
    struct Row {
        double width, height, indent, afterrule;
        const char *hsize, *vsize, *parindent, *skip;
    } rows[] = {
        {524.4, 740.0, 0.0, 0.5, "\\hsize=524pt", "\\vsize740pt", "\\parindent 0pt",
         "\\elemskip1pt\\afterruleskip0.500pt\\beforeruleskip0pt\\relax"},
        {50.5, 99.95, 0.1, 1.25, "\\hsize= 51pt", "\\vsize100pt", "\\parindent 5pt",
         "\\elemskip1pt\\afterruleskip1.250pt\\beforeruleskip0pt\\relax"},
        {1000.0, 9.85, 0.15, 12.0, "\\hsize=***pt", "\\vsize9pt", "\\parindent 150pt",
         "\\elemskip1pt\\afterruleskip*****pt\\beforeruleskip0pt\\relax"},
    };
    for (const auto& r : rows) {
        auto run = qtvtest::writerrun({{1}, "t"});
        // The indent fraction belongs to the writer state, not to the options, so it is set on the
        // run before the preamble is written.
        run->ws.indentfrac = r.indent;
        qtv::PreambleOptions o = options();
        o.pagewidth = r.width;
        o.pageheight = r.height;
        o.afterrule = r.afterrule;
        qtv::putpreamble(*run, o);
        for (const char* line : {r.hsize, r.vsize, r.parindent, r.skip})
            EXPECT_TRUE(haslines(run->tex.body, line)) << line;
    }
}

}  // namespace
