#include "macros.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../include/flagword.h"
#include "../include/runstop.h"
#include "../source/messages.h"
#include "../source/srcerror.h"
#include "../source/store.h"
#include "fpsymbols.h"
#include "spsymbols.h"

namespace qtv {

int findoutside(std::string_view t, std::string_view s) {
    auto find = [&](std::size_t from) {
        std::size_t at = t.find(s, from);
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    };
    auto at = [&](int i) { return i >= 1 && i <= static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i - 1)] : ' '; };
    int p = find(0);
    const std::size_t bs = t.find('\\');
    const int q = bs == std::string_view::npos ? 0 : static_cast<int>(bs) + 1;
    if (q == 0 || p < q) return p;
    // From the first backslash on the text is inside a literal string until
    // a backslash followed by a blank; a blank followed by a backslash opens
    // the next one.
    const std::size_t lastnb = t.find_last_not_of(' ');
    const int last = lastnb == std::string_view::npos ? 0 : static_cast<int>(lastnb) + 1;
    bool inside = true;
    for (int i = q + 1; i <= last; ++i) {
        if (i == p) {
            if (!inside) return p;
            p = find(static_cast<std::size_t>(i));
            if (p == 0) return 0;
        }
        // Checked at an occurrence too: "M" right before the closing
        // backslash still lets the string close there.
        if (inside && at(i + 1) == '\\' && at(i + 2) == ' ') {
            inside = false;
        } else if (!inside && at(i + 1) == ' ' && at(i + 2) == '\\') {
            inside = true;
        }
    }
    return 0;
}

namespace {

struct MacroPass {
    Io& io;
    SourceStore& src;
    const FirstPassTables& fp;
    MacroTables& mac;
    bool pass1;
};

MacroPass firstpassmacros(const FirstPassContext& ctx) { return {ctx.io, ctx.src, ctx.fp, ctx.src.mac1, true}; }
MacroPass secondpassmacros(const SecondPassContext& ctx) { return {ctx.io, ctx.src, ctx.fp, ctx.src.mac2, false}; }

// Store position of column c of the line read last from the store.
int storeposition(const SourceStore& st, int c) { return st.srcpos - st.srclinelen(st.srcnext - 1) + c; }

// Starts the recording of macro macroid at column c of the current line on
// the first call, and looks for the macro's end in the rest of the line.
// Returns the end's offset from column c, 0 when the line does not hold it.
int macrorecord(MacroPass mp, Line& line, int c) {
    MacroTables& mac = mp.mac;
    const SourceStore& st = mp.src;
    const int n = mac.macroid;
    if (!mac.macrecording) {
        mac.macfirstpos(n) = storeposition(st, c);
        mac.macfirstline(n) = st.srcnext - 1;
        mac.macfirstcol(n) = c;
        mac.macrecording = true;
    }
    if (c >= Line::length) return 0;
    const int k = findoutside(line.sub(c + 1, Line::length), "M");
    if (k == 0) return 0;
    const int after = c + k + 1;
    if (mp.pass1 && after <= Line::length && line(after) != ' ')
        srcstop(mp.io, mp.src, line, after, fpshownbar(mp.fp), "Improper macro termination!");
    mac.maclastpos(n) = storeposition(st, c + k);
    mac.maclastline(n) = st.srcnext - 1;
    mac.macrecording = false;
    return k;
}

void startmacros(MacroPass mp) {
    mp.mac = MacroTables{};
    Io* io = &mp.io;
    SourceStore* src = &mp.src;
    const FirstPassTables* fp = &mp.fp;
    const bool first = mp.pass1;
    mp.mac.recorder = [io, src, fp, first](Line& line, int c) {
        macrorecord(MacroPass{*io, *src, *fp, first ? src->mac1 : src->mac2, first}, line, c);
    };
}

void startplayback(MacroTables& mac, Line& line, int& col) {
    mac.savedcol = col;
    mac.savedline = line;
    mac.macroline = mac.macfirstline(mac.macroid);
    col = Line::length;
    mac.macroplaying = true;
}

}  // namespace

void startmacros1(const FirstPassContext& ctx) { startmacros(firstpassmacros(ctx)); }
void startmacros2(const SecondPassContext& ctx) { startmacros(secondpassmacros(ctx)); }

namespace {

// "MS": the text up to the macro's end is recorded without being read;
// reading goes on after its terminating "M". A source that ends first is
// reported at the "MS".
void storemacro(MacroPass mp, Line& line, int& col, int& linecount) {
    SourceStore& st = mp.src;
    const Line symbolline = line;
    const int symbolcol = col - 1;
    const int symbolcount = linecount;
    int c = col;
    int k = macrorecord(mp, line, c);
    while (mp.mac.macrecording) {
        if (st.srcnext > st.nsrclines) {
            if (!mp.pass1) internalstop("stored macro runs past the source");
            linecount = symbolcount;
            srcstop(mp.io, st, symbolline, symbolcol, fpshownbar(mp.fp),
                    "No terminating \"M\" for the macro stored with \"MS\"!");
        }
        readstoreline(st, line);
        ++linecount;
        c = 0;
        k = macrorecord(mp, line, c);
    }
    col = c + k + 1;
}

bool recorded(const MacroTables& mac, int n) { return n >= 1 && n <= 31 && bittest(mac.macrecorded, n); }

}  // namespace

void fpmacro(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    MacroTables& mac = ctx.src.mac1;
    Cursor c = fpcursor(ctx);
    c.next();
    const char kind = fp.ch;
    if (fp.ivx != 1 && kind == 'S') {
        conraw(ctx.io, "");
        conraw(ctx.io, "");
        conmsg(ctx.io, "*********WARNING*********");
        c.warn(c.col, "\"MS...\" only put in parts by voxsplit if in voice #1!");
    }
    if (!inset(kind, "RSP ")) c.fail(c.col, "Illegal character after \"M\" (macro)!");
    if (kind == ' ') return;
    c.next();
    if (!inset(fp.ch, "123456789")) c.fail(c.col, "Must input number after \"MR\",\"MP\", or \"MS\"!");
    const double value = c.number();
    if (fp.ch != ' ') c.fail(c.col, "Macro number must be followed by a blank!");
    // Any "M" ends a recording, and a played text ends at its first "M", so
    // a macro symbol can meet a recording or a playback only where a
    // literal string hides its "M" from the search for the macro's end.
    if (mac.macrecording || mac.macroplaying)
        c.fail(c.col - 1, "Macro symbol inside a macro being recorded or played!");
    const long n = std::lround(value);
    if (kind == 'P') {
        if (!recorded(mac, static_cast<int>(std::min(n, 32L))))
            c.fail(c.col - 1, "Cannot play a macro that has not been recorded!");
        mac.macroid = static_cast<int>(n);
        startplayback(mac, fp.line, fp.col);
        return;
    }
    if (n < 1 || n > kMaxMacros) c.fail(c.col - 1, "Macro number not in range 1-20!");
    mac.macroid = static_cast<int>(n);
    bitset(mac.macrecorded, static_cast<int>(n));
    if (kind == 'R') {
        macrorecord(firstpassmacros(ctx), fp.line, fp.col);
        return;
    }
    storemacro(firstpassmacros(ctx), fp.line, fp.col, ctx.src.nlineread);
}

void spmacro(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    MacroTables& mac = ctx.src.mac2;
    Cursor c = spcursor(ctx);
    c.next();
    const char kind = sm.ch;
    if (kind == ' ') return;
    c.next();
    const long n = std::lround(c.number());
    if (n < 1 || n > kMaxMacros) internalstop("macro number outside 1..20 in the second pass");
    mac.macroid = static_cast<int>(n);
    if (kind == 'P') {
        startplayback(mac, sm.line, sm.col);
        return;
    }
    bitset(mac.macrecorded, static_cast<int>(n));
    if (kind == 'R') {
        macrorecord(secondpassmacros(ctx), sm.line, sm.col);
        return;
    }
    int unused = 0;
    storemacro(secondpassmacros(ctx), sm.line, sm.col, unused);
}

}  // namespace qtv
