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

int fpshownbar(const FirstPassTables& fp) { return fp.ibarcnt + fp.nbarv(fp.ivx) + 1 - fp.baroffset; }

int fpshownbar(const Run& run) { return fpshownbar(run.fp); }

int fpcurrentbar(const Run& run) { return run.fp.ibarcnt + run.fp.nbarv(run.fp.ivx) + 1; }

int pickupoffset(const FirstPassTables& fp) { return fp.firstblock ? fp.lenpickup : 0; }

bool atbarline(const FirstPassTables& fp, int t) {
    return t == 0 || (t - pickupoffset(fp)) % fp.lenbar == 0;
}

bool fpatbarline(const Run& run) { return atbarline(run.fp, run.fp.itsofar(run.fp.ivx)); }

Cursor fpcursor(Run& run) {
    FirstPassTables& fp = run.fp;
    Cursor c{run.io, run.src, fp.line, fp.col, fp.ch, true};
    c.bar = fpshownbar(run);
    c.lastnonblank = &fp.lastnonblank;
    return c;
}

void fpaddusershift(Run& run) {
    FirstPassTables& fp = run.fp;
    ++fp.nushift(fp.ivx);
}

void fpsettlepointshift(Run& run) {
    if (!run.fp.pshiftpending) return;
    run.fp.pshiftpending = false;
    fpaddusershift(run);
}

void startfirstpass(Run& run) {
    const Header& h = run.hdr;
    rebuild(run.fp);
    run.opt = ScoreOptions{};
    FirstPassTables& fp = run.fp;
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
    startmacros1(run);
}

void clearvoice(FirstPassTables& fp, int ivx) {
    fp.nnl(ivx) = 0;
    fp.itsofar(ivx) = 0;
    fp.nbarv(ivx) = 0;
    fp.ndotsh(ivx) = 0;
    fp.nushift(ivx) = 0;
    for (int k = 1; k <= kFpBars; ++k) fp.nib(ivx, k) = 0;
    // Only the entries a voice has filled are cleared: a voice the block
    // does not use costs nothing.
    fp.nodur.clearrow(ivx);
    fp.isrest.clearrow(ivx);
    fp.fpflag.clearrow(ivx);
    fp.wholebar.clearrow(ivx);
}

void resetfpblock(Run& run) {
    FirstPassTables& fp = run.fp;
    const int nstaff = run.hdr.nstaff;
    for (int ivx = 1; ivx <= kFpVoices; ++ivx) clearvoice(fp, ivx);
    for (int iv = 1; iv <= nstaff; ++iv) {
        fp.nvmx(iv) = 1;
        fp.ivmx(iv, 1) = iv;
        fp.nclef(iv) = 1;
    }
    fp.ivx = 1;
    fp.iv = 1;
    fp.nv = nstaff;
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

void fpmidicommand(Run& run) {
    FirstPassTables& fp = run.fp;
    if (fp.ivx != 1 || fp.nnl(1) != 0)
        srcstop(run.io, run.src, fp.line, fp.col, fpshownbar(run), "MIDI stuff only allowed at start of block!");
    const int ngap = run.midi.ngapitems;
    checkmidicmd(run.io, run.src, run.midi, fp.line, fp.col, fp.ch, run.hdr.nstaff, fpshownbar(run));
    if (run.midi.ngapitems != ngap) fp.gapseen = true;
}

void fpmiditwovoices(Run& run, int iv) { midisecondvoice(run.midi, iv); }

void fpunavailable(Run& run, std::string_view what) {
    srcstop(run.io, run.src, run.fp.line, run.fp.col, fpshownbar(run),
            std::string(what) + " are not available in this version!");
}

namespace {

// ---- Block frame -----------------------------------------------------------

void fpbarmarker(Run& run) {
    Cursor c = fpcursor(run);
    fpsettlepointshift(run);
    if (!fpatbarline(run)) c.fail(c.col, "Bar line marker out of place!");
    if (run.fp.grpshift) c.fail(c.col, "Bar ended with user-defined shift still on!");
}

void fpblockwarnings(Run& run, Cursor& c) {
    FirstPassTables& fp = run.fp;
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

void fpvoicelength(Run& run, Cursor& c) {
    FirstPassTables& fp = run.fp;
    const int t = fp.itsofar(fp.ivx);
    if (!atbarline(fp, t)) {
        c.report(c.col, "Block duration not divisible by lenbar!");
        conmsg(run.io, "lenbar is " + std::to_string(fp.lenbar));
        abortrun();
    }
    if (fp.ivx != 1 && t != fp.itsofar(1)) {
        conraw(run.io, "");
        conmsg(run.io, "# of bars in voice 1, current voice: " + std::to_string(fp.itsofar(1) / fp.lenbar) + " " +
                           std::to_string(t / fp.lenbar));
        c.fail(c.col, "Block duration not equal to voice 1!");
    }
}

void fpopenvoice2(Run& run, Cursor& c) {
    FirstPassTables& fp = run.fp;
    if (fp.ivx > run.hdr.nstaff) c.fail(c.col + 1, "A staff can have only two voices!");
    if (fp.nv >= kFpVoices) {
        conmsg(run.io, "Cannot have more than" + fmti(14, 3) + " lines of music at once");
        abortrun();
    }
    int nvx = ++fp.nv;
    fp.nvmx(fp.iv) = 2;
    fp.ivmx(fp.iv, 2) = nvx;
    clearvoice(fp, nvx);
    fpmiditwovoices(run, fp.iv);
    fp.ivx = nvx;
}

// "/" ends the voice; a blank after it ends the staff (and on the last staff
// the block), anything else opens the staff's second voice.
bool fpvoiceend(Run& run) {
    FirstPassTables& fp = run.fp;
    Cursor c = fpcursor(run);
    fpsettlepointshift(run);
    fpblockwarnings(run, c);
    fpvoicelength(run, c);
    const char after = c.peek();
    const bool complete = after == ' ' && fp.iv == run.hdr.nstaff;
    if (!complete && fp.firstblock && fp.lenpickup != 0) fp.lenbar = fp.lenpickup;
    if (after != ' ') {
        fpopenvoice2(run, c);
    } else if (!complete) {
        ++fp.iv;
        fp.ivx = fp.iv;
    }
    fp.col = Line::length;
    if (complete) ++fp.nblock;
    return !complete;
}

[[noreturn]] void fpnotallowed(Run& run) {
    Cursor c = fpcursor(run);
    c.illegal(c.col, "This character is not allowed here!");
}

// The line number a report shows for store line k read by the first pass.
int shownline(const SourceStore& st, int k) {
    if (st.ninclines == 0 || k > st.ninclines + st.incstartline) return k - st.ninclines;
    return k - st.incstartline + 1;
}

// A block whose staves have not all ended would lose its bars without a
// word; it is refused at the end of the source, naming where it starts.
[[noreturn]] void unfinishedblock(Run& run) {
    FirstPassTables& fp = run.fp;
    int col = std::max(fp.line.used(), 1);
    srcstop(run.io, run.src, fp.line, col, fpshownbar(run),
            "The source ends inside the unfinished block that starts in line " +
                std::to_string(shownline(run.src, fp.blockline)) + "!");
}

// The source ends inside a block: unless the last character read closed a
// voice or was a comment, warn and read on as if the line ended with " /".
bool fpsourceend(Run& run) {
    FirstPassTables& fp = run.fp;
    SourceStore& st = run.src;
    if (fp.lastnonblank == '/' || fp.lastnonblank == '%') {
        if (fp.blockline != 0) unfinishedblock(run);
        fp.endofsource = true;
        return false;
    }
    Io& io = run.io;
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
bool fpfetchsymbol(Run& run) {
    FirstPassTables& fp = run.fp;
    Cursor c = fpcursor(run);
    do {
        c.next();
        if (run.src.endflag1) {
            if (!fpsourceend(run)) return false;
            fp.ch = ' ';
        }
    } while (fp.ch == ' ');
    if (fp.blockline == 0 && fp.ch != '%') fp.blockline = run.src.nlineread;
    return true;
}


}  // namespace

namespace {

// The last non-blank character up to the column: symbols never continue on
// the next line, so this is the last one the parser has read.
void notelastchar(FirstPassTables& fp) {
    for (int k = std::min(fp.col, Line::length); k >= 1; --k) {
        if (fp.line(k) != ' ') {
            fp.lastnonblank = fp.line(k);
            return;
        }
    }
}

}  // namespace

bool blockparse(Run& run) {
    FirstPassTables& fp = run.fp;
    if (!fpfetchsymbol(run)) return false;
    const char ch = fp.ch;
    if ((fp.pairstate == 1 || fp.pairstate == 3) && !inset(ch, "abcdefgr")) {
        Cursor c = fpcursor(run);
        c.fail(c.col, "Expected note name or \"r\" here!");
    }
    switch (ch) {
        case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'r':
            fpnote(run);
            break;
        case '/': return fpvoiceend(run);
        case '|': fpbarmarker(run); break;
        case '%':
            if (fp.col != 1) fpnotallowed(run);
            fp.col = Line::length;
            return true;
        case '.':
        case ',': fppairmark(run); break;
        case 'm': fpmeter(run); break;
        case 'C': fpclef(run); break;
        case 'K': fpkey(run); break;
        case 'R': fprepeat(run); break;
        case 'V': fpvolta(run); break;
        case 'B': break;
        case 'W': fpwidth(run); break;
        case 'X': fpshift(run); break;
        case 'I': fpmidicommand(run); break;
        case 'z': fpchordnote(run); break;
        case 'G': fpgrace(run); break;
        case '[': fpbeamstart(run); break;
        case ']': fpbeamend(run); break;
        case '(': case ')': case '{': case '}': case 's': case 't': fpslur(run); break;
        case 'o': fpornament(run); break;
        case '?': fparpeggio(run); break;
        case 'D': fpdynamic(run); break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        case '#': case '-': case 'n': case 'x': case '_':
            fpfigure(run);
            break;
        case '\\': fptexstring(run, fp.nnl(fp.ivx) + 1); break;
        case 'M': fpmacro(run); break;
        case 'L': fplinebreak(run); break;
        case 'P': fppagenumber(run); break;
        case 'T': fptitle(run); break;
        case 'h': case 'l': case 'w': fpdimension(run); break;
        case 'S': fpsizes(run); break;
        case 'A': fpoptions(run); break;
        case 'F': fpfigureswitch(run); break;
        default: fpnotallowed(run);
    }
    notelastchar(fp);
    return true;
}

}  // namespace qtv
