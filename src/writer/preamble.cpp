#include "preamble.h"

#include <cmath>
#include <string>

#include "../bar/texline.h"
#include "../language/model.h"
#include "../source/format.h"
#include "meterclef.h"

namespace qtv {

namespace {


void decidespacing(WriterState& ws, const PreambleOptions& opt) {
    ws.wideinterstaff = opt.staffspacing > 20.0 && !opt.widespacing;
    ws.effinterstaff = ws.wideinterstaff ? 10.0 : opt.staffspacing;
}

void putbanner(Run& run) {
    TexOut& tex = run.tex;
    tex.writeline("%%%%%%%%%%%%%%%%%");
    tex.writeline("%");
    tex.writeline("% " + run.job.base() + ".tex");
    tex.writeline("%");
    tex.writeline("%%%%%%%%%%%%%%%%");
}

void putmacrofiles(TexOut& tex, const PreambleOptions& opt) {
    tex.writeline("\\input musixtex");
    tex.writeline("\\input qtv");
    tex.writeline("\\input musixmad");
    if (opt.psslurs) tex.writeline("\\input musixps");
}

void putmusicsize(TexOut& tex, int musicsize) {
    switch (musicsize) {
        case 20: tex.writeline("\\normalmusicsize%"); break;
        case 16: tex.writeline("\\smallmusicsize%"); break;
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
    long h = static_cast<long>(height + 0.1);
    int width = 1 + static_cast<int>(std::floor(std::log10(height + 0.1)));
    if (width < 1) width = 1;
    return "\\vsize" + fmti(h, width) + "pt";
}

void putgeometry(Run& run, const PreambleOptions& opt) {
    TexOut& tex = run.tex;
    tex.writeline("\\nopagenumbers");
    tex.writeline("\\tracingstats=2\\relax");
    tex.writeline("\\hsize=" + fmti(nint(opt.pagewidth), 3) + "pt");
    tex.writeline(vsizeline(opt.pageheight));
    const WriterState& ws = run.ws;
    if (ws.keysig == 3 && ws.nstaff >= 1 && ws.clefs(ws.nstaff) == 't')
        tex.writeline("\\def\\raisebarno{4.5\\internote}");
}

// The instrument number as a bare digit below 10, else braced in two digits.
std::string instarg(int i) { return i < 10 ? std::string(1, digit(i)) : "{" + fmti(i, 2) + "}"; }

void putinstrument(Run& run, int i, int firststaff) {
    WriterState& ws = run.ws;
    int n = ws.nsperi(i);
    // An instrument of ten or more staves takes its count in braces, as TeX
    // reads only one digit as a bare argument.
    run.tex.writeline("\\setstaffs" + instarg(i) + numarg(n));
    std::string clef;
    if (n == 1) {
        clef = std::string(1, digit(clefnumber(ws.clefs(firststaff))));
    } else {
        clef = "{";
        for (int s = firststaff; s < firststaff + n; ++s) clef += digit(clefnumber(ws.clefs(s)));
        clef += "}";
    }
    run.tex.writeline("\\setclef" + instarg(i) + clef);
    ws.instnamelen(i) = ws.instname(i).used();
    std::string name = ws.instname(i).trimmed();
    std::string head = i < 10 ? "\\setname" + fmti(i, 1) : "\\setname{" + fmti(i, 2) + "}";
    run.tex.writeline(head + "{" + name + "}");
}

void putinstruments(Run& run) {
    WriterState& ws = run.ws;
    run.tex.writeline("\\def\\nbinstruments{" + fmti(ws.noinst, ws.noinst < 10 ? 1 : 2) + "}");
    int staff = 1;
    for (int i = 1; i <= ws.noinst; ++i) {
        putinstrument(run, i, staff);
        staff += ws.nsperi(i);
    }
}

void putspacing(Run& run, const PreambleOptions& opt) {
    TexOut& tex = run.tex;
    const WriterState& ws = run.ws;
    long indent = nint(opt.pagewidth * ws.indentfrac);
    tex.writeline("\\parindent " + fmti(indent, indent < 10 ? 1 : indent < 100 ? 2 : 3) + "pt");
    tex.writeline("\\elemskip1pt\\afterruleskip" + fmtf(opt.afterrule, 5, 3) + "pt\\beforeruleskip0pt\\relax");
    if (ws.wideinterstaff) {
        tex.writeline("\\stafftopmarg0pt\\staffbotmarg5\\Interligne\\interstaff{10}\\relax");
    } else {
        int w = opt.staffspacing < 9.95 ? 3 : 4;
        tex.writeline("\\stafftopmarg0pt\\staffbotmarg0pt\\interstaff{" + fmtf(opt.staffspacing, w, 1) +
                      "}\\relax");
    }
}

void putpiecestart(Run& run, const PreambleOptions& opt) {
    TexOut& tex = run.tex;
    if (run.ws.nstaff == 1) tex.writeline("\\nostartrule");
    tex.writeline("\\readmod{" + run.job.base() + "}");
    if (opt.tuplets) {
        tex.writeline("\\input tuplet\\def\\xnumt#1#2#3{\\zcharnote{#2}{~}\\def\\tuplettxt{\\smalltype\\it{#3}\\/\\/}}%");
        tex.writeline("\\let\\ovbkt\\uptuplet\\let\\unbkt\\downtuplet%");
    }
    tex.writeline("\\startmuflex\\startpiece\\addspace\\afterruleskip%");
}

}  // namespace

void putpreamble(Run& run, const PreambleOptions& opt) {
    decidespacing(run.ws, opt);
    if (!run.ws.outputmode) return;
    putbanner(run);
    putmacrofiles(run.tex, opt);
    putmusicsize(run.tex, run.ws.musicsize);
    putgeometry(run, opt);
    putinstruments(run);
    run.tex.writeline("\\generalsignature{" + fmti(run.ws.keysig, 2) + "}%");
    writemeter(run.tex, run.ws.mtrnumpr, run.ws.mtrdenpr);
    putspacing(run, opt);
    putpiecestart(run, opt);
}

}  // namespace qtv
