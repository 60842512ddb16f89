#include "dynamicsymbols.h"

#include <string>

#include "../source/format.h"
#include "../source/messages.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

namespace {

// The marks in cells of four characters; a mark's index is its cell's
// number. Cell 13 is empty and stands for no mark.
constexpr std::string_view kMarkTable = "ppppppp pp  p   mp  mf  f   fp  sfz ff  fff ffff    <   >   ";

constexpr int kMaxDynVOffset = 63;    // levels
constexpr int kMaxDynHOffset = 255;   // tenths of a note-head width

bool isdigitc(char ch) { return ch >= '0' && ch <= '9'; }

// The column of the double quote that closes a text opened at column open,
// 0 when the line has none.
int closingquote(const Line& line, int open) {
    for (int k = open + 1; k <= Line::length; ++k)
        if (line(k) == '"') return k;
    return 0;
}

// Puts the cursor on column col of its line, as if read up to it.
void moveto(Cursor& c, int col) {
    c.col = col;
    c.ch = c.line(col);
    if (c.lastnonblank && c.ch != ' ') *c.lastnonblank = c.ch;
}

}  // namespace

int dynmarkindex(std::string_view mark) {
    if (mark.empty() || mark.size() > 4) return 0;
    std::string cell(mark);
    cell.resize(4, ' ');
    for (std::size_t k = 0; k + 4 <= kMarkTable.size(); k += 4)
        if (kMarkTable.substr(k, 4) == cell) return static_cast<int>(k / 4) + 1;
    return 0;
}

void fpdynamic(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    // The mark is recorded on the note before it: without one it would
    // belong to nothing.
    if (fp.nnl(fp.ivx) == 0) c.fail(c.col, "\"D\" must be in same input block, after affected note!");
    const int markcol = c.col + 1;
    c.next();
    if (c.ch == '"') {
        const int close = closingquote(c.line, c.col);
        if (close == 0) c.fail(c.col, "Dynamic text must be terminated with double quote!");
        moveto(c, close);
        c.next();
        if (!inset(c.ch, "- +")) c.fail(c.col, "Expected \"-\", \"+\", or blank here!");
    } else {
        std::string mark;
        while (!inset(c.ch, "- +")) {
            mark += c.ch;
            c.next();
        }
        if (mark.empty() || mark.size() > 4) c.fail(c.col, "Wrong length for dynamic mark!");
        if (dynmarkindex(mark) == 0) c.fail(markcol, "Illegal dynamic mark!");
    }
    if (c.ch == ' ') return;
    c.next();
    if (!isdigitc(c.ch)) c.fail(c.col, "Expected integer here for vertical offset!");
    if (nint(c.number()) > kMaxDynVOffset) c.fail(c.col, "Vertical offset for dynamic mark must be (-63,63)!");
    if (!inset(c.ch, "- +")) c.fail(c.col, "Expected \"+\", \"-\", or blank here!");
    if (c.ch == ' ') return;
    c.next();
    if (!inset(c.ch, ".0123456789")) c.fail(c.col, "Expected number here for horizontal offset!");
    if (nint(10.0 * c.number()) > kMaxDynHOffset)
        c.fail(c.col, "Horizontal offset for dynamic mark must be (-25.5,25.5)!");
    if (c.ch != ' ') c.fail(c.col, "There should be a blank here!");
}

namespace {

// The code a hairpin mark gets: a mark of either kind closes the voice's
// open hairpin, otherwise it opens one. Postscript hairpins tell their two
// starts apart; font hairpins their two ends.
int hairpincode(const SecondPassContext& ctx, int index, int ivx) {
    ScoreModel& sm = ctx.sm;
    const std::uint32_t bit = bitmask(ivx);
    const bool cresc = index == kDynCrescMark;
    const bool crescopen = (sm.hpcresc & bit) != 0;
    const bool decrescopen = (sm.hpdecresc & bit) != 0;
    if ((cresc && decrescopen) || (!cresc && crescopen)) {
        conraw(ctx.io, "");
        lograw(ctx.io, "");
        logmsg(ctx.io, "Started one kind of hairpin while other is on");
        abortrun();
    }
    const bool ps = ctx.ws.psslurs;
    if (crescopen || decrescopen) {
        sm.hpcresc &= ~bit;
        sm.hpdecresc &= ~bit;
        return ps ? kHairpinCloseCode : index;
    }
    (cresc ? sm.hpcresc : sm.hpdecresc) |= bit;
    return ps ? index - 1 : kHairpinOpenCode;
}

double signednumberat(Cursor& c) {
    const double sg = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    return sg * c.number();
}

}  // namespace

void spdynamic(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Io& io = ctx.io;
    Cursor c = spcursor(ctx);
    const int ivx = sm.ivx;
    const int ip = sm.nn(ivx);
    if (ip < 1) internalstop("dynamic mark without a note");
    const int n = adddynamic(sm);
    setbits(io, sm.dynw(n), kDynVoiceField, ivx);
    setbits(io, sm.dynw(n), kDynIpField, ip);
    bitset(sm.flgrest(ivx, ip), kDynBit);
    bitset(sm.flgorn(ivx, ip), kOrnamentedBit);
    c.next();
    int code = kDynTextMark;
    if (c.ch == '"') {
        const int open = c.col;
        const int close = closingquote(c.line, open);
        if (close == 0) internalstop("dynamic text without its closing quote");
        const int t = adddyntext(sm);
        setbits(io, sm.dyntxtw(t), kDynVoiceField, ivx);
        setbits(io, sm.dyntxtw(t), kDynIpField, ip);
        sm.dyntxt(t).assign(c.line.sub(open + 1, close - 1));
        moveto(c, close);
        c.next();
    } else {
        std::string mark;
        while (!inset(c.ch, "- +")) {
            mark += c.ch;
            c.next();
        }
        code = dynmarkindex(mark);
        if (code == 0) internalstop("dynamic mark not in the table: " + mark);
        if (code == kDynCrescMark || code == kDynDecrescMark) code = hairpincode(ctx, code, ivx);
    }
    setbits(io, sm.dynw(n), kDynMarkField, code);
    if (c.ch != '+' && c.ch != '-') return;
    bitset(sm.dynw(n), kDynVOffsetBit);
    setbits(io, sm.dynw(n), kDynVOffsetField, nint(signednumberat(c)) + 64);
    if (c.ch != '+' && c.ch != '-') return;
    bitset(sm.dynw2(n), kDyn2HOffsetBit);
    setbits(io, sm.dynw2(n), kDyn2HOffsetField, nint(10.0 * signednumberat(c)) + 256);
}

}  // namespace qtv
