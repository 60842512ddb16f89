/*
 * Writes the TeX for the boundary between two bars: the bar line or its special form, key and
 * meter changes, voltas, clef changes and the extra space these or overhanging notes need. What is
 * written is also booked in WriterState, points in asksum and spacing units in askspace, so that
 * the system's width account matches the output. breakbound is set where the result hangs on how
 * the bars fall into systems. Several methods clear flags or advance counters that others read, so
 * the order of calls within a bar matters.
 */
#include "barlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "../source/format.h"
#include "../source/messages.h"
#include "../spacing/spacingrules.h"
#include "../bar/clefchange.h"
#include "meterclef.h"

namespace qtv {

namespace {


// The sign is not counted. Negating as unsigned keeps the most negative value from overflowing,
// and 0 has one digit.
int ndigits(long v) {
    unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    int n = 1;
    for (; u >= 10; u /= 10) ++n;
    return n;
}

double headwidth(const WriterState& ws) { return 0.3 * ws.musicsize; }

// freewidth already takes 0.4pt for each bar line, so only the excess is booked: at music size 20
// a factor of 1.32 adds 1.32 x 6 - 0.4 = 7.52pt. Factor 0 gives the 0.4pt back.
void addbarwidth(WriterState& ws, double factor) { ws.asksum += factor * headwidth(ws) - 0.4; }

void setbarkind(const SecondPassContext& ctx, const char* macro, double factor) {
    ctx.tex.writeline(std::string("\\") + macro);
    addbarwidth(ctx.ws, factor);
}

// The widest overhang of the previous bar's voices into this bar, points.
double neededwidth(const WriterState& ws, const BarView& bar, const Table<bool, kMaxStaves>& marked) {
    double hw = headwidth(ws);
    double w = 0.0;
    for (int iv = 1; iv <= ws.nstaff; ++iv) {
        for (int k = 1; k <= bar.nvmx(iv); ++k) {
            int ivx = bar.ivmx(iv, k);
            double need = hw * (0.3 + bar.rightover(ivx));
            // A clef needs room only if the staff's first voice ends with a note as long as the
            // bar's last step. At music size 20 and no overhang this makes 1.8 + 13.8 = 15.6pt.
            if (k == 1 && marked(iv) && std::fabs(bar.lasttdur(ivx) - bar.secstep) < 0.001) need += 2.3 * hw;
            w = std::max(w, need);
        }
    }
    return w;
}

[[noreturn]] void illegalendsym(const SecondPassContext& ctx, const std::string& message) {
    conraw(ctx.io, "");
    conmsg(ctx.io, message);
    abortrun();
}

}  // namespace

// 4/4 gives code 1 with count 2, 3/4 gives code 2 with count 1, and 6/8 gives code 3 with count 2.
// Short meters such as 1/4 or 2/8 divide to 0 and are raised to one group.
BeamGrouping defaultbeamgroup(int n, int d) {
    BeamGrouping g;
    if (d == 4) {
        g = n % 3 != 0 ? BeamGrouping{1, n / 2} : BeamGrouping{2, n / 3};
    } else if (d == 2) {
        g = BeamGrouping{1, n == 3 ? 3 : n};
    } else {
        g = BeamGrouping{3, n / 3};
    }
    g.count = std::max(g.count, 1);
    return g;
}

void regroupbeams(WriterState& ws) {
    // Grouping follows mtrnum and mtrden, not the printed pair mtrnumpr and mtrdenpr that
    // writemeter gets.
    BeamGrouping g = defaultbeamgroup(ws.mtrnum, ws.mtrden);
    ws.beamgroupcode = g.code;
    ws.beamgroupcount = g.count;
}

double flatspace(const WriterState& ws, double d) { return flatspace(d, ws.flatexp, ws.flatscale); }

// The key's sign and count of accidentals; a count beyond one digit is written
// whole rather than as a stray character.
std::string keyarg(int k) {
    long n = std::labs(static_cast<long>(k));
    return (k < 0 ? "-" : "") + (n < 10 ? std::string(1, digit(static_cast<int>(n))) : std::to_string(n));
}

void writebarcount(const SecondPassContext& ctx, int shown) {
    // One place more than the digits leaves a blank before the number.
    ctx.tex.writeline("% Bar count" + fmti(shown, ndigits(shown) + 1));
}

// The new \mbrest serves for one call: it passes its own third argument, 11.0 at music size 20,
// and then puts the old meaning back globally. It reads clefatstart, so it must run before
// barstartclefs clears that.
void mbrmacrochange(const SecondPassContext& ctx, const BarView& bar) {
    if (!bar.aftermbr || !bar.clefatstart) return;
    ctx.tex.writeline("\\let\\mbrt\\mbrest\\def\\mbrest#1#2#3{%");
    ctx.tex.writeline("\\mbrt{#1}{#2}{" + fmtf(0.55 * ctx.ws.musicsize, 4, 1) + "}\\global\\let\\mbrest\\mbrt}%");
}

bool barstarthard(const WriterState& ws, const BarStartNeed& need, HardEntry& e) {
    double hw = headwidth(ws);
    double s = flatspace(ws, need.step);
    // The room the step offers beyond a note head. With a head of 6pt, 10pt per unit and a step of
    // 1 unit this is 4pt; a needed width of 15.6pt then lacks 11.6pt and gives the entry {21.6,
    // 1}.
    double a = ws.unitpt * s - hw;
    if (!(need.width > a || need.tailpt > 0.0)) return false;
    // The larger shortage wins, a tie going to the tail. Points and units stay apart in the entry,
    // and e is untouched when the answer is false.
    e = need.tailpt - need.tailunits * ws.unitpt < need.width - a ? HardEntry{hw + need.width, s}
                                                                  : HardEntry{hw + need.tailpt, need.tailunits};
    return true;
}

// Extra space after the bar line when notes of the previous bar stick out
// into this one, or a clef change at the bar start needs room.
void barstartspace(const SecondPassContext& ctx, BarView& bar) {
    WriterState& ws = ctx.ws;
    if (!bar.overhangflag && !bar.clefatstart) return;
    Table<bool, kMaxStaves> marked;
    if (bar.clefatstart) marked = bar.clefhere;
    BarStartNeed need{ws.ibarcnt, neededwidth(ws, bar, marked), bar.secstep * bar.secratio, bar.gracetailpt,
                      bar.gracetailunits};
    if (bar.aftermbr || ws.movementpending) {
        if (ws.movementpending) ws.breakbound = true;
        return;
    }
    // The room of an after-grace group was chosen with the previous
    // system's points per unit; a clef's width is not recorded.
    // (Before the first system no system's spacing is loaded.)
    if (bar.clefatstart || bar.gracetailpt > 0.0 || ws.isyst == 0) ws.breakbound = true;
    else ws.barstartneeds.push_back(need);
    HardEntry e;
    // The need was recorded above even if no space results at the present points per unit.
    if (!barstarthard(ws, need, e)) return;
    // The assembly puts the amount into the four blanks and takes the amounts in order, so each
    // such line needs exactly one addhard and its length must not change.
    ctx.tex.writeline("\\xardspace{    pt}%");
    ws.addhard(e.p, e.u);
    ws.asksum += e.p;
    ws.askspace += e.u;
}

// Clef changes that take effect at the bar start, staff by staff.
void barstartclefs(const SecondPassContext& ctx, BarView& bar) {
    // Clears the clef flags as it goes, so barstartspace, which measures by them, must come first.
    if (!bar.clefatstart) return;
    WriterState& ws = ctx.ws;
    for (int iv = 1; iv <= ws.nstaff; ++iv) {
        if (!bar.clefhere(iv)) continue;
        int code = bar.clefcode(iv);
        // With a movement pending no clef is written here, but wsclef is still called and the
        // flags are still cleared.
        if (!ws.movementpending) {
            std::string line = "\\znotes";
            for (int k = 1; k < iv; ++k) line += ws.staffsep(k);
            ctx.tex.writeline(line + clefchange(code) + "\\en%");
        }
        wsclef(ctx, iv, code);
        bar.clefhere(iv) = false;
    }
    bar.clefatstart = false;
    ctx.tex.writeline("\\qtvnewclefs");
}

void applyendsym(const SecondPassContext& ctx, BarView& bar, bool sysstart) {
    WriterState& ws = ctx.ws;
    char c = ws.endsym;
    if (c == 'E') return;
    // What it allows depends on whether the bar starts a system.
    ws.breakbound = true;
    // A pending line-end bar ("z") can only stand at a line break.
    std::string allowed = sysstart ? "Ddrbz" : "Drdb";
    // 'z' passes at a system start but sets no flag below; it stays in endsym, where piecend knows
    // it.
    if (allowed.find(c) == std::string::npos) {
        if (sysstart) illegalendsym(ctx, "Illegal end symbol before \"/\"");
        illegalendsym(ctx, std::string("Illegal symbol with \"R\" at end of input block:") + c);
    }
    if (c == 'r') bar.rightrepeat = true;
    if (c == 'd') bar.doublebar = true;
    if (c == 'D') bar.heavydouble = true;
    if (c == 'b') bar.barb = true;
    // Inside a system the symbol is used up; at a system start it stays pending.
    if (!sysstart) ws.endsym = 'E';
}

void specialbarlines(const SecondPassContext& ctx, const BarView& bar, bool sysstart) {
    // Their width counts only inside a system.
    if (bar.rightrepeat || bar.doublebar || bar.leftrepeat || bar.heavydouble || bar.lineend)
        ctx.ws.breakbound = true;
    // At most one macro is written, by rank: a repeat goes before a double bar, and a right repeat
    // meeting a left one inside a system gives the combined sign. At a system start the left
    // repeat is left to leftrepeatatstart, which must therefore get the same sysstart.
    bool left = bar.leftrepeat && !sysstart;
    if (bar.rightrepeat && !left) setbarkind(ctx, "setrightrepeat", 1.32);
    else if (bar.doublebar && !bar.rightrepeat && !left) setbarkind(ctx, "setdoublebar", 0.47);
    else if (bar.leftrepeat && sysstart) return;  // written with the line start
    else if (left) setbarkind(ctx, bar.rightrepeat ? "setleftrightrepeat" : "setleftrepeat", bar.rightrepeat ? 2.0 : 1.32);
    else if (bar.heavydouble) setbarkind(ctx, "setdoubleBAR", 0.83);
    else if (bar.lineend) setbarkind(ctx, "setzalaligne", 0.0);
}

void voltas(const SecondPassContext& ctx, const BarView& bar) {
    WriterState& ws = ctx.ws;
    // The end comes before the start, so a bar with both closes the old volta and leaves voltaopen
    // true.
    if (bar.voltaend) {
        ctx.tex.writeline(bar.voltabox ? "\\endvoltabox" : "\\endvolta");
        ws.voltaopen = false;
    }
    if (!bar.voltastart) return;
    // Counts through voltatext in step with the starts, so a bar must pass here only once. A start
    // beyond the list gets an empty text.
    ++ws.nvoltas;
    std::string text;
    if (ws.nvoltas <= static_cast<int>(bar.voltatext.size()))
        text = bar.voltatext[static_cast<std::size_t>(ws.nvoltas - 1)];
    // Cut at the first blank or at kMaxVoltaText: "1. time" becomes "1." and goes in braces, a
    // single character goes without.
    text = text.substr(0, std::min<std::size_t>(text.find(' '), kMaxVoltaText));
    if (text.size() == 1) ctx.tex.writeline("\\Setvolta" + text + "%");
    else ctx.tex.writeline("\\Setvolta{" + text + "}%");
    ws.voltaopen = true;
}

void barlineinsystem(const SecondPassContext& ctx, const BarView& bar) {
    WriterState& ws = ctx.ws;
    TexOut& tex = ctx.tex;
    int k = ws.keysig, kold = bar.keysigold;
    // The accidentals to allow for: from 3 sharps to 1 the larger count, 3; from 1 flat to 2
    // sharps both sets, |2 - (-1)| = 3.
    int m = k * kold >= 0 ? std::max(std::abs(k), std::abs(kold)) : std::abs(k - kold);
    double ms = ws.musicsize;
    if (!bar.keychange && !bar.meterchange) {
        tex.writeline("\\xbar");
    } else if (bar.keychange && bar.meterchange) {
        regroupbeams(ws);
        writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
        tex.writeline("\\generalsignature{" + keyarg(k) + "}\\xchangecontext%");
        // With m = 3 and music size 20 this is (0.55 + 0.72) x 20 = 25.4pt; a key change alone
        // leaves out the meter's 0.55 and gives 14.4pt.
        if (bar.mbrhere) ws.mbrextra = (0.55 + 0.24 * m) * ms;
    } else if (bar.keychange) {
        tex.writeline("\\xbar\\addspace{-\\afterruleskip}\\generalsignature{" + keyarg(k) + "}%");
        tex.writeline("\\zchangecontext\\addspace{-.5\\afterruleskip}%");
        if (bar.mbrhere) ws.mbrextra = 0.24 * m * ms;
    } else if (ws.movementpending) {
        // The meter is not written here when a movement is pending, but the beams must still
        // follow it.
        regroupbeams(ws);
    } else if (ws.mtrdenpr > 0) {
        regroupbeams(ws);
        writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
        tex.writeline("\\newtimes0%");
        if (bar.mbrhere) ws.mbrextra = 0.55 * ms;
    } else {
        regroupbeams(ws);
        writemeter(tex, ws.mtrnumpr, ws.mtrdenpr);
        tex.writeline("\\xbar");
    }
}

void leftrepeatatstart(const SecondPassContext& ctx, const BarView& bar, bool sysstart) {
    if (sysstart && bar.leftrepeat) ctx.tex.writeline("\\advance\\barno-1\\leftrepeat");
}

void piecend(const SecondPassContext& ctx) {
    char c = ctx.ws.endsym;
    std::string line;
    switch (c) {
        case 'E': line = "\\Endpiece"; break;
        case 'r': line = "\\setrightrepeat\\endpiece"; break;
        case 'd': line = "\\setdoublebar\\endpiece"; break;
        case 'b': line = "\\endpiece"; break;
        case 'z': line = "\\setzalaligne\\Endpiece"; break;
        default:
            // An unknown symbol is logged and the piece ends as with 'E'; the run goes on.
            logmsg(ctx.io, std::string("R? , ? not \"d\",\"r\",or\"b\",\"z\"; rptfq2:") + c);
            line = "\\Endpiece";
            break;
    }
    ctx.tex.writeline(line);
}

}  // namespace qtv
