#include "blockparser.h"

#include <algorithm>
#include <string>

#include "../include/score.h"
#include "../midi/midicommands.h"
#include "../midi/recorder.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "../source/srcerror.h"
#include "../source/store.h"
#include "beamsymbols.h"
#include "chordsymbols.h"
#include "dynamicsymbols.h"
#include "figuresymbols.h"
#include "gracesymbols.h"
#include "fpsymbols.h"
#include "layoutsymbols.h"
#include "macros.h"
#include "model.h"
#include "notesymbol.h"
#include "ornamentsymbols.h"
#include "slursymbols.h"
#include "texstrings.h"

namespace qtv {

int fpcurrentbar(const FirstPassContext& ctx) { return ctx.fp.ibarcnt + ctx.fp.nbarv(ctx.fp.ivx) + 1; }

void fpaddusershift(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    ++fp.nushift(fp.ivx);
}

void fpsettlepointshift(const FirstPassContext& ctx) {
    if (!ctx.fp.pshiftpending) return;
    ctx.fp.pshiftpending = false;
    fpaddusershift(ctx);
}

void startfirstpass(const FirstPassContext& ctx) {
    const Header& h = ctx.hdr;
    // The tables the run was built with are fresh already.
    if (!ctx.fp.fresh) rebuild(ctx.fp);
    ctx.fp.fresh = false;
    ctx.opt = ScoreOptions{};
    FirstPassTables& fp = ctx.fp;
    fp.lenbarsav = h.lenbar;
    fp.lenpickup = h.lenpickup;
    fp.lenbar = h.lenpickup != 0 ? h.lenpickup : h.lenbar;
    fp.baroffset = h.lenpickup != 0 ? 1 : 0;
    fp.mtrnum = h.mtrnum;
    fp.mtrden = h.mtrden;
    fp.mtrnumpr = h.mtrnumpr;
    fp.mtrdenpr = h.mtrdenpr;
    fp.startkey = h.keysig;
    // Nothing has been read: a source without blocks simply ends.
    fp.lastnonblank = '/';
    startmacros1(ctx);
}

void clearvoice(FirstPassTables& fp, int ivx) {
    // Only the entries a voice has filled are cleared: a voice the block
    // does not use costs nothing. A bar's last note is kept only when the
    // bar is counted, so the bars counted are all there is to clear.
    for (int k = 1; k <= fp.nbarv(ivx); ++k) fp.nib(ivx, k) = 0;
    fp.nnl(ivx) = 0;
    fp.itsofar(ivx) = 0;
    fp.nbarv(ivx) = 0;
    fp.ndotsh(ivx) = 0;
    fp.nushift(ivx) = 0;
    fp.nodur.clearrow(ivx);
    fp.isrest.clearrow(ivx);
    fp.fpflag.clearrow(ivx);
    fp.wholebar.clearrow(ivx);
}

void resetfpblock(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    const int nstaff = ctx.hdr.nstaff;
    // The voices beyond the most the block had are empty already.
    for (int ivx = 1; ivx <= fp.nvfilled; ++ivx) clearvoice(fp, ivx);
    for (int iv = 1; iv <= nstaff; ++iv) {
        fp.nvmx(iv) = 1;
        fp.ivmx(iv, 1) = iv;
        fp.nclef(iv) = 1;
    }
    fp.ivx = 1;
    fp.iv = 1;
    fp.nv = nstaff;
    fp.nvfilled = nstaff;
    fp.nbarblock = 0;
    fp.firstblock = fp.nblock == 0;
    fp.mtrchg = false;
    fp.mbrstaff1 = false;
    fp.blockline = 0;
    fp.mbrbar = 0;
    fp.mbrnbars = 0;
    fp.voltaseen = false;
    fp.segnoseen = false;
    fp.keychseen = false;
    fp.nvolta = 0;
    fp.npshift = 0;
    fp.nlit = 0;
    fp.litlastv = 0;
    fp.litlastip = 0;
    fp.pshiftpending = false;
    fp.grpstartpending = false;
    if (fp.firstblock && fp.lenpickup != 0) fp.lenbar = fp.lenpickup;
}

void fpmidicommand(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    if (fp.ivx != 1 || fp.nnl(1) != 0)
        srcstop(ctx.io, ctx.src, fp.line, fp.col, fpshownbar(ctx), "MIDI stuff only allowed at start of block!");
    const int ngap = ctx.midi.ngapitems;
    checkmidicmd(ctx.io, ctx.src, ctx.midi, fp.line, fp.col, fp.ch, ctx.hdr.nstaff, fpshownbar(ctx));
    if (ctx.midi.ngapitems != ngap) fp.gapseen = true;
}

void fpmiditwovoices(const FirstPassContext& ctx, int iv) { midisecondvoice(ctx.midi, iv); }

void fpunavailable(const FirstPassContext& ctx, std::string_view what) {
    srcstop(ctx.io, ctx.src, ctx.fp.line, ctx.fp.col, fpshownbar(ctx),
            std::string(what) + " are not available in this version!");
}

namespace {

// ---- Block frame -----------------------------------------------------------

void fpbarmarker(const FirstPassContext& ctx) {
    Cursor c = fpcursor(ctx);
    fpsettlepointshift(ctx);
    if (!fpatbarline(ctx)) c.fail(c.col, "Bar line marker out of place!");
    if (ctx.fp.grpshift) c.fail(c.col, "Bar ended with user-defined shift still on!");
}

void fpblockwarnings(const FirstPassContext& ctx, Cursor& c) {
    FirstPassTables& fp = ctx.fp;
    if (fp.ornrepeat) {
        c.warn(c.col, "WARNING: Block ended with repeated ornament still on!");
        fp.ornrepeat = false;
    }
    if (fp.stemsticky) {
        c.warn(c.col, "WARNING: Block ended with sticky stemshrink still on!");
        fp.stemsticky = false;
    }
    if (fp.infbeam) c.fail(c.col, "Block ended with forced beam open!");
    if (fp.grpshift) c.fail(c.col, "Bar ended with user-defined shift still on!");
    if (fp.clefpending) c.fail(c.col, "May not enter clef at end of input block!");
}

void fpvoicelength(const FirstPassContext& ctx, Cursor& c) {
    FirstPassTables& fp = ctx.fp;
    const int t = fp.itsofar(fp.ivx);
    if (!atbarline(fp, t)) {
        c.report(c.col, "Block duration not divisible by lenbar!");
        conmsg(ctx.io, "lenbar is " + std::to_string(fp.lenbar));
        abortrun();
    }
    if (fp.ivx != 1 && t != fp.itsofar(1)) {
        conraw(ctx.io, "");
        conmsg(ctx.io, "# of bars in voice 1, current voice: " + std::to_string(fp.itsofar(1) / fp.lenbar) + " " +
                           std::to_string(t / fp.lenbar));
        c.fail(c.col, "Block duration not equal to voice 1!");
    }
}

void fpopenvoice2(const FirstPassContext& ctx, Cursor& c) {
    FirstPassTables& fp = ctx.fp;
    if (fp.ivx > ctx.hdr.nstaff) c.fail(c.col + 1, "A staff can have only two voices!");
    if (fp.nv >= kFpVoices) {
        conmsg(ctx.io, "Cannot have more than" + fmti(14, 3) + " lines of music at once");
        abortrun();
    }
    int nvx = ++fp.nv;
    fp.nvfilled = std::max(fp.nvfilled, nvx);
    fp.nvmx(fp.iv) = 2;
    fp.ivmx(fp.iv, 2) = nvx;
    clearvoice(fp, nvx);
    fpmiditwovoices(ctx, fp.iv);
    fp.ivx = nvx;
}

// "/" ends the voice; a blank after it ends the staff (and on the last staff
// the block), anything else opens the staff's second voice.
bool fpvoiceend(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    fpsettlepointshift(ctx);
    fpblockwarnings(ctx, c);
    fpvoicelength(ctx, c);
    const char after = c.peek();
    const bool complete = after == ' ' && fp.iv == ctx.hdr.nstaff;
    if (!complete && fp.firstblock && fp.lenpickup != 0) fp.lenbar = fp.lenpickup;
    if (after != ' ') {
        fpopenvoice2(ctx, c);
    } else if (!complete) {
        ++fp.iv;
        fp.ivx = fp.iv;
    }
    fp.col = Line::length;
    if (complete) ++fp.nblock;
    return !complete;
}

[[noreturn]] void fpnotallowed(const FirstPassContext& ctx) {
    Cursor c = fpcursor(ctx);
    c.illegal(c.col, "This character is not allowed here!");
}

// The line number a report shows for store line k read by the first pass.
int shownline(const SourceStore& st, int k) {
    if (st.ninclines == 0 || k > st.ninclines + st.incstartline) return k - st.ninclines;
    return k - st.incstartline + 1;
}

// A block whose staves have not all ended would lose its bars without a
// word; it is refused at the end of the source, naming where it starts.
[[noreturn]] void unfinishedblock(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    int col = std::max(fp.line.used(), 1);
    srcstop(ctx.io, ctx.src, fp.line, col, fpshownbar(ctx),
            "The source ends inside the unfinished block that starts in line " +
                std::to_string(shownline(ctx.src, fp.blockline)) + "!");
}

// The source ends inside a block: unless the last character read closed a
// voice or was a comment, warn and read on as if the line ended with " /".
bool fpsourceend(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    SourceStore& st = ctx.src;
    if (fp.lastnonblank == '/' || fp.lastnonblank == '%') {
        if (fp.blockline != 0) unfinishedblock(ctx);
        fp.endofsource = true;
        return false;
    }
    Io& io = ctx.io;
    conraw(io, "");
    lograw(io, "");
    logmsg(io, "WARNING:");
    logmsg(io, std::string("Last non-blank character is \"") + fp.lastnonblank + "\", not \"/,%\"");
    logmsg(io, asciiline(fp.lastnonblank));
    if (static_cast<int>(st.srctext.size()) + 2 > kMaxSrcChars) {
        logmsg(io, "No room to close the last input block: end it with \"/\"");
        abortrun();
    }
    st.endflag1 = false;
    keeppristine(st);
    st.srctext += " /";
    st.srctotal += 2;
    const int n = st.nsrclines;
    const int len = st.srclinelen(n);
    if (len + 2 <= Line::length) {
        st.srclinelen(n) = len + 2;
        fp.line(len + 1) = ' ';
        fp.line(len + 2) = '/';
        fp.col = len;
        return true;
    }
    // A full last line is closed by a line of its own.
    if (n >= kMaxSrcLines) {
        logmsg(io, "No room to close the last input block: end it with \"/\"");
        abortrun();
    }
    st.nsrclines = n + 1;
    st.srclinelen(n + 1) = 2;
    fp.col = Line::length;
    return true;
}

// The next symbol's first character; false at the end of the source.
bool fpfetchsymbol(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    // Only fetches characters: it reports nothing, so it needs no bar.
    Cursor c{ctx.io, ctx.src, fp.line, fp.col, fp.ch, true};
    c.lastnonblank = &fp.lastnonblank;
    do {
        c.next();
        if (ctx.src.endflag1) {
            if (!fpsourceend(ctx)) return false;
            fp.ch = ' ';
        }
        c.passblanks();
    } while (fp.ch == ' ');
    if (fp.blockline == 0 && fp.ch != '%') fp.blockline = ctx.src.nlineread;
    return true;
}


}  // namespace

namespace {

// The last non-blank character up to the column: symbols never continue on
// the next line, so this is the last one the parser has read.
void notelastchar(FirstPassTables& fp) {
    const std::string_view read = fp.line.view(1, std::min(fp.col, Line::length));
    const std::size_t k = read.find_last_not_of(' ');
    if (k != std::string_view::npos) fp.lastnonblank = read[k];
}

}  // namespace

bool blockparse(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    if (!fpfetchsymbol(ctx)) return false;
    const char ch = fp.ch;
    if ((fp.pairstate == 1 || fp.pairstate == 3) && !inset(ch, "abcdefgr")) {
        Cursor c = fpcursor(ctx);
        c.fail(c.col, "Expected note name or \"r\" here!");
    }
    switch (ch) {
        case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'r':
            fpnote(ctx);
            break;
        case '/': return fpvoiceend(ctx);
        case '|': fpbarmarker(ctx); break;
        case '%':
            if (fp.col != 1) fpnotallowed(ctx);
            fp.col = Line::length;
            return true;
        case '.':
        case ',': fppairmark(ctx); break;
        case 'm': fpmeter(ctx); break;
        case 'C': fpclef(ctx); break;
        case 'K': fpkey(ctx); break;
        case 'R': fprepeat(ctx); break;
        case 'V': fpvolta(ctx); break;
        case 'B': break;
        case 'W': fpwidth(ctx); break;
        case 'X': fpshift(ctx); break;
        case 'I': fpmidicommand(ctx); break;
        case 'z': fpchordnote(ctx); break;
        case 'G': fpgrace(ctx); break;
        case '[': fpbeamstart(ctx); break;
        case ']': fpbeamend(ctx); break;
        case '(': case ')': case '{': case '}': case 's': case 't': fpslur(ctx); break;
        case 'o': fpornament(ctx); break;
        case '?': fparpeggio(ctx); break;
        case 'D': fpdynamic(ctx); break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        case '#': case '-': case 'n': case 'x': case '_':
            fpfigure(ctx);
            break;
        case '\\': fptexstring(ctx, fp.nnl(fp.ivx) + 1); break;
        case 'M': fpmacro(ctx); break;
        case 'L': fplinebreak(ctx); break;
        case 'P': fppagenumber(ctx); break;
        case 'T': fptitle(ctx); break;
        case 'h': case 'l': case 'w': fpdimension(ctx); break;
        case 'S': fpsizes(ctx); break;
        case 'A': fpoptions(ctx); break;
        case 'F': fpfigureswitch(ctx); break;
        default: fpnotallowed(ctx);
    }
    notelastchar(fp);
    return true;
}

}  // namespace qtv
