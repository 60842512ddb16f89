// The first pass's bar-level symbols: meter, clef, key and transposition,
// repeats, voltas, width and horizontal shifts.
#include <string>

#include "../include/score.h"
#include "../source/messages.h"
#include "../source/numbers.h"
#include "barsymbols.h"
#include "fpsymbols.h"
#include "model.h"

namespace qtv {

// "m": the timing meter and the printed meter, only at the start of voice 1.
void fpmeter(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (fp.ivx != 1 || fp.nnl(1) != 0) {
        c.report(c.col, "Meter change only OK in voice 1, at start of block!");
        conmsg(ctx.io, "voice number is " + std::to_string(fp.ivx));
        abortrun();
    }
    int num = 0, den = 0, numpr = 0, denpr = 0;
    readmeterpair(fp.line, fp.col, num, den);
    if (num == 0) c.fail(c.col - 1, "Digit 0 not allowed here!");
    if (num < 0) c.fail(c.col - 1, "The meter for timing needs a positive numerator!");
    if (num > kMaxMeterNum) c.fail(c.col - 1, "The meter for timing needs a numerator of at most 999!");
    // The compact field leaves the column on the denominator, the slash form
    // just after it.
    if (durtable(den) == 0)
        c.fail(inset(fp.line(fp.col), "0123456789") ? fp.col : fp.col - 1,
               "You entered an invalid note-length value: " + std::to_string(den));
    readmeterpair(fp.line, fp.col, numpr, denpr);
    fp.ch = fp.line(fp.col);
    fp.lastnonblank = fp.ch != ' ' ? fp.ch : fp.lastnonblank;
    fp.mtrchg = true;
    fp.mtrnum = num;
    fp.mtrden = den;
    fp.mtrnumpr = numpr;
    fp.mtrdenpr = denpr;
    fp.lenbar = num * durvalue1(ctx.io, den);
    fp.lenbarsav = fp.lenbar;
    fp.lenpickup = 0;
}

// "C" and one clef character; the next note ends the pending state.
void fpclef(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    c.next();
    if (!inset(c.ch, "tsmanrbf01234567")) c.fail(c.col, "Must have t,s,m,a,n,r,b,f or 1-7 after C!");
    if (fp.ivx > ctx.hdr.nstaff) c.fail(c.col - 1, "Clef changes must be entered in the first voice of the staff!");
    if (fp.nnl(fp.ivx) > 0) ++fp.nclef(fp.iv);
    fp.clefpending = true;
}

namespace {

void fpkeychange(const FirstPassContext& ctx, Cursor& c, int q) {
    FirstPassTables& fp = ctx.fp;
    if (fp.keychseen) c.fail(c.col, "Only one key change allowed per input block!");
    fp.keychseen = true;
    int k = ++fp.nkeych;
    fp.kchbar.grow(k);
    fp.kchinbar.grow(k);
    fp.kchkey.grow(k);
    bool inbar = !fpatbarline(ctx);
    fp.kchbar(k) = fp.ibarcnt + fp.nbarv(fp.ivx) + (inbar ? 1 : 0);
    fp.kchinbar(k) = inbar;
    fp.kchkey(k) = q + fp.keyoffset;
}

}  // namespace

// "K", a signed p and a signed q: a key change to q when p is 0 (whatever
// its sign), else a transposition by p steps into the key q.
void fpkey(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    int p = 0, q = 0;
    readkeysymbol(c, p, q);
    if (p == 0) {
        fpkeychange(ctx, c, q);
        return;
    }
    if (!fp.firstblock) c.fail(c.col, "Transposition must be at top of first input block!");
    fp.startkey = q;
    fp.keyoffset = q - ctx.hdr.keysig;
}

// "R" and its bar-line options, voice 1 only.
void fprepeat(const FirstPassContext& ctx) {
    Cursor c = fpcursor(ctx);
    if (ctx.fp.ivx != 1) c.fail(c.col, "Repeats can only go in voice 1!");
    for (c.next(); c.ch != ' '; c.next())
        if (!inset(c.ch, "lrdDbz")) c.fail(c.col, "Illegal character after \"R\" (repeat/double bar)!");
}

// "V": ends the open volta ("b", "x") and starts one with the other
// characters as its text; voice 1 only.
void fpvolta(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (fp.ivx != 1) c.fail(c.col, "Voltas are only allowed in voice #1!");
    const int col0 = c.col;
    bool text = false;
    for (c.next(); c.ch != ' '; c.next())
        if (c.ch != 'b' && c.ch != 'x') text = true;
    if (text) ++fp.nvolta;
    if (fp.voltaseen) {
        Io& io = ctx.io;
        conraw(io, "");
        logmsg(io, "*******WARNING********");
        c.warn(col0, "There is more than one volta in this input block.!");
        logmsg(io, "This may work in a score, but WILL NOT work in parts.");
        logmsg(io, "Safest to have only 1 volta per block, at the start of the block");
        return;
    }
    fp.voltaseen = true;
}

// "W" and the minimum space of the current bar.
void fpwidth(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    c.next();
    if (!inset(c.ch, ".0123456789")) c.fail(c.col, "Expected a number to start here!");
    double v = c.number();
    int bar = fpcurrentbar(ctx);
    if (bar > kMaxPieceBars) c.fail(c.col - 1, "No more than 4000 bars in a piece!");
    fp.barminspace(bar) = v;
}

// "X": a point shift, a single user shift ("S"), a group shift (":"), or
// with "P" a shift the second pass ignores.
void fpshift(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    ShiftSymbol x = readshiftsymbol(c);
    if ((x.P && x.B) || (x.S && x.colon))
        c.fail(c.col - 1, "Cannot have both \"P\" and \"B\" or \"S\" and \":\"!");
    if (x.colon && x.hasnumber) {
        if (fp.grpshift) c.fail(c.col, "Started a group shift without stopping prior one!");
        fp.grpshift = true;
        fp.grpstartpending = true;
    } else if (x.colon) {
        if (!fp.grpshift) c.fail(c.col, "Ended a group shift without starting one!");
        fp.grpshift = false;
    } else if (!x.hasnumber) {
        c.fail(c.col - 1, "Must have either a number or a colon in \"X\" symbol!");
    }
    if (x.hasnumber && !x.P && (x.S || x.colon)) fpaddusershift(ctx);
    if (x.hasnumber && !x.P && !x.S && !x.colon) {
        ++fp.npshift;
        fp.pshiftpending = true;
        int bar = fpcurrentbar(ctx);
        if (bar > kMaxPieceBars) c.fail(c.col - 1, "No more than 4000 bars in a piece!");
        fp.barfixspace(bar) += x.points ? x.amount : x.amount * 0.3 * ctx.hdr.musicsize;
    }
}

}  // namespace qtv
