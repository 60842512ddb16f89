/*
 * Writes the opening of the TeX file in the order TeX has to read it, from macro files and music
 * size through geometry and instruments to the start of the piece. The staff spacing is decided
 * first and kept in the writer state, where the spacing lines later pick it up. Outside output
 * mode that decision is the only effect.
 */
#include "preamble.h"

#include <cmath>
#include <string>

#include "../bar/texline.h"
#include "../language/model.h"
#include "../source/format.h"
#include "meterclef.h"

namespace qtv {

namespace {


// A spacing above 20 is replaced by 10 unless widespacing is set: 24 becomes 10 with
// wideinterstaff on, while exactly 20 stays as it is.
void decidespacing(WriterState& ws, const PreambleOptions& opt) {
    ws.wideinterstaff = opt.staffspacing > 20.0 && !opt.widespacing;
    ws.effinterstaff = ws.wideinterstaff ? 10.0 : opt.staffspacing;
}

void putbanner(const SecondPassContext& ctx) {
    TexOut& tex = ctx.tex;
    tex.writeline("%%%%%%%%%%%%%%%%%");
    tex.writeline("%");
    tex.writeline("% " + ctx.job.base() + ".tex");
    tex.writeline("%");
    tex.writeline("%%%%%%%%%%%%%%%%");
}

void putmacrofiles(TexOut& tex, const PreambleOptions& opt) {
    // musixtex has to come first, because the other macro files build on its definitions.
    tex.writeline("\\input musixtex");
    tex.writeline("\\input qtv");
    tex.writeline("\\input musixmad");
    if (opt.psslurs) tex.writeline("\\input musixps");
}

void putmusicsize(TexOut& tex, int musicsize) {
    switch (musicsize) {
        case 20: tex.writeline("\\normalmusicsize%"); break;
        case 16: tex.writeline("\\smallmusicsize%"); break;
        // The two large sizes also redefine \meterfont; a size not listed here writes nothing.
        case 24:
            tex.writeline("\\largemusicsize%");
            tex.writeline("\\def\\meterfont{\\meterlargefont}%");
            break;
        case 29:
            tex.writeline("\\Largemusicsize%");
            tex.writeline("\\def\\meterfont{\\meterLargefont}%");
            break;
        default: break;
    }
}

// The page height is written with exactly as many digits as it has.
std::string vsizeline(double height) {
    // The added 0.1 lifts a height just short of a whole number before the cut: 739.95 becomes
    // 740. The digit count uses the same sum, so 999.95 gets four digits for 1000.
    long h = static_cast<long>(height + 0.1);
    int width = 1 + static_cast<int>(std::floor(std::log10(height + 0.1)));
    // A sum below 1 has a negative logarithm, which would give a width of 0 or less.
    if (width < 1) width = 1;
    return "\\vsize" + fmti(h, width) + "pt";
}

void putgeometry(const SecondPassContext& ctx, const PreambleOptions& opt) {
    TexOut& tex = ctx.tex;
    tex.writeline("\\nopagenumbers");
    tex.writeline("\\tracingstats=2\\relax");
    tex.writeline("\\hsize=" + fmti(nint(opt.pagewidth), 3) + "pt");
    tex.writeline(vsizeline(opt.pageheight));
    const WriterState& ws = ctx.ws;
    // The staff count is tested before it serves as an index into the clef table.
    if (ws.keysig == 3 && ws.nstaff >= 1 && ws.clefs(ws.nstaff) == 't')
        tex.writeline("\\def\\raisebarno{4.5\\internote}");
}

// The instrument number as a bare digit below 10, else braced in two digits.
std::string instarg(int i) { return i < 10 ? std::string(1, digit(i)) : "{" + fmti(i, 2) + "}"; }

void putinstrument(const SecondPassContext& ctx, int i, int firststaff) {
    WriterState& ws = ctx.ws;
    int n = ws.nsperi(i);
    // An instrument of ten or more staves takes its count in braces, as TeX
    // reads only one digit as a bare argument.
    ctx.tex.writeline("\\setstaffs" + instarg(i) + numarg(n));
    std::string clef;
    // A single staff gives its clef as a bare digit; several staves share one braced group, one
    // digit per staff in staff order.
    if (n == 1) {
        clef = std::string(1, digit(clefnumber(ws.clefs(firststaff))));
    } else {
        clef = "{";
        for (int s = firststaff; s < firststaff + n; ++s) clef += digit(clefnumber(ws.clefs(s)));
        clef += "}";
    }
    ctx.tex.writeline("\\setclef" + instarg(i) + clef);
    ws.instnamelen(i) = ws.instname(i).used();
    std::string name = ws.instname(i).trimmed();
    std::string head = i < 10 ? "\\setname" + fmti(i, 1) : "\\setname{" + fmti(i, 2) + "}";
    ctx.tex.writeline(head + "{" + name + "}");
}

void putinstruments(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    ctx.tex.writeline("\\def\\nbinstruments{" + fmti(ws.noinst, ws.noinst < 10 ? 1 : 2) + "}");
    int staff = 1;
    for (int i = 1; i <= ws.noinst; ++i) {
        putinstrument(ctx, i, staff);
        // Staves are numbered through all instruments, so each one begins where the last ended:
        // with 1, 2 and 1 staves they start at 1, 2 and 4.
        staff += ws.nsperi(i);
    }
}

void putspacing(const SecondPassContext& ctx, const PreambleOptions& opt) {
    TexOut& tex = ctx.tex;
    const WriterState& ws = ctx.ws;
    long indent = nint(opt.pagewidth * ws.indentfrac);
    // The field is as wide as the number, which keeps padding out of the dimension: a page width
    // of 500 and a fraction of 0.12 give 60pt in two places.
    tex.writeline("\\parindent " + fmti(indent, indent < 10 ? 1 : indent < 100 ? 2 : 3) + "pt");
    tex.writeline("\\elemskip1pt\\afterruleskip" + fmtf(opt.afterrule, 5, 3) + "pt\\beforeruleskip0pt\\relax");
    if (ws.wideinterstaff) {
        // With the wide setting the extra room comes from a bottom margin under each staff, and
        // the staff distance is the fixed 10 that decidespacing also stored.
        tex.writeline("\\stafftopmarg0pt\\staffbotmarg5\\Interligne\\interstaff{10}\\relax");
    } else {
        // From 9.95 on, one decimal rounds to 10.0, which takes four characters instead of three.
        int w = opt.staffspacing < 9.95 ? 3 : 4;
        tex.writeline("\\stafftopmarg0pt\\staffbotmarg0pt\\interstaff{" + fmtf(opt.staffspacing, w, 1) +
                      "}\\relax");
    }
}

void putpiecestart(const SecondPassContext& ctx, const PreambleOptions& opt) {
    TexOut& tex = ctx.tex;
    if (ctx.ws.nstaff == 1) tex.writeline("\\nostartrule");
    tex.writeline("\\readmod{" + ctx.job.base() + "}");
    if (opt.tuplets) {
        tex.writeline("\\input tuplet\\def\\xnumt#1#2#3{\\zcharnote{#2}{~}\\def\\tuplettxt{\\smalltype\\it{#3}\\/\\/}}%");
        // \let copies the meaning a macro has at that moment, so these follow the \input of
        // tuplet.
        tex.writeline("\\let\\ovbkt\\uptuplet\\let\\unbkt\\downtuplet%");
    }
    tex.writeline("\\startmuflex\\startpiece\\addspace\\afterruleskip%");
}

}  // namespace

void putpreamble(const SecondPassContext& ctx, const PreambleOptions& opt) {
    // Must stay ahead of the output mode test, so that a run without output also gets its
    // effective spacing.
    decidespacing(ctx.ws, opt);
    if (!ctx.ws.outputmode) return;
    putbanner(ctx);
    putmacrofiles(ctx.tex, opt);
    putmusicsize(ctx.tex, ctx.ws.musicsize);
    putgeometry(ctx, opt);
    putinstruments(ctx);
    ctx.tex.writeline("\\generalsignature{" + fmti(ctx.ws.keysig, 2) + "}%");
    writemeter(ctx.tex, ctx.ws.mtrnumpr, ctx.ws.mtrdenpr);
    putspacing(ctx, opt);
    putpiecestart(ctx, opt);
}

}  // namespace qtv
