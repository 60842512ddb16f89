// Helpers the first-pass symbol readers share: the cursor over the parser's
// line, the bar shown in reports, and where the voice stands in its bar.
#pragma once

#include <string_view>

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "cursor.h"

namespace qtv {

// Bar number shown in first-pass reports for the current voice.
inline int fpshownbar(const FirstPassTables& fp) { return fp.ibarcnt + fp.nbarv(fp.ivx) + 1 - fp.baroffset; }
inline int fpshownbar(const FirstPassContext& ctx) { return fpshownbar(ctx.fp); }
// The bar of the piece in which the current symbol stands.
int fpcurrentbar(const FirstPassContext& ctx);
// The bar lines of the first block are offset by the pickup.
inline int pickupoffset(const FirstPassTables& fp) { return fp.firstblock ? fp.lenpickup : 0; }
// Time t of a voice is at a bar line.
inline bool atbarline(const FirstPassTables& fp, int t) {
    return t == 0 || (t - pickupoffset(fp)) % fp.lenbar == 0;
}
// The current voice's time is at a bar line.
inline bool fpatbarline(const FirstPassContext& ctx) { return atbarline(ctx.fp, ctx.fp.itsofar(ctx.fp.ivx)); }
// The cursor over the parser's line, naming the current voice's bar.
inline Cursor fpcursor(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c{ctx.io, ctx.src, fp.line, fp.col, fp.ch, true};
    c.bar = fpshownbar(fp);
    c.lastnonblank = &fp.lastnonblank;
    return c;
}
// Empties the note tables of one voice.
void clearvoice(FirstPassTables& fp, int ivx);
// One more user shift in the current voice.
void fpaddusershift(const FirstPassContext& ctx);
// A plain "X" shift that meets "|" or "/" before its note becomes a user
// shift at the end of the bar.
void fpsettlepointshift(const FirstPassContext& ctx);

// A symbol whose feature this version does not have: the report, and the stop.
[[noreturn]] void fpunavailable(const FirstPassContext& ctx, std::string_view what);

// Notes and rests, and a stand-alone "." or "," (ch on the letter or mark).
void fpnote(const FirstPassContext& ctx);
void fppairmark(const FirstPassContext& ctx);

// Bar-level symbols (first pass), each with ch on the symbol's letter.
void fpmeter(const FirstPassContext& ctx);
void fpclef(const FirstPassContext& ctx);
void fpkey(const FirstPassContext& ctx);
void fprepeat(const FirstPassContext& ctx);
void fpvolta(const FirstPassContext& ctx);
void fpwidth(const FirstPassContext& ctx);
void fpshift(const FirstPassContext& ctx);

}  // namespace qtv
