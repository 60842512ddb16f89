// The first pass's layout and option symbols: each is checked, stopping at
// the first fault, and what the layout needs is recorded.
#include <algorithm>
#include <istream>
#include <string>

#include "breaks.h"
#include "../source/format.h"
#include "../source/include.h"
#include "../source/messages.h"
#include "fpsymbols.h"
#include "layoutsymbols.h"

namespace qtv {

namespace {

int readint(Cursor& c) { return static_cast<int>(c.number()); }

bool atblockstart(const FirstPassTables& fp) { return fp.ivx == 1 && fp.nnl(1) == 0; }

// The line holding the symbol is used up, and so is the text line after it
// (a title or heading text, which counts as read).
void skiptextline(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    fp.col = Line::length;
    Cursor c = fpcursor(ctx);
    c.lastnonblank = nullptr;
    c.next();
    fp.col = Line::length;
}

// ---- "L": forced line and page breaks, movement breaks ----

// With the page count left to the program, a forced line break may not fit
// the systems it will choose: the user is asked whether to go on.
void asknpages(const FirstPassContext& ctx, int sys) {
    Io& io = ctx.io;
    conraw(io, "");
    conmsg(io, "WARNING! You forced a line break at line" + fmti(sys, 4) + " but npage = 0.  Continue?");
    std::string answer;
    if (io.in) std::getline(*io.in, answer);
    if (answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) abortrun();
}

void fppagebreak(const FirstPassContext& ctx, Cursor& c, int sys) {
    Layout& lay = ctx.lay;
    c.next();
    if (!inset(c.ch, "123456789")) c.fail(c.col, "Need integer to define forced page break!");
    int page = readint(c);
    if (page > lay.npages) c.fail(c.col - 1, "Forced page break at page num > npages!");
    if (page <= lay.pbpage(lay.npbreak)) c.fail(c.col - 1, "Forced page break numbers must increase!");
    // Every page before this one needs a system of its own.
    if (page - lay.pbpage(lay.npbreak) > sys - lay.pbsys(lay.npbreak))
        c.fail(c.col - 1, "Forced page break leaves a page without a system!");
    addpagebreak(lay, page, sys);
    if (c.ch != ' ' && c.ch != 'M') c.fail(c.col, "Illegal character in linebreak symbol!");
}

// A number of instruments, or an instrument number: one digit 1-9, or ":1"
// and "0", "1" or "2" for 10 to 12. first is the message for a character
// that starts neither form.
int fpinstnumber(Cursor& c, const char* first) {
    c.next();
    if (inset(c.ch, "123456789")) return c.ch - '0';
    if (c.ch != ':') c.fail(c.col, first);
    c.next();
    if (c.ch != '1') c.fail(c.col, "Only permissible character here is \"1\"!");
    c.next();
    if (!inset(c.ch, "012")) c.fail(c.col, "Only permissible characters here are \"0\", \"1\", or \"2\"!");
    return 10 + (c.ch - '0');
}

// "n": a new set of instruments taken from the header's list, then one clef
// per staff of the set. The block's staves are those of the new set, so the
// set must come before any music of the block.
void fpnewinstruments(const FirstPassContext& ctx, Cursor& c) {
    FirstPassTables& fp = ctx.fp;
    Header& h = ctx.hdr;
    if (!atblockstart(fp))
        c.fail(c.col, "A new set of instruments must come in voice 1 before its first note!");
    int n = fpinstnumber(c, "New noinst must come here!");
    int nstaff = 0;
    for (int k = 1; k <= n; ++k) {
        int inst = fpinstnumber(c, "Must enter inst. # from orig. list here!");
        if (inst > h.noinst) c.fail(c.col, "Must enter inst. # from orig. list here!");
        nstaff += h.nsperi(inst);
        if (nstaff > kMaxStaves) c.fail(c.col, "A new set of instruments may have at most 14 staves!");
    }
    for (int iv = 1; iv <= nstaff; ++iv) {
        c.next();
        if (!inset(c.ch, "tsmanrbf01234567"))
            c.fail(c.col, "Must have t,s,m,a,n,r,b,f or 1-7 as clef symbol here!");
        clearvoice(fp, iv);
        fp.nvmx(iv) = 1;
        fp.ivmx(iv, 1) = iv;
        fp.nclef(iv) = 1;
    }
    if (nstaff != ctx.lay.sectgaps(0) + 1) ctx.lay.staffcountchanged = true;
    h.nstaff = nstaff;
    ctx.lay.nstaff = nstaff;
    fp.nv = nstaff;
    fp.nvfilled = std::max(fp.nvfilled, nstaff);
}

// "M" and its options, up to the blank that ends the symbol.
void fpmovement(const FirstPassContext& ctx, Cursor& c, int sys) {
    bool hasindent = false;
    double indent = 0.0;
    c.next();
    while (c.ch != ' ') {
        switch (c.ch) {
            case '+':
                c.next();
                if (!inset(c.ch, "123456789")) c.fail(c.col, "Integer required here!");
                readint(c);
                continue;  // the number ends at the next option
            case 'i':
                c.next();
                if (!inset(c.ch, ".123456789")) c.fail(c.col, "Decimal number required here!");
                indent = c.number();
                hasindent = true;
                continue;
            case 'c': break;
            case 'r':
                c.next();
                if (c.ch != '+' && c.ch != '-')
                    c.fail(c.col, "Must have \"+\" or \"-\" after \"r\" as movement break option!");
                break;
            case 'n': fpnewinstruments(ctx, c); break;
            default: c.fail(c.col, "Illegal character after Movement break symbol!");
        }
        c.next();
    }
    addmovement(ctx.lay, sys, hasindent, indent);
}

}  // namespace

void fplinebreak(const FirstPassContext& ctx) {
    Layout& lay = ctx.lay;
    Cursor c = fpcursor(ctx);
    if (lay.nlbreak >= kMaxBreaks) c.fail(c.col, "No more than 4000 forced line breaks in a piece!");
    c.next();
    if (!inset(c.ch, "123456789")) c.fail(c.col, "Need integer to define forced line break!");
    int sys = readint(c);
    if (sys <= lay.lbsys(lay.nlbreak)) c.fail(c.col - 1, "You already forced a line break at a later line!");
    const int sysend = c.col - 1;
    const int bar = fpcurrentbar(ctx);
    // Every line before this one needs a bar of its own.
    const bool barless = bar - lay.lbbar(lay.nlbreak) < sys - lay.lbsys(lay.nlbreak);
    addlinebreak(lay, sys, bar, ctx.hdr.nstaff);
    const int brk = lay.nlbreak;
    if (lay.npages == 0) {
        asknpages(ctx, sys);
    } else {
        if (sys > lay.nsyst) c.fail(c.col, "Forced line break at line num > nsyst!");
        if (!inset(c.ch, " PM")) c.fail(c.col, "Must have \" \", \"P\", or \"M\" here!");
    }
    if (c.ch == 'P') fppagebreak(ctx, c, sys);
    if (c.ch == 'M') fpmovement(ctx, c, sys);
    // The section that the break starts has the staves in use after it.
    lay.sectgaps(brk) = ctx.hdr.nstaff - 1;
    if (barless) c.fail(sysend, "Forced line break leaves a line without a bar!");
}

// ---- "P": page numbers ----

void fppagenumber(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (!atblockstart(fp)) c.fail(c.col, "Only allowed at beginning of block!");
    do c.next();
    while (inset(c.ch, "lr0123456789"));
    if (c.ch == ' ') return;
    if (c.ch != 'c') c.fail(c.col, "Only \"l\",\"r\",\"c\" or digit allowed after \"P\"!");
    if (c.peek() == ' ') return;
    c.next();
    if (c.ch == '"') {
        const int open = c.col;
        do {
            if (c.col >= Line::length) c.fail(open, "Missing close quote after page number command (P)!");
            c.next();
        } while (c.ch != '"');
        return;
    }
    while (c.col < Line::length && c.peek() != ' ') c.next();
}

// ---- "T": titles ----

void fptitle(const FirstPassContext& ctx) {
    Cursor c = fpcursor(ctx);
    c.next();
    int flag = c.ch == 'i' ? kTitleInstrument : c.ch == 't' ? kTitleTitle : c.ch == 'c' ? kTitleComposer : 0;
    if (flag == 0) c.fail(c.col, "Must put \"i\", \"t\", or \"c\" after \"T\"!");
    // A line given twice is still one line of the title block.
    ctx.lay.titleflags |= flag;
    skiptextline(ctx);
}

// ---- "h", "l", "w": headings, text lines and page dimensions ----

namespace {

// "h", "l" or "w" with a number and a unit: the page height or the line
// width in points, only in the first input block.
void fppagedimension(const FirstPassContext& ctx, Cursor& c, char sym, int symcol) {
    if (sym == 'l')
        c.fail(c.col, "Use \"w\" for the line width; \"l\" is followed by a blank and a text line!");
    if (!ctx.fp.firstblock) c.fail(symcol, "Symbol must go at top of first input block!");
    double v = c.number();
    double pts = 0.0;
    switch (c.ch) {
        case ' ':
        case 'p': pts = v; break;
        case 'i': pts = v * 72.0; break;
        case 'm': pts = v / 25.4 * 72.0; break;
        default: c.fail(c.col, "Illegal unit; must be \"p\",\"i\",or\"m\"!");
    }
    double value = static_cast<double>(static_cast<long>(pts + 0.5));
    if (sym == 'h') ctx.lay.pageheightpt = value;
    else ctx.lay.linewidthpt = value;
}

}  // namespace

void fpdimension(const FirstPassContext& ctx) {
    Cursor c = fpcursor(ctx);
    const char sym = c.ch;
    const int symcol = c.col;
    c.next();
    if (!inset(c.ch, "0123456789.+- ")) c.fail(c.col, "Illegal character after \"l\", \"w\", or \"h\"!");
    if (sym == 'h') ctx.lay.headingflag = true;
    if (inset(c.ch, "0123456789.")) {
        fppagedimension(ctx, c, sym, symcol);
        return;
    }
    if (sym == 'w' && c.ch == ' ') c.fail(c.col, "Symbol \"w\" (width) must be followed by a digit!");
    if (sym != 'h' && c.ch != ' ') c.fail(c.col, "\"+\" or \"-\" not permitted here!");
    if (symcol != 1) c.fail(c.col - 1, "\"h\" or \"l\" must be first character in line!");
    if (c.ch != ' ') {
        c.next();
        if (!inset(c.ch, "123456789")) c.fail(c.col, "There must be a digit here!");
        c.number();
    }
    skiptextline(ctx);
}

// ---- "S": systems, pages and music size ----

void fpsizes(const FirstPassContext& ctx) {
    Layout& lay = ctx.lay;
    Cursor c = fpcursor(ctx);
    if (!ctx.fp.firstblock) c.fail(c.col, "\"S\" can only be in first input block!");
    c.next();
    if (!inset(c.ch, "123456789")) c.fail(c.col, "A digit must follow \"S\"!");
    lay.nsyst = readint(c);
    while (c.ch != ' ') {
        const char key = c.ch;
        if (key != 'P' && key != 'm') c.fail(c.col, "Illegal character in \"S\" symbol!");
        c.next();
        if (!inset(c.ch, "123456789")) c.fail(c.col, "Must have a number here!");
        int v = readint(c);
        if (key == 'P') {
            lay.npages = v;
        } else {
            lay.musicsize = v;
            // Shifts given in note-head widths use the new size.
            ctx.hdr.musicsize = v;
        }
    }
}

// ---- "A": options ----

namespace {

// "AN": column 1, an instrument digit in column 3, the file name in quotes
// starting in column 4 (or 5 after one of "012" in column 4).
void fpmidiname(const FirstPassContext& ctx, Cursor& c, int symcol) {
    const Line& l = ctx.fp.line;
    if (symcol != 1) c.fail(symcol, "\"AN\" must start in column 1!");
    if (!inset(l(3), "123456789")) c.fail(3, "\"AN\" must be followed by inst. #, then quote!");
    int open = l(4) == '"' ? 4 : inset(l(4), "012") && l(5) == '"' ? 5 : 0;
    if (open == 0) c.fail(4, "\"AN\" must be followed by inst. #, then quote!");
    bool closed = false;
    for (int k = open + 1; k <= Line::length && !closed; ++k) closed = l(k) == '"';
    if (!closed) c.fail(open, "In \"AN\", file name must be in quotes!");
    ctx.fp.col = Line::length;
}

// "AR": the rest of the line names a file whose lines are read next.
void fpincludeoption(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    std::string name = fp.col < Line::length ? fp.line.sub(fp.col + 1, Line::length) : std::string();
    fp.col = Line::length;
    includefile(ctx.io, ctx.src, false, name);
}

// "Ap" and its adjustments: signed "s", "h", "t", "c", and "l", "h".
void fppsslurs(const FirstPassContext& ctx, Cursor& c) {
    ctx.opt.fontslur = false;
    for (;;) {
        c.next();
        if (c.ch == '+' || c.ch == '-') {
            c.next();
            if (!inset(c.ch, "shtc")) c.fail(c.col, "Only letters allowed here are \"s\",\"h\",\"t\",\"c\"!");
        } else if (c.ch != 'l' && c.ch != 'h') {
            return;
        }
    }
}

}  // namespace

void fpoptions(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Layout& lay = ctx.lay;
    Cursor c = fpcursor(ctx);
    const int symcol = c.col;
    c.next();
    while (c.ch != ' ') {
        switch (c.ch) {
            case 'a':
                c.next();
                lay.barallow = c.number();
                continue;  // the number ends at the next letter
            case 'i': {
                c.next();
                double v = c.number();
                if (fp.firstblock) lay.firstinterfac = v;
                continue;
            }
            case 'I':
                c.next();
                lay.interfac = c.number();
                continue;
            case 'b': case 'd': case 'e': case 'K': case 'r': case 's': break;
            case 'o': ctx.job.optimflag = true; break;
            case 'v':
                if (fp.firstblock) ctx.opt.widespacing = true;
                break;
            case 'N': fpmidiname(ctx, c, symcol); return;
            case 'R': fpincludeoption(ctx); return;
            case 'T': ctx.opt.xnumtform = true; return;
            case 'S':
                for (int iv = 1; iv <= ctx.hdr.nstaff; ++iv) {
                    c.next();
                    if (c.ch != '-' && c.ch != '0') c.fail(c.col, "The only legal entries after \"AS\" are \"-,0\"!");
                }
                break;
            case 'p': fppsslurs(ctx, c); continue;
            default: c.fail(c.col, "After \"A\" must follow one of the letters abdeiINprRsST!");
        }
        c.next();
    }
}

void fpfigureswitch(const FirstPassContext& ctx) { ctx.fp.figureswitch = false; }

}  // namespace qtv
