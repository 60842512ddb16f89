/*
 * Writes the TeX that closes one system and opens the next, choosing between a line break and a
 * page break, either of which may carry a new key, meter or movement. systemtransition drives it:
 * it first settles the height of the bar number, then lets newmovement write its macro, then calls
 * pagebreak or linebreak, and last takes back what was meant for this break only. The steps share
 * WriterState and the BarView of the coming bar and change both, so a request handled by one step
 * is cleared or skipped in the later ones.
 */
#include "transitions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "../source/format.h"
#include "../source/messages.h"
#include "barlines.h"
#include "meterclef.h"
#include "titles.h"

namespace qtv {

namespace {


// The normal raise, which is both the starting point for a larger one and the value
// systemtransition writes back afterwards.
int baseraise(const WriterState& ws) { return ws.keysig == 3 && ws.clefs(ws.nstaff) == 't' ? 4 : 3; }

std::string raiseline(int amount) {
    return "\\def\\raisebarno{" + fmti(amount, amount > 9 ? 2 : 1) + ".5\\internote}%";
}

// Raises the bar number above a high slur in the top voice; true when the
// raise must be taken back after the line start.
bool raisebarno(const SecondPassContext& ctx, BarView& bar, int shownbar) {
    WriterState& ws = ctx.ws;
    // The 0.01 keeps an exact power of ten from falling just short and keeps zero out of the
    // logarithm: 9 gives 1 digit, 10 gives 2.
    int digits = static_cast<int>(std::floor(std::log10(shownbar + 0.01))) + 1;
    if (bar.topslurlev <= 0 || digits < std::abs(ws.keysig)) return false;
    // The slur may end higher than the level noted so far; the higher of the two counts.
    for (const SlurEndMark& e : bar.slurends) {
        if (e.staff == ws.nstaff && e.secondvoice == bar.topsecondvoice && e.id == bar.topslurid) {
            bar.topslurlev = std::max(bar.topslurlev, e.level);
            break;
        }
    }
    int base = baseraise(ws);
    // With a slur at 42, a middle level of 35 and base 3, extra is 42 - 38 - 1 = 3, so 6.5 is
    // written; a slur at 39 or lower needs no raise.
    int extra = std::max(bar.topslurlev - (bar.topmidlevel + base) - 1, 0);
    if (extra <= 0) return false;
    ctx.tex.writeline(raiseline(extra + base));
    return true;
}

// The number that tells the movement macro what ended the previous one.
int movementendcode(const SecondPassContext& ctx, const BarView& bar) {
    WriterState& ws = ctx.ws;
    char c = ws.endsym == 'E' ? 'D' : ws.endsym;
    // The position in this string is the code: D 0, d 1, r 2, b 3, z 4, with E counted as D.
    std::size_t p = std::string("Ddrbz").find(c);
    if (p == std::string::npos) {
        conraw(ctx.io, "");
        conmsg(ctx.io, "Illegal end symbol before \"/\"");
        abortrun();
    }
    // The coming bar's own signs override the stored symbol, and a double bar wins over a repeat.
    if (bar.doublebar) p = 1;
    else if (bar.rightrepeat) p = 2;
    // Back to the default, so the symbol is not used again for a later movement.
    ws.endsym = 'E';
    return static_cast<int>(p);
}

void newmovement(const SecondPassContext& ctx, BarView& bar) {
    WriterState& ws = ctx.ws;
    TexOut& tex = ctx.tex;
    int p = movementendcode(ctx, bar);
    if (ws.movementcflag) tex.writeline("\\advance\\barno1\\startbarno\\barno%");
    int n = ws.movementnum;
    if (n < 10) tex.writeline("\\newmovement" + std::string(1, digit(n)) + digit(p) + "%");
    else tex.writeline("\\newmovement{" + fmti(n, 2) + "}" + digit(p) + "%");
    // Written even when the meter stays the same, which is why both breaks leave the meter out at
    // a movement.
    writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
    if (bar.keychange) {
        // Cleared because the signature is written here; otherwise linebreak would write it a
        // second time.
        bar.keychange = false;
        tex.writeline("\\generalsignature{" + fmti(ws.keysig, ws.keysig > 0 ? 1 : 2) + "}%");
    }
    if (ws.movementindent >= -0.1) {
        // The 0.1 keeps a product such as 59.9999 from being cut to 59. An indent below -0.1
        // leaves \parindent alone.
        long indent = static_cast<long>(ws.lay.linewidthpt * ws.movementindent + 0.1);
        tex.writeline("\\parindent " + fmti(indent, 0) + "pt");
    }
}

void keyline(const SecondPassContext& ctx) {
    ctx.tex.writeline("\\xbar\\addspace{-\\afterruleskip}\\generalsignature{" + keyarg(ctx.ws.keysig) + "}%");
}

// A real with one decimal in a field of 3, 4 or 5 by its size.
std::string glue1(double v) { return fmtf(v, v < 9.95 ? 3 : v < 99.95 ? 4 : 5, 1); }

// Pages count from 1 and the vector from 0; a page outside the layout stops the run instead of
// reading past the end.
const PageRecord& pagerecord(const WriterState& ws, int page) {
    if (page < 1 || page > static_cast<int>(ws.lay.pages.size()))
        internalstop("page " + std::to_string(page) + " has no layout record");
    return ws.lay.pages[static_cast<std::size_t>(page - 1)];
}

// Without a movement, a new meter is written twice, at the end of the old page and again after
// \contpiece.
void pagebreak(const SecondPassContext& ctx, BarView& bar, bool meter, bool movement) {
    WriterState& ws = ctx.ws;
    TexOut& tex = ctx.tex;
    if (meter) {
        regroupbeams(ws);
        if (!movement) writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
    }
    if (bar.keychange && !movement) {
        keyline(ctx);
        tex.writeline("\\zchangecontext\\addspace{-\\afterruleskip}\\zstoppiece\\QTVbarnotrue%");
    } else if (meter && !movement) {
        tex.writeline("\\xchangecontext\\addspace{-\\afterruleskip}\\let\\bnat\\barnoadd%");
        // The temporary \barnoadd only restores the saved one, so its first use prints nothing and
        // later uses work as before.
        tex.writeline("\\def\\barnoadd{\\let\\barnoadd\\bnat}\\zstoppiece%");
    } else {
        tex.writeline("\\stoppiece%");
    }
    // This flag still describes the page being closed, so it must be read before it is set for the
    // next page below.
    if (ws.fillpage) {
        tex.writeline("\\vfill\\eject%");
    } else {
        // Uses the old page's record, hence before ipage moves on. The limit is 9.95 because 9.96
        // prints as 10.0 and needs four characters.
        double v = ws.lay.pageweight2 * pagerecord(ws, ws.ipage).glue / ws.lay.pageweight;
        tex.writeline("\\vskip" + fmtf(v, v < 9.95 ? 3 : 4, 1) + "\\Interligne\\eject%");
    }
    ++ws.ipage;
    const PageRecord& page = pagerecord(ws, ws.ipage);
    // A very loose page gets a fixed distance of 10 here and is filled by \vfill when it ends.
    ws.fillpage = page.staffdist > 20.0 && ws.widespacing;
    double x = ws.fillpage ? 10.0 : page.staffdist;
    if (ws.interfactor > 0.0 && ws.ipage != 1) {
        x = ws.interfactor * x / ws.interdivisor;
        // The factor serves one page only; the negative value turns it off for those that follow.
        ws.interfactor = -1.0;
    }
    tex.writeline("\\interstaff{" + glue1(x) + "}\\contpiece");
    if (meter) {
        regroupbeams(ws);
        if (!movement) {
            writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
            if (ws.mtrdenpr > 0) {
                tex.writeline("\\newtimes2%");
                if (bar.mbrhere) ws.mbrextra = 0.55 * ws.musicsize;
            }
        }
    }
    puttitles(ctx);
    psslursheader(ctx);
}

void linebreak(const SecondPassContext& ctx, BarView& bar, bool meter, bool movement) {
    WriterState& ws = ctx.ws;
    TexOut& tex = ctx.tex;
    const std::string stopcont = "\\xchangecontext\\addspace{-\\afterruleskip}\\zstoppiece\\QTVbarnotrue\\contpiece%";
    // Never true at a movement, since newmovement has already cleared it.
    if (bar.keychange) {
        keyline(ctx);
        tex.writeline("\\advance\\barno-1%");
        if (meter) {
            regroupbeams(ws);
            writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
            tex.writeline(stopcont);
            tex.writeline("\\addspace{-\\afterruleskip}%");
            writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
            tex.writeline("\\zchangecontext");
        } else {
            tex.writeline(stopcont);
        }
    } else if (!meter || movement || ws.mtrdenpr <= 0) {
        if (meter) {
            regroupbeams(ws);
            if (!movement) writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
        }
        tex.writeline("\\alaligne");
    } else {
        regroupbeams(ws);
        writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
        // \barnoadd is emptied across the break and put back right after \zalaligne, while the
        // meter is written on both sides of it.
        tex.writeline("\\let\\bnat\\barnoadd\\def\\barnoadd{\\empty}%");
        tex.writeline("\\xchangecontext\\addspace{-\\afterruleskip}\\zalaligne\\let\\barnoadd\\bnat");
        writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
        tex.writeline("\\addspace{-\\afterruleskip}\\zchangecontext");
        if (bar.mbrhere) ws.mbrextra = 0.55 * ws.musicsize;
    }
}

}  // namespace

void psslursheader(const SecondPassContext& ctx) {
    if (ctx.ws.psslursheader) ctx.tex.writeline("\\special{header=psslurs.pro}%");
}

void systemtransition(const SecondPassContext& ctx, BarView& bar) {
    WriterState& ws = ctx.ws;
    bool meter = bar.meterchange;
    // A movement break applies at the system it names.
    bool movement = ws.movementpending && ws.movementsys <= ws.isyst;
    // Must come before the break, because the raise has to be defined when the new line starts.
    bool raised = raisebarno(ctx, bar, bar.barno + ws.barnooffset);
    if (movement) newmovement(ctx, bar);
    if (ws.pagepos == 1) pagebreak(ctx, bar, meter, movement);
    else linebreak(ctx, bar, meter, movement);
    if (raised) ctx.tex.writeline(raiseline(baseraise(ws)));
    if (movement) ws.movementpending = false;
    // The flag has to last until here: newmovement uses it to carry the bar number over the break,
    // and only then does the count restart at 1.
    if (movement && ws.movementcflag) {
        ctx.tex.writeline("\\startbarno1");
        ws.movementcflag = false;
    }
}

}  // namespace qtv
