// Layout and option symbols: every first-pass message at its line and
// column, then the edge cases of the symbols' effects on the layout and on
// the TeX, each run as a whole compile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "langtest.h"
#include "layout/firstpass.h"
#include "writer/secondpass.h"
#include "testutil.h"

namespace {

// One staff, 4/4, 2 pages and 4 systems, music size 20, no indentation; the
// music starts in line 5.
const char* kHeader = "1 1 4 4 4 4 0 0 2 4 20 0\nPiano\nt\n./\n";

// Outcome of one whole compile. The scratch folder lives as long as the object, so a test can put
// an include file in it before the compile and read the error file from it afterwards. tex and
// texlines stay empty unless the status was 0.
struct Compiled {
    qtvtest::TempDir dir;
    qtvtest::Result result;
    std::string tex;
    std::vector<std::string> texlines;
};

// Writes the source as job.qtv, runs the program in this process on the job name "job", and passes
// answer along for runs that stop to ask a question. Call it on a fresh Compiled: the texts are
// filled after a success but not cleared after a failure.
void compile(Compiled& c, const std::string& source, const std::string& answer = "") {
    qtvtest::writefile(c.dir / "job.qtv", source);
    c.result = qtvtest::runinprocess(c.dir.path(), {"job"}, answer);
    // A stopped run need not have left a job.tex, so the TeX is read only after status 0. Checks
    // on the TeX of a failed run therefore work on empty texts.
    if (c.result.status == 0) {
        c.tex = qtvtest::readfile(c.dir / "job.tex");
        c.texlines = qtvtest::splitlines(c.tex);
    }
}

// The lines stand in the TeX one after the other.
bool haslines(const Compiled& c, const std::vector<std::string>& lines) {
    // A case with no TeX expectation passes here, which lets the rows that must fail share the
    // same check as the rows that succeed.
    if (lines.empty()) return true;
    // The sum stays on the left because the sizes are unsigned: subtracting 7 expected lines from
    // a 5-line TeX would wrap to a huge bound and read past the end. As written, 0 + 7 <= 5 is
    // false and the search fails at once.
    for (std::size_t i = 0; i + lines.size() <= c.texlines.size(); ++i) {
        bool all = true;
        // Each line must match in full, not as a part. The test of all in the loop condition ends
        // the comparison at the first difference, and the search then restarts one line further
        // down.
        for (std::size_t j = 0; j < lines.size() && all; ++j) all = c.texlines[i + j] == lines[j];
        if (all) return true;
    }
    return false;
}

// Counts whole-line matches, so a macro that is followed by anything else on its line is not
// counted. The comparison yields 0 or 1 and is added directly.
int countline(const Compiled& c, const std::string& line) {
    int n = 0;
    for (const auto& l : c.texlines) n += l == line;
    return n;
}

// One refused source: the music put after kHeader, and where the report must point. Lines count
// from the top of the whole source, so the first music line is 5; columns count from 1.
struct Message {
    const char* music;
    int line;
    int column;
    const char* message;
};

// Checks made after a number has been read point at its last digit (the
// column before the character that ended it); a misplaced "h" or "l" is
// marked on the letter itself.
TEST(LayoutSymbols, FirstPassMessages) {
    const Message cases[] = {
        {"c0 /\nc0 /\nL3 c0 /\nL2 c0 /", 8, 2, "You already forced a line break at a later line!"},
        {"c0 /\nL3 c0 /", 6, 2, "Forced line break leaves a line without a bar!"},
        {"Lx c0 /", 5, 2, "Need integer to define forced line break!"},
        {"L5 c0 /", 5, 3, "Forced line break at line num > nsyst!"},
        {"L3x c0 /", 5, 3, "Must have \" \", \"P\", or \"M\" here!"},
        {"L3Px c0 /", 5, 4, "Need integer to define forced page break!"},
        {"L3P3 c0 /", 5, 4, "Forced page break at page num > npages!"},
        {"L3P1 c0 /", 5, 4, "Forced page break numbers must increase!"},
        {"L3P2x c0 /", 5, 5, "Illegal character in linebreak symbol!"},
        {"L3M+x c0 /", 5, 5, "Integer required here!"},
        {"L3Mi0.5 c0 /", 5, 5, "Decimal number required here!"},
        {"L3Mrx c0 /", 5, 5, "Must have \"+\" or \"-\" after \"r\" as movement break option!"},
        {"L3Mq c0 /", 5, 4, "Illegal character after Movement break symbol!"},
        {"L3Mnx c0 /", 5, 5, "New noinst must come here!"},
        {"L3Mn:2 c0 /", 5, 6, "Only permissible character here is \"1\"!"},
        {"L3Mn:13 c0 /", 5, 7, "Only permissible characters here are \"0\", \"1\", or \"2\"!"},
        {"L3Mn12 c0 /", 5, 6, "Must enter inst. # from orig. list here!"},
        {"L3Mn1x c0 /", 5, 6, "Must enter inst. # from orig. list here!"},
        {"L3Mn11x c0 /", 5, 7, "Must have t,s,m,a,n,r,b,f or 1-7 as clef symbol here!"},
        {"c0 L3Mn11t /", 5, 7, "A new set of instruments must come in voice 1 before its first note!"},
        {"c0 P2 /", 5, 4, "Only allowed at beginning of block!"},
        {"Px c0 /", 5, 2, "Only \"l\",\"r\",\"c\" or digit allowed after \"P\"!"},
        {"P2c\"Page c0 /", 5, 4, "Missing close quote after page number command (P)!"},
        {"Tx\nc0 /", 5, 2, "Must put \"i\", \"t\", or \"c\" after \"T\"!"},
        {"hx\nc0 /", 5, 2, "Illegal character after \"l\", \"w\", or \"h\"!"},
        {"c0 /\nw6i c0 /", 6, 1, "Symbol must go at top of first input block!"},
        {"w6x c0 /", 5, 3, "Illegal unit; must be \"p\",\"i\",or\"m\"!"},
        {"w c0 /", 5, 2, "Symbol \"w\" (width) must be followed by a digit!"},
        {"w+6 c0 /", 5, 2, "\"+\" or \"-\" not permitted here!"},
        {"l-6\nc0 /", 5, 2, "\"+\" or \"-\" not permitted here!"},
        {"h+x\nc0 /", 5, 3, "There must be a digit here!"},
        {"c0 h\nHeading\n/", 5, 4, "\"h\" or \"l\" must be first character in line!"},
        {"c0 l\nText\n/", 5, 4, "\"h\" or \"l\" must be first character in line!"},
        {"l300 c0 /", 5, 2, "Use \"w\" for the line width; \"l\" is followed by a blank and a text line!"},
        {"c0 /\nS2 c0 /", 6, 1, "\"S\" can only be in first input block!"},
        {"Sx c0 /", 5, 2, "A digit must follow \"S\"!"},
        {"S3Px c0 /", 5, 4, "Must have a number here!"},
        {"S3m c0 /", 5, 4, "Must have a number here!"},
        {"S3x c0 /", 5, 3, "Illegal character in \"S\" symbol!"},
        {"Aq c0 /", 5, 2, "After \"A\" must follow one of the letters abdeiINprRsST!"},
        {"Abq c0 /", 5, 3, "After \"A\" must follow one of the letters abdeiINprRsST!"},
        {"AS1 c0 /", 5, 3, "The only legal entries after \"AS\" are \"-,0\"!"},
        {"Ap+x c0 /", 5, 4, "Only letters allowed here are \"s\",\"h\",\"t\",\"c\"!"},
        {"c0 AN1\"f\"\n/", 5, 4, "\"AN\" must start in column 1!"},
        {"ANx\"f\"\nc0 /", 5, 3, "\"AN\" must be followed by inst. #, then quote!"},
        {"AN1f\nc0 /", 5, 4, "\"AN\" must be followed by inst. #, then quote!"},
        {"AN1\"abc\nc0 /", 5, 4, "In \"AN\", file name must be in quotes!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.music);
        // Each row gets its own folder, so the error file read below can only come from this row's
        // run.
        Compiled c;
        compile(c, std::string(kHeader) + k.music + "\n");
        EXPECT_EQ(c.result.status, 1);
        auto con = qtvtest::splitlines(c.result.out);
        // The first error line of the console, or an empty string when the run reported none.
        std::string head = langtest::errorline(con);
        // Without an error line the comparisons below would say nothing useful. A failure here
        // leaves the test function, so the rows after this one are not run.
        ASSERT_NE(head.find(", bar"), std::string::npos);
        EXPECT_EQ(head.substr(0, head.find(", bar")), " ERROR in line " + std::to_string(k.line));
        EXPECT_EQ(head.substr(head.find(' ', head.find(", bar") + 6) + 1), k.message);
        EXPECT_EQ(langtest::markedcolumn(con), k.column);
        // The error file holds just the line number, right-aligned in six columns: 5 becomes five
        // blanks and the digit, while a two-digit line would get four blanks.
        EXPECT_EQ(qtvtest::readfile(c.dir / "qtvaerr.dat"), std::to_string(k.line).insert(0, 6 - std::to_string(k.line).size(), ' ') + "\n");
    }
}

// One whole compile with its expected status and texts. The lines can only be matched when status
// is 0, so rows that must fail leave them empty. A console text that begins with a backslash is
// looked up in the TeX instead of the console.
struct Edge {
    const char* what;
    std::string source;
    const char* answer;
    int status;
    std::vector<std::string> lines;  // consecutive lines of the TeX
    const char* console;             // a part of the console text, or ""
};

std::string header(const std::string& numbers, const std::string& names = "Piano\n",
                   const std::string& clefs = "t") {
    return numbers + "\n" + names + clefs + "\n./\n";
}

// Makes n input blocks for a one-staff score, each a single 4/4 bar filled by a whole note. One
// bar per block keeps bar numbers easy to count in the cases: after bars(3) the next block is bar
// 4. With n = 0 the result is empty.
std::string bars(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "c0 /\n";
    return s;
}

TEST(LayoutSymbols, EdgeCases) {
    // The shared headers: two pages with four systems, one page with one system, and two one-staff
    // instruments on two systems. The rows rely on these counts, for example where L3P2 must name
    // an existing system and page.
    const std::string oneonfour = header("1 1 4 4 4 4 0 0 2 4 20 0");
    const std::string one = header("1 1 4 4 4 4 0 0 1 1 20 0");
    const std::string duo = header("2 2 4 4 4 4 0 0 1 2 20 0", "Violin\nCello\n", "bt");
    // The refused breaks follow from counting. L4P2 with 3 pages and 4 systems starts page 2 at
    // the last system, leaving none for page 3. L2P3 leaves pages 1 and 2 only system 1 to share.
    // L5 at bar 3 after L2 at bar 2 gives systems 2 to 4 a single bar. L2 at bar 4 of 5 leaves two
    // bars for systems 2 to 4. In the size row, 6.5 inches of 72 points are 468pt, and 250 mm come
    // to about 708.7, written as 709.
    const Edge cases[] = {
        {"npages 0: the question, answered no",
         header("1 1 4 4 4 4 0 0 0 2 20 0") + bars(2) + "L3 c0 /\n" + bars(3), "n\n", 1, {},
         "  Bar 2\n WARNING! You forced a line break at line   3 but npage = 0.  Continue?\n"},
        {"npages 0: answered yes, systems 1 and 2 share bars 1 and 2, system 3 starts at bar 3",
         header("1 1 4 4 4 4 0 0 0 2 20 0") + bars(2) + "L3 c0 /\n" + bars(3), "yes\n", 0,
         {"% Bar count 3", "\\alaligne", "\\pnotes{5.66}\\wh c\\en%", "% Bar count 4", "\\xbar"}, ""},
        {"L3P2M, no options: the movement at system 3 on page 2 keeps the indentation",
         oneonfour + bars(2) + "L3P2M c0 /\n" + bars(1), "", 0,
         {"% Bar count 3", "\\newmovement00%", "\\generalmeter{\\meterfrac{4}{4}}%", "\\stoppiece%"}, ""},
        {"n with two instruments in the other order, names shown",
         duo + "c0 /\ne0 /\nL2Mn221tb c0 /\ne0 /\n", "", 0,
         {"\\newnoi{2}%", "\\setstaffs11%", "\\setclef10%", "\\setstaffs21%", "\\setclef26%",
          "\\setname1{Cello}%", "\\setname2{Violin}%"},
         ""},
        {"n with one instrument after two staves, names hidden by r-",
         duo + "c0 /\ne0 /\nL2Mn11tr- c0 /\n", "", 0,
         {"\\newnoi{1}%", "\\nostartrule", "\\setstaffs11%", "\\setclef10%", "\\setname1{}%"}, ""},
        {"a new instrument set of other staves refused with MIDI, whose tracks are the header's staves",
         header("1 1 4 4 4 4 0 0 1 2 20 0") + "It120 c0 /\nL2Mn211tt c0 /\ne0 /\n", "", 1, {},
         "\n MIDI output needs the same number of staves throughout; a movement break changed it\n"},
        {"h and l: the heading at position 16 and the text line, both on the top staff's next bar",
         one + "h+4\nAllegro\nl\ndolce\nc0 /\n", "", 0,
         {"% Bar count 1", "\\pnotes{5.66}\\zcharnote{16}{\\bigfont\\kern-30pt Allegro}%",
          "\\zcharnote{-6}{\\tempo\\kern-10pt dolce}\\wh c\\en%"},
         ""},
        {"h in the second staff passes the first pass and stops the second",
         header("2 1 4 4 4 4 0 0 1 1 20 0", "Piano\n", "bt") + "c0 /\nh\nAllegro\ne0 /\n", "", 1, {},
         "\n You entered \"h\" not at beginning of block\n"},
        {"a forced page break that leaves no system for the last page", header("1 1 4 4 4 4 0 0 3 4 20 0") + bars(3) + "L4P2 c0 /\n" + bars(1), "", 1,
         {}, "\n More pages than systems after the last forced page break: a page would have no system\n"},
        {"a forced page break that leaves an earlier page without a system",
         header("1 1 4 4 4 4 0 0 3 4 20 0") + "c0 /\nL2P3 c0 /\n" + bars(3), "", 1, {},
         "\n ERROR in line 6, bar 2 Forced page break leaves a page without a system!\n    v\n"},
        {"a forced line break that leaves an earlier line without a bar",
         header("1 1 4 4 4 4 0 0 1 6 20 0") + "c0 /\nL2 c0 /\nL5 c0 /\n" + bars(5), "", 1, {},
         "\n ERROR in line 7, bar 3 Forced line break leaves a line without a bar!\n  v\n"},
        {"a forced line break that leaves too few bars for the last lines",
         header("1 1 4 4 4 4 0 0 1 4 20 0") + bars(3) + "L2 c0 /\n" + bars(1), "", 1, {},
         "\n More systems than bars after the last forced line break: a system would have no bar\n"},
        {"L3Mc: the bar numbering restarts at the movement",
         header("1 1 4 4 4 4 0 0 1 3 20 0") + bars(2) + "L3Mc c0 /\n", "", 0,
         {"% Bar count 3", "\\advance\\barno1\\startbarno\\barno%", "\\newmovement00%",
          "\\generalmeter{\\meterfrac{4}{4}}%", "\\alaligne", "\\startbarno1"},
         ""},
        {"a movement break inside a block waits for its own system",
         header("1 1 4 4 4 4 0 0 1 3 20 0") + "c0 /\nc0 | L3Mc c0 /\n", "", 0,
         {"% Bar count 2", "\\alaligne", "\\pnotes{5.66}\\wh c\\en%", "% Bar count 3",
          "\\advance\\barno1\\startbarno\\barno%", "\\newmovement00%"},
         ""},
        {"Ai3 after the first block: the next page's staff distance (10, filling) times 3, over AI2's 2",
         header("1 1 4 4 4 4 0 0 2 2 20 0") + "AI2 c0 /\nAi3 c0 /\n", "", 0,
         {"\\vfill\\eject%", "\\interstaff{15.0}\\contpiece"}, ""},
        {"P3l: side 1 on an odd page", one + "P3l c0 /\n", "", 0,
         {"\\def\\atnextline{\\toppageno31{}}%"}, ""},
        {"P12: the page number braced", one + "P12 c0 /\n", "", 0,
         {"\\def\\atnextline{\\toppageno{12}0{}}%"}, ""},
        {"P4rc with the running text of \"Ti\"", one + "Ti\nViolin I\nP4rc c0 /\n", "", 0,
         {"\\def\\atnextline{\\toppageno41{Violin I}}%"}, ""},
        {"Pc\"...\": a quoted text, no number", one + "Pc\"Sonata in C\" c0 /\n", "", 0,
         {"\\def\\atnextline{\\toppageno10{Sonata in C}}%"}, ""},
        {"Tt+2: title position 18 (Av keeps the wide spacing, so the position is used)",
         one + "Av Tt+2\nSonata\nc0 /\n", "", 0, {}, "\\znotes\\zcharnote{18}{\\titles{"},
        {"w6.5i and h250m", one + "w6.5i h250m c0 /\n", "", 0, {"\\hsize=468pt", "\\vsize709pt"}, ""},
        {"S6P2m24: six systems, two pages, music size 24", oneonfour + "S6P2m24 c0 /\n" + bars(5), "", 0,
         {"\\largemusicsize%", "\\def\\meterfont{\\meterlargefont}%"}, ""},
        {"Arbs: relative accidentals, then big ones", one + "Arbs c0 /\n", "", 0,
         {"\\relativeaccid%", "\\bigaccid%"}, ""},
        {"Ap+s-h: the reset the first time, then one line per pair", one + "Ap+s-h c0 /\n", "", 0,
         {"\\Nosluradjust\\Notieadjust\\nohalfties", "\\Sluradjust", "\\nohalfties"}, ""},
        {"Ap+c four times: the fourth is reset to 3 with a warning", one + "Ap+c+c+c+c c0 /\n", "", 0, {},
         "\n WARNING!\n Default slur curvature advanced past HH, resetting\n"},
    };
    for (const Edge& e : cases) {
        SCOPED_TRACE(e.what);
        Compiled c;
        compile(c, e.source, e.answer);
        // The console is attached to the failure text because an unexpected stop explains itself
        // there.
        EXPECT_EQ(c.result.status, e.status) << c.result.out;
        EXPECT_TRUE(haslines(c, e.lines)) << c.tex;
        // rfind with position 0 tests only the start of the string, so it works as a prefix check.
        // The title row needs this route: it expects just the beginning of a TeX line, and
        // haslines compares whole lines.
        std::string where = std::string(e.console).rfind("\\", 0) == 0 ? c.tex : c.result.out;
        // An empty expectation is found at position 0, so rows without a console text pass.
        EXPECT_NE(where.find(e.console), std::string::npos) << where;
    }
}

// The running header and the forced page break of "S" and "L": six systems
// on two pages, three on each, the second page forced to start at system 4.
TEST(LayoutSymbols, SystemsOnPages) {
    Compiled c;
    // The header asks for one page and one system, and S6P2 overrides both. The source has six
    // bars for six systems: 1 to 3 before the break, bar 4 with L4P2, then 5 and 6.
    compile(c, header("1 1 4 4 4 4 0 0 1 1 20 0") + "S6P2 c0 /\n" + bars(2) + "L4P2 c0 /\n" + bars(2));
    ASSERT_EQ(c.result.status, 0) << c.result.out;
    // Of the six systems, the first opens the piece and the fourth opens page 2. The other four,
    // systems 2, 3, 5 and 6, each start with an ordinary line change.
    EXPECT_EQ(countline(c, "\\alaligne"), 4);
    EXPECT_EQ(countline(c, "\\stoppiece%"), 1);
    // The piece is stopped directly after the mark of bar 4, which shows that the page ends
    // exactly at the forced system and not just somewhere in the score.
    EXPECT_TRUE(haslines(c, {"% Bar count 4", "\\stoppiece%"})) << c.tex;
}

// "w", "h" and "S" replace the header's line width, page height, counts and
// music size for the layout, worked out by hand for two one-bar systems of a
// whole note (width 1 + 5.657 units) at music size 16 on a 400pt line:
// system 1 has F = 2/16 + 0.8 + 0.72 = 1.645, A = 400 - 16F - 0.4 = 373.28
// and 56.07 points per unit; system 2, the last, F = 2/16 + 0.8 + 4.5/16,
// A = 380.3 and 57.13 points per unit. The page of two one-staff systems,
// 600pt high, has 150 interlines less 8 + 4 + 1.6 (treble first clef) and
// less 5 for the heading that every "h" announces, with no titles:
// w = 131.4, a = 1.75, so the glue is 0.5 x 131.4 / 1.75 = 37.54 and the
// staff distance 2.714 + 1.071 x 131.4 / 1.75 + 4 = 87.13.
TEST(LayoutSymbols, DimensionsReachLayoutAndPreamble) {
    // The header's one system and music size 20 differ from the values in the S symbol, so a
    // layout that still used the header would fail the checks below.
    const std::string source = header("1 1 4 4 4 4 0 0 1 1 20 0") + "w400 h600 S2P1m16 c0 /\nc0 /\n";
    // Only the first pass is run here, because the layout it leaves in the rig can be read
    // directly; a whole compile shows just the printed result.
    langtest::Rig rig(source);
    bool firstcall = true;
    ASSERT_EQ(rig.attempt([&] { qtv::firstpass(*rig.run, firstcall); }), -1) << rig.out.str();
    const qtv::Layout& lay = rig.run->lay;
    // Values taken straight from the symbols are compared exactly. The derived ones below have a
    // tolerance: 1e-9 where the expected number is exact, 1e-3 where it was rounded to four
    // decimals.
    EXPECT_EQ(lay.linewidthpt, 400.0);
    EXPECT_EQ(lay.pageheightpt, 600.0);
    EXPECT_EQ(lay.nsyst, 2);
    EXPECT_EQ(lay.npages, 1);
    EXPECT_EQ(lay.musicsize, 16);
    EXPECT_NEAR(lay.sys(1).fixspace, 1.645, 1e-9);
    EXPECT_NEAR(lay.sys(1).ppu, 56.0745, 1e-3);
    // The last system has 4.5/16 = 0.28125 where system 1 has 0.72, so its fixed space is smaller
    // and more of the line is left for each unit of note width.
    EXPECT_NEAR(lay.sys(2).fixspace, 1.20625, 1e-9);
    EXPECT_NEAR(lay.sys(2).ppu, 57.1291, 1e-3);
    // The 150 interlines of the page are its 600 points divided by 4, a quarter of music size 16.
    // Changing the size in the source therefore shifts both numbers checked here.
    EXPECT_NEAR(lay.page(1).glue, 37.5429, 1e-3);
    EXPECT_NEAR(lay.page(1).staffdist, 87.1308, 1e-3);

    // The same source goes through a whole compile to check that the dimensions also reach the
    // written preamble, which the first pass alone cannot show.
    Compiled c;
    compile(c, source);
    ASSERT_EQ(c.result.status, 0) << c.result.out;
    EXPECT_TRUE(haslines(c, {"\\input musixmad", "\\smallmusicsize%", "\\nopagenumbers", "\\tracingstats=2\\relax",
                             "\\hsize=400pt", "\\vsize600pt"}))
        << c.tex;
    // With two bars on two systems, bar 2 has to open the second system.
    EXPECT_TRUE(haslines(c, {"% Bar count 2", "\\alaligne"})) << c.tex;
}

// A movement break's own indentation narrows its first system: 0.2 of a
// 524pt line leaves (1 - 0.2) x 524 - 16F - 0.4 for the last system's one
// bar (F = 2/20 + 0.8 + 4.5/20 = 1.125): 396.8 points over 6.657 units.
TEST(LayoutSymbols, MovementIndentationNarrowsItsSystem) {
    // The header sets no indentation, so the 0.2 found at system 2 can only come from the movement
    // break.
    langtest::Rig rig(header("1 1 4 4 4 4 0 0 1 2 20 0") + "c0 /\nL2Mi.2 c0 /\n");
    bool firstcall = true;
    ASSERT_EQ(rig.attempt([&] { qtv::firstpass(*rig.run, firstcall); }), -1) << rig.out.str();
    const qtv::Layout& lay = rig.run->lay;
    // The number of movements is asserted first because the next line reads the entry of movement
    // 1.
    ASSERT_EQ(lay.nmovement, 1);
    EXPECT_EQ(lay.movsys(1), 2);
    EXPECT_DOUBLE_EQ(lay.sys(2).indent, 0.2);
    // In numbers: 419.2 - 22.5 - 0.4 = 396.3 points, divided by 1 + 5.657 units, gives about 59.53
    // points per unit. The root of 32 is the unrounded width of a whole note, which the TeX prints
    // as 5.66.
    EXPECT_NEAR(lay.sys(2).ppu, (0.8 * 524 - 20 * 1.125 - 0.4) / (1 + std::sqrt(32.0)), 1e-9);
}

// Both passes over a source in a rig, the second in output mode, so that the
// state the options leave can be read afterwards.
int bothpasses(langtest::Rig& rig) {
    // A rig has no command line to take a job name from, so it is set by hand, and jobnamelen must
    // match the length of "job". The first pass has to run before the second since it fills the
    // layout. Returns -1 when both passes finish, otherwise the status of the stop.
    qtv::Run& run = *rig.run;
    run.job.jobname.assign("job");
    run.job.jobnamelen = 3;
    return rig.attempt([&] {
        bool firstcall = true;
        qtv::firstpass(run, firstcall);
        qtv::secondpass(run, true);
    });
}

// One option with a check that sees two runs of the same source: the Run left by both passes in a
// rig, for inner state, and the whole compile, for its TeX and console.
struct OptionCase {
    const char* what;
    std::string source;
    std::function<void(const qtv::Run&, const Compiled&)> check;
};

// Each "A" option letter and "F", with the one effect it has on the TeX or on
// the state the writers read. Two one-bar systems on one page, one staff.
TEST(LayoutSymbols, OptionEffects) {
    const std::string h = header("1 1 4 4 4 4 0 0 1 2 20 0");
    // A single instrument with two staves, unlike the two one-staff instruments of duo in the edge
    // cases, so its blocks need two voices.
    const std::string two = header("2 1 4 4 4 4 0 0 1 2 20 0", "Piano\n", "bt");
    // Puts the option at the top of the first input block and adds a second bar, one for each of
    // the header's two systems. Options that must act in a later block write their source out
    // instead.
    auto with = [&](const std::string& first) { return h + first + " c0 /\nc0 /\n"; };
    const OptionCase cases[] = {
        {"Aa.5: the bar allowance, written as the after-rule skip", with("Aa.5"),
         [](const qtv::Run& run, const Compiled& c) {
             // 0.5 has an exact binary form, so the value can be compared without a tolerance.
             EXPECT_EQ(run.lay.barallow, 0.5);
             EXPECT_TRUE(haslines(c, {"\\elemskip1pt\\afterruleskip0.500pt\\beforeruleskip0pt\\relax"}));
         }},
        {"Ab: big accidentals; the normal width becomes the big one", with("Ab"),
         [](const qtv::Run& run, const Compiled& c) {
             EXPECT_TRUE(haslines(c, {"\\startmuflex\\startpiece\\addspace\\afterruleskip%", "\\bigaccid%"}));
             EXPECT_EQ(run.bs.accnorm, 0.9);
         }},
        {"Ad: automatic dots", with("Ad"),
         [](const qtv::Run& run, const Compiled&) { EXPECT_TRUE(run.bs.autodots); }},
        {"Ae: vertical fill, the first and last system of the page marked", with("Ae"),
         [](const qtv::Run& run, const Compiled& c) {
             EXPECT_TRUE(run.ws.verticalfill);
             EXPECT_TRUE(haslines(c, {"\\global\\parskip 0pt plus 12\\Interligne minus 99\\Interligne%",
                                      "\\def\\upstrut{\\znotes\\zcharnote{\\upamt}{~}\\en}%"}));
             // Bar 1 is in the first system and bar 2 in the last, so each of the two marks is
             // expected at its own bar.
             EXPECT_TRUE(haslines(c, {"% Bar count 1", "\\starteq%"}));
             EXPECT_TRUE(haslines(c, {"% Bar count 2", "\\alaligne", "\\endeq%"}));
         }},
        {"Ae with two staves: the strut spans them", two + "Ae c0 /\ne0 /\nc0 /\ne0 /\n",
         [](const qtv::Run&, const Compiled& c) {
             // In MusiXTeX the bar character moves on to the next staff of the same instrument, so
             // one of them carries the strut from the lower staff to the upper.
             EXPECT_TRUE(haslines(c, {"\\def\\upstrut{\\znotes|\\zcharnote{\\upamt}{~}\\en}%"}));
         }},
        {"Ai.5 in the first block: the first page's staff factor", with("Ai.5"),
         [](const qtv::Run& run, const Compiled&) {
             // A second rig runs the same two bars without the option. Comparing with it tests the
             // factor alone and keeps the check valid if the plain staff distance changes. The
             // header is built again because the lambda captures nothing.
             langtest::Rig plain(header("1 1 4 4 4 4 0 0 1 2 20 0") + "c0 /\nc0 /\n");
             // A failed assertion in here leaves only this lambda; the loop over the options goes
             // on.
             ASSERT_EQ(bothpasses(plain), -1);
             EXPECT_NEAR(run.lay.page(1).staffdist, 0.5 * plain.run->lay.page(1).staffdist, 1e-9);
         }},
        {"Ai3 in a later block: the one-time factor of the second pass", h + "c0 /\nAi3 c0 /\n",
         [](const qtv::Run& run, const Compiled&) {
             langtest::Rig plain(header("1 1 4 4 4 4 0 0 1 2 20 0") + "c0 /\nc0 /\n");
             ASSERT_EQ(bothpasses(plain), -1);
             // After the first block the option must not touch the page layout, so the distance is
             // exactly the plain one. The score has a single page, so no later page start takes up
             // the factor and it still stands at 3 when the run ends.
             EXPECT_EQ(run.lay.page(1).staffdist, plain.run->lay.page(1).staffdist);
             EXPECT_EQ(run.ws.interfactor, 3.0);
         }},
        {"AI2: the staff factor of every page, and the divisor of the one-time factor", with("AI2"),
         [](const qtv::Run& run, const Compiled&) {
             langtest::Rig plain(header("1 1 4 4 4 4 0 0 1 2 20 0") + "c0 /\nc0 /\n");
             ASSERT_EQ(bothpasses(plain), -1);
             EXPECT_NEAR(run.lay.page(1).staffdist, 2.0 * plain.run->lay.page(1).staffdist, 1e-9);
             // A later one-time factor is divided by this value: the edge case with AI2 and Ai3
             // turns a distance of 10 into 10 x 3 / 2 = 15.
             EXPECT_EQ(run.ws.interdivisor, 2.0);
         }},
        {"AK: automatic rest heights flipped on", with("AK"),
         [](const qtv::Run& run, const Compiled&) { EXPECT_TRUE(run.bs.autorest); }},
        {"AN: the line is skipped", h + "AN1\"violin.mid\" c0 d e f /\nc0 /\nc0 /\n",
         [](const qtv::Run& run, const Compiled&) { EXPECT_EQ(run.lay.ibarcnt, 2); }},
        {"Ap: PostScript slurs, loaded in the preamble; \"l\" and \"h\" switches", with("Aplh"),
         [](const qtv::Run& run, const Compiled& c) {
             EXPECT_FALSE(run.opt.fontslur);
             EXPECT_TRUE(run.ws.psslurs);
             EXPECT_TRUE(run.ws.linebreakslurs);
             EXPECT_TRUE(haslines(c, {"\\input musixmad", "\\input musixps"}));
             // The slur header must be written exactly once, however many slur switches follow in
             // the option.
             EXPECT_EQ(countline(c, "\\special{header=psslurs.pro}%"), 1);
         }},
        {"Ap-c twice from 0: -1, then the warning and -1", with("Ap-c-c"),
         [](const qtv::Run& run, const Compiled& c) {
             // The second step down would give -2 and is set back to -1. With the edge case that
             // resets a fourth step up to 3, these switches keep the curvature between -1 and 3.
             EXPECT_EQ(run.ws.slurcurvature, -1.0);
             EXPECT_NE(c.result.out.find(" WARNING!\n Default slur curvature decremented below f, resetting\n"),
                       std::string::npos);
         }},
        {"Ar: relative accidentals", with("Ar"),
         [](const qtv::Run& run, const Compiled& c) {
             // The option has two readers, so both are checked: the flag in the MIDI state and the
             // macro written to the TeX.
             EXPECT_TRUE(run.midi.relacc);
             EXPECT_TRUE(haslines(c, {"\\relativeaccid%"}));
         }},
        {"As: the big accidental never fits", with("As"),
         [](const qtv::Run& run, const Compiled&) { EXPECT_EQ(run.bs.accwidth, 1000000.0); }},
        {"AS-: the staff is small", with("AS-"),
         [](const qtv::Run& run, const Compiled&) { EXPECT_FALSE(run.sm.staffsmall(1)); }},
        {"AT: the tuplet macros", with("AT"),
         [](const qtv::Run& run, const Compiled& c) {
             EXPECT_TRUE(run.opt.xnumtform);
             EXPECT_TRUE(haslines(
                 c, {"\\readmod{job}",
                     "\\input tuplet\\def\\xnumt#1#2#3{\\zcharnote{#2}{~}\\def\\tuplettxt{\\smalltype\\it{#3}\\/\\/}}%",
                     "\\let\\ovbkt\\uptuplet\\let\\unbkt\\downtuplet%"}));
         }},
        {"Av: a staff spacing above 20 is kept in the preamble; the second pass's switch flips", with("Av"),
         [](const qtv::Run& run, const Compiled& c) {
             EXPECT_FALSE(run.ws.widespacing);
             EXPECT_FALSE(run.ws.wideinterstaff);
             // Two one-staff systems on a 740pt page with a treble first clef:
             // w = 148 - 8 - 4 - 1.6 = 134.4, a = 1.75, so the staff distance
             // is 2.714 + 1.071 x 134.4 / 1.75 + 4 = 88.97.
             EXPECT_TRUE(haslines(c, {"\\stafftopmarg0pt\\staffbotmarg0pt\\interstaff{89.0}\\relax"}));
         }},
        {"F: figures no longer count for the layout", with("F"),
         [](const qtv::Run& run, const Compiled&) { EXPECT_FALSE(run.fp.figureswitch); }},
    };
    for (const OptionCase& k : cases) {
        SCOPED_TRACE(k.what);
        // The source is run twice, first in a rig for the state and then as a whole compile for
        // the texts. Both must succeed before the check is called, since it may read either one.
        langtest::Rig rig(k.source);
        ASSERT_EQ(bothpasses(rig), -1) << rig.out.str();
        Compiled c;
        compile(c, k.source);
        ASSERT_EQ(c.result.status, 0) << c.result.out;
        k.check(*rig.run, c);
    }
}

// "AR" reads the rest of its line as an include file, whose music follows.
TEST(LayoutSymbols, IncludeOption) {
    Compiled c;
    // The include file has to be in the folder before compile is called, because that call runs
    // the program at once. Its name in the source has no path, so it belongs beside job.qtv.
    qtvtest::writefile(c.dir / "more.qtv", "e0 /\n");
    compile(c, header("1 1 4 4 4 4 0 0 1 1 20 0") + "ARmore.qtv\nc0 /\n");
    ASSERT_EQ(c.result.status, 0) << c.result.out;
    // The included bar becomes bar 1 and the score's own bar moves to number 2. The header has one
    // system, so bar 2 follows after a plain bar line and not on a new line.
    EXPECT_TRUE(haslines(c, {"% Bar count 1", "\\pnotes{5.66}\\wh e\\en%", "% Bar count 2", "\\xbar",
                             "\\pnotes{5.66}\\wh c\\en%"}))
        << c.tex;
}

// "Ao" asks for the bars-per-system optimisation: the driver runs its loop
// after the first pass, as with "-o".
TEST(LayoutSymbols, OptimisationOption) {
    Compiled c;
    // Three bars on two systems can be split as 1 + 2 or 2 + 1, and the middle bar is fuller than
    // the others, so there is a real choice to optimise.
    compile(c, header("1 1 4 4 4 4 0 0 1 2 20 0") + "Ao c0 /\nc4 d e f /\nc0 /\n");
    ASSERT_EQ(c.result.status, 0) << c.result.out;
    // Only the start and end messages of the loop are checked. The second expected text stops
    // before the iteration count, so the test does not depend on how many rounds were needed.
    EXPECT_NE(c.result.out.find("\n Starting an iteration\n"), std::string::npos) << c.result.out;
    EXPECT_NE(c.result.out.find("\n Optimum located, numit:"), std::string::npos) << c.result.out;
}

}  // namespace
