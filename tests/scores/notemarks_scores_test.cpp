// Ordinary scores with chords, accidentals, ornaments, dynamics and
// xtuplets, run through both passes in-process and through the built
// program. Each expected piece of TeX was worked out by hand from the
// placement rules; the comment above each case gives the reckoning. The
// pieces are compared on the note groups with their line breaks taken out
// (a line ending in "%" continues on the next), so that they pin the TeX
// text itself and not where the 72-character lines happen to break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace qtvtest {
namespace {

// One staff, one instrument, 4/4, G major (one sharp), one page of one
// system.
const std::string kHead = "1 1 4 4 4 4 0 1 1 1 20 0.0\nPiano\nt\n./\n";

struct MarkCase {
    const char* name;
    const char* blocks;
    std::vector<std::string> pieces;
};

const MarkCase kCases[] = {
    // Treble staff, middle line 35; pitch codes against the octave of the
    // last letter written, reset to 0 at every note group.
    {"seconds",
     "As es4 zgs c4 zd zf e45 zfs zd d4 zf za /\n",
     {
         // e4 and g4 sharps a third apart: the top one stays, the lower one
         // is pushed to -1.0 by the upper one's middle band (-1.2 + 0.2);
         // chord notes first, with "As" plain accidentals.
         "\\sh g\\zq g\\loffset{1.00}{\\sh e}\\qu e",
         // c5 d5 f5, stem down: the lower note of the second is the main
         // note, so the chord note d takes its level set off left and the
         // main note is written a level higher.
         "\\lq{'c}\\zq f\\ql d",
         // e5 f5 d5, stem down: f is set off left at e's place, its sharp
         // pushed to -1.0 by that head (profile -1.2 against -0.2); d stays.
         "\\loffset{1.00}{\\sh f}\\lq e\\zq d\\ql f",
         // d5 f5 a5: thirds, stem down, nothing set off.
         "\\zq f\\zq{'a}\\ql{`d}",
     }},
    {"threesharps",
     "As cs4 zes zgs r4 r2 /\n",
     {
         // Three sharps a third apart are fitted once, top, bottom, middle:
         // g stays; c meets g's left outline (-1.02 + 0.2) at -0.82, field
         // nint(20 * 4.53) = 91, shown .80; e then meets c's outline
         // (-2.02 + 0.2) at -1.82, field 71, shown 1.80.
         "\\pnotes{2.83}\\loffset{1.80}{\\sh e}\\zq e\\sh g\\zq g\\loffset{.80}{\\sh c}\\qu c\\qp\\en",
     }},
    {"ornaments",
     "c4 of ot d ou o. e2 of | g4 o_ a o> b om c oT | c2 oTt d4 o^ e4 o. zg /\n",
     {
         // Stem up (side "l"): marks above at max(M + 5, L + 7 + 2) = 40,
         // the fermata, upz and usf two lower; the highest bit first. The
         // staccato stays at the head (\lpz d).
         "\\pnotes{2.83}\\fermataup{'e}\\shake g\\qu{`c}\\lpz d\\upz{'e}\\qu{`d}\\en",
         "\\pnotes{4.00}\\fermataup{'e}\\hu{`e}\\en",
         // g4 tenuto at its head; a4 usf at 34 + 9 - 2 = 41; stem down
         // (side "u") marks at max(40, L + 2): mordent and trill at 40.
         "\\pnotes{2.83}\\lst g\\qu g\\usf{''a}\\qu{`a}\\mordent g\\ql b\\Trille g{1.0}\\ql c\\en",
         // The staccato of the main note, lowest of a chord with stems down,
         // goes below: min(M - 3, L - 7) = 31.
         "\\pnotes{2.83}\\usfz{'e}\\ql d\\zq g\\lpz{`e}\\ql{'e}\\en",
     }},
    {"ornamentshifts",
     "c4 oT0 d oT.5 e oTt12 f o.+3+1.5 | g4 o>-8 a o>-3 b ou-1-.5 c o(: d o) e o: f g /\n",
     {
         // Trill lengths: 0 is an italic "tr", .5 in two characters, 12.0 in
         // four; the horizontal shift is kept rounded (1.5 gives 2.0).
         "\\zcharnote{'g}{\\it tr}\\qu{`c}\\Trille{'g}{.5}\\qu{`d}\\trille{'g}{12.0}\\qu{`e}"
         "\\roffset{2.0}{\\lpz{'b}}\\qu{`f}\\en",
         // usf moved down by more than 7 becomes \lsf, 6 levels higher;
         // the repeated "(" joins ")" on d and the "o:" note e.
         "\\lsf{'e}\\qu{`g}\\usf{'e}\\qu a\\roffset{-1.0}{\\upz d}\\ql b\\lpn c\\ql c\\en",
         "\\pnotes{2.83}\\rpn{'d}\\lpn d\\ql d\\lpn e\\ql e\\ql f\\ql g\\en",
     }},
    {"dynamics",
     "b4 Dpp c4 Dp D< d Dmf e D< D\"dolce\" | f4 D> Dff g D>+2+1.5 a4 Dp r /\n",
     {
         // b3, stem up: B = min(31, 27) - 5 = 22, pp one higher, V = -8,
         // +.4 for pp; the hairpin start after p shifted by 0.7; mf alone
         // not raised; the end takes the lower of its own -4 and the
         // start's -6; the text at B.
         "\\qtvdyn{-8}{.4}\\pp\\qu b\\qtvdyn{-7}{.4}\\p\\hpstrt1{.7}\\qu c\\qtvdyn{-7}0\\mf\\qu d"
         "\\hpcend1{-6}0\\txtdyn{-6}0{\\medtype\\it dolce}\\qu e\\en",
         // ff after a start on the same note raised by 1; the end with its
         // user offsets +2 and +1.5.
         "\\hpstrt10\\qtvdyn{-4}0\\ff\\qu f\\hpdend1{-1}{1.5}\\qu g\\qtvdyn{-4}{.4}\\p\\qu{'a}\\qp\\en",
     }},
    {"pshairpins",
     "b44 Dpp c45 D< d8 Dp e D< f4 Dsfz | g0 Df /\nAp\nc4 D< d D< e Dp D> f D> /\n",
     {
         // b4 stem down: the worked example, \qtvdyn{-7}{-.5}\pp; postscript
         // hairpins: H = (-.5 + .5) * 6 / 2.5 = 0, the start's placeholder
         // filled with the lower level -5, the line ended after the end.
         "\\qtvdyn{-7}{-.5}\\pp\\ql{'b}\\Icresc1{-5}0\\ql c\\en",
         "\\qtvdyn{-5}{-.5}\\sfz\\ql{'f}\\en",
         // A whole note counts as stem up, no -.5.
         "\\pnotes{5.66}\\qtvdyn{-5}0\\f\\wh{'g}\\en",
         // A decrescendo start after p: (-.5 + .7 + .5) * 6 / 2.5 = 1.68.
         "\\qtvdyn{-4}{-.5}\\p\\Idecresc1{-3}{1.7}\\ql e\\Tcresc1{-3}0",
     }},
    {"xtuplets",
     "AT g24x3 a b c25x3 b a /\n",
     {
         // Quarter triplets are not beamed. g a b: middle a within 3 of the
         // middle line, number on the beam side at 34 - 1 - 3 + 11 = 41;
         // bracket over at 41 - 1 + 4, one lower with "AT". c b a (stems
         // down): number below at 35 - 1 + 3 - 11 = 26, bracket under.
         "\\xnumt{2.31}{''a}3\\ovbkt c{2.00}1\\qu{``g}\\qu{'a}\\qu b",
         "\\xnumt{2.31}{``g}3\\unbkt{'a}{2.00}{-1}\\ql{'c}\\ql b\\ql a\\en",
     }},
    {"xtupletnumbers",
     "c8x3 d e g2x3 a b c8x3nf d e c4x6 d e f g a /\n",
     {
         // Eighths under an up beam, middle d far from the middle line:
         // number below at 30 - 4 = 26 (g3). With "nf" over the down beam
         // c5 d5 e5: 37 - 1 + 3 = 39. A sextuplet: between its third and
         // fourth notes, at nint(38.5 + 2) = 41, offset 2.5 columns.
         "\\pnotes{1.15}\\xnum{1.15}{`g}3\\ibbu1{'d}1\\qb1c\\qb1d\\tbu1\\qb1e\\en",
         "\\xnum{1.15}{'f}3\\ibbl1d1\\qb1c\\qb1d\\tbl1\\qb1e\\xnum{2.89}{'a}6",
     }},
};

// The TeX from the first note group on, each line ending in "%" joined to
// the next.
std::string joinedbody(const std::string& tex) {
    std::string out;
    bool started = false;
    for (const std::string& line : splitlines(tex)) {
        if (!started && line.rfind("% Bar count", 0) != 0) continue;
        started = true;
        if (!line.empty() && line.back() == '%' && line.rfind("% ", 0) != 0)
            out += line.substr(0, line.size() - 1);
        else
            out += line + "\n";
    }
    return out;
}

void checkcase(const MarkCase& c, bool inprocess) {
    TempDir dir;
    writefile(dir / (std::string(c.name) + ".qtv"), kHead + c.blocks);
    Result r = inprocess ? runinprocess(dir.path(), {c.name}) : runprogram(dir.path(), {c.name});
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out;
    const std::string body = joinedbody(readfile(dir / (std::string(c.name) + ".tex")));
    for (const std::string& p : c.pieces) EXPECT_NE(body.find(p), std::string::npos) << c.name << ": " << p << "\n" << body;
}

TEST(NoteMarkScores, InProcess) {
    for (const MarkCase& c : kCases) checkcase(c, true);
}

TEST(NoteMarkScores, BuiltProgram) {
    for (const MarkCase& c : kCases) checkcase(c, false);
}

}  // namespace
}  // namespace qtvtest
