/*
 * Writes the TeX that sets the titles and shares the page's glue out among them by weight. The
 * page's glue becomes an amount per unit of weight, a common head is built, and then either the
 * pending title block or a set of empty texts completes it. A title block is used once: its texts
 * and its pending flag are cleared after writing.
 */
#include "titles.h"

#include <cmath>

#include "../source/format.h"
#include "../source/messages.h"

namespace qtv {

void appendf1(double x, std::string& text) {
    // The limits sit where rounding to one decimal adds a digit: 9.95 would become 10.0, which
    // needs four characters, not three.
    if (x < 0.95) text += fmtf(x, 2, 1);
    else if (x < 9.95) text += fmtf(x, 3, 1);
    else if (x < 99.95) text += fmtf(x, 4, 1);
    // The glue of a very tall page: asterisks would break the TeX.
    else text += fmtf(x, 0, 1);
}

namespace {

// A page that takes the wide-spacing substitute gets fixed glue instead.
bool fixedglue(const WriterState& ws) { return ws.widespacing && ws.fillpage; }

double pageglue(const WriterState& ws) {
    if (ws.ipage < 1 || ws.ipage > static_cast<int>(ws.lay.pages.size())) return 0.0;
    return ws.lay.pages[static_cast<std::size_t>(ws.ipage - 1)].glue;
}

std::string glue(const WriterState& ws, double g) {
    std::string s;
    appendf1(fixedglue(ws) ? 2.0 : g, s);
    return s;
}

// The last argument is left open, so the caller's text must begin with its closing brace.
std::string titlehead(const WriterState& ws, int pos, double g0) {
    std::string s = "\\znotes";
    // Separators for all staves but the last put the titles in the top staff.
    for (int iv = 1; iv < ws.nstaff; ++iv) s += ws.staffsep(iv);
    // An offset of -16 or less gives a position of 0 or below, written with
    // its sign in as many characters as it needs.
    int digits = pos > 0 ? static_cast<int>(std::log10(pos + 0.01)) + 1 : 0;
    // The 0.01 keeps powers of ten off the edge: 10 gives log10 1.0004, hence 2 digits.
    s += "\\zcharnote{" + fmti(pos, digits) + "}{\\titles{";
    appendf1(fixedglue(ws) ? 2.0 : g0, s);
    return s;
}

void notitlewarning(Io& io) {
    logmsg(io, " ");
    logmsg(io, "WARNING");
    logmsg(io, "  In a title block, you have specified instrument and/or");
    logmsg(io, "  composer but no title for the piece.");
}

void writetitleblock(const SecondPassContext& ctx, const std::string& head, double unit) {
    WriterState& ws = ctx.ws;
    TitleBlock& t = ws.title;
    std::string inst = t.inst.trimmed(), text = t.text.trimmed(), comp = t.comp.trimmed();
    std::string line1 = head + "}{" + inst + "}{" + (inst.empty() ? "0" : glue(ws, unit * ws.lay.instweight)) + "}%";
    // Without a composer the title's glue is doubled and the composer's is 0.
    double g2 = unit * ws.lay.titleweight * (comp.empty() ? 2.0 : 1.0);
    std::string line2 = "{" + text + "}{" + glue(ws, g2) + "}{" + comp + "}{" +
                        (comp.empty() ? "0" : glue(ws, unit * ws.lay.compweight)) + "}}\\en%";
    ctx.tex.writeline(line1);
    ctx.tex.writeline(line2);
    if (text.empty() && ws.outputmode) notitlewarning(ctx.io);
    t.inst = Text<120>{};
    t.text = Text<120>{};
    t.comp = Text<120>{};
}

}  // namespace

void puttitles(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    double g = pageglue(ws);
    // A page weight of zero gives zero glue, not a division by zero.
    double unit = ws.lay.pageweight > 0.0 ? g / ws.lay.pageweight : 0.0;
    int pos = ws.title.pending ? ws.title.pos : ws.lay.titlepos;
    if (fixedglue(ws)) pos = 16;
    std::string head = titlehead(ws, pos, unit * ws.lay.pageweight);
    if (ws.title.pending) writetitleblock(ctx, head, unit);
    else ctx.tex.writeline(head + "}{}{0}{}{0}{}{0}}\\en%");
    ws.title.pending = false;
}

}  // namespace qtv
