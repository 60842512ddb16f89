/*
 * The first pass checks a figure's characters, length and place, and notes whether voice 1 has
 * figures at all. The second pass turns each figure of voice 1 into a list entry with a time, a
 * text and perhaps a vertical offset. It reads the digits of a floating figure without testing
 * them again, so it depends on the first pass having refused bad ones.
 */
#include "figuresymbols.h"

#include <string>
#include <string_view>

#include "../source/format.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

namespace {

// The figure's text is kept in ten characters.
constexpr int kMaxFigureChars = 10;

bool isdigitc(char ch) { return ch >= '0' && ch <= '9'; }

// "x", the multiple a and the duration digit b of a floating figure: four
// characters at least, so that a figure follows them.
void fpfloating(Cursor& c) {
    // Blanks are looked for first, so that a figure cut short is reported at its first missing
    // character. In "x246" the multiple is 2, the duration digit 4, and the three fetches below
    // leave ch on the "6".
    for (int k = 1; k <= 3; ++k)
        if (c.peek(k) == ' ') c.fail(c.col + k, "Cannot have a blank here in floating figure! ");
    if (!isdigitc(c.peek(1))) c.fail(c.col + 1, "Illegal character in figure!");
    if (!isdigitc(c.peek(2)) || durtable(c.peek(2) - '0') == 0) c.fail(c.col + 2, "Illegal character in figure!");
    for (int k = 1; k <= 3; ++k) c.next();
}

// "+" and the vertical offset, which ends the figure.
void fpfigureoffset(Cursor& c) {
    c.next();
    if (!inset(c.ch, "123456789")) c.fail(c.col, "Integer for vertical offset expected here!");
    // The value is not needed in this pass; the call moves the cursor past the number for the test
    // of the closing blank.
    c.number();
    if (c.ch != ' ') c.fail(c.col, "Vertical offset must terminate figure!");
}

}  // namespace

void fpfigure(const FirstPassContext& ctx, bool inxtup, bool firstxtupnote) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (inxtup) {
        if (!firstxtupnote) c.fail(c.col, "Figure in xtup only allowed on 1st note!");
        if (c.ch == 'x') c.fail(c.col, "No floating figures in xtuplets!");
    } else if (fp.itsofar(fp.ivx) == 0 && !(fp.firstblock && fp.lenpickup != 0)) {
        // The one exception is a first block with a pickup, where a figure may stand before any
        // note.
        c.fail(c.col, "Cannot put figure before first note in block!");
    }
    const std::string_view chars = inxtup ? "0123456789#-n_.:" : "0123456789#-nx_.:";
    const char* illegal = inxtup ? "Illegal character in figure in xtuplet!" : "Illegal character in figure!";
    if (c.ch == 'x') fpfloating(c);
    int n = 0;
    while (c.ch != ' ') {
        if (c.ch == '+') {
            fpfigureoffset(c);
            break;
        }
        if (!inset(c.ch, chars)) c.fail(c.col, illegal);
        // The count leaves out the three characters of a floating prefix and the offset after "+",
        // as neither is part of the kept text.
        if (++n > kMaxFigureChars) c.fail(c.col, "A figure can have at most 10 characters!");
        c.next();
    }
    if (fp.figureswitch && fp.ivx == 1) fp.hasfigures = true;
}

void spfigure(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    if (sm.ivx != 1) {
        while (c.ch != ' ') c.next();
        return;
    }
    const int ip = sm.nn(1);
    const int k = addfigure(sm);
    double offset = 0.0;
    if (c.ch == 'x') {
        c.next();
        const int a = c.ch - '0';
        c.next();
        const int b = c.ch - '0';
        c.next();
        offset = a * durtable(b);
    } else if (ip >= 1) {
        // Only a figure standing on its note sets the note's flag; a floating one does not.
        sm.figflag(ip) = true;
    }
    sm.figoff(k) = offset;
    // A figure before the first note (in a pickup bar) stands at the start.
    const double start = ip >= 1 ? sm.ivtime(1) - sm.notedur(1, ip) : sm.ivtime(1);
    // ivtime(1) already includes the last note, hence the subtraction above: with a time of 48, a
    // duration of 16 and an offset of 8 the figure falls at 40.
    sm.figtime(k) = start + offset;
    std::string text;
    while (c.ch != ' ' && c.ch != '+') {
        if (static_cast<int>(text.size()) < kMaxFigureChars) text += c.ch;
        c.next();
    }
    sm.figtext(k).assign(text);
    if (c.ch == '+') {
        c.next();
        sm.figvoff(k) = static_cast<double>(nint(c.number()));
    }
}

}  // namespace qtv
