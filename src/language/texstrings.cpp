#include "texstrings.h"

#include <string>

#include "../include/runstop.h"
#include "../source/messages.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

namespace {

// The leading backslashes, the first already in ch; ch is left on the first
// content character. Stops counting at four.
int leadingbackslashes(Cursor& c) {
    int b = 1;
    c.next();
    while (c.ch == '\\') {
        if (++b == 4) return b;
        c.next();
    }
    return b;
}

}  // namespace

TexStrCheck checktexstr(Cursor& c, int& type) {
    type = leadingbackslashes(c);
    if (type == 4) return TexStrCheck::fourbackslashes;
    int counter = type;
    int stored = 2;  // the backslash and the first content character
    for (;;) {
        c.next();
        if (c.ch == '\\') {
            c.next();
            if (c.ch == ' ') return TexStrCheck::ok;
            counter += 2;
            stored += 2;
        } else {
            ++counter;
            ++stored;
        }
        if (counter > kMaxLiteralLen || stored > kMaxLiteralLen) return TexStrCheck::toolong;
    }
}

void fptexstring(const FirstPassContext& ctx, int ip) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    int type = 0;
    switch (checktexstr(c, type)) {
        case TexStrCheck::fourbackslashes: c.fail(c.col, "Literal TeX string cannot start with 4 backslashes!");
        case TexStrCheck::toolong: c.fail(c.col, "TeX string must have <129 char, end with backslash!");
        case TexStrCheck::ok: break;
    }
    if (type != 1) return;
    // Strings written one after the other for the same note share an entry.
    if (fp.nlit > 0 && fp.litlastv == fp.ivx && fp.litlastip == ip) return;
    if (fp.nlit >= kMaxLiterals)
        c.fail(c.col, "No more than 83 notes with literal TeX strings in one input block!");
    ++fp.nlit;
    fp.litlastv = fp.ivx;
    fp.litlastip = ip;
}

namespace {

// The stored form of the string: one backslash, then the content up to the
// closing backslash. The first pass has bounded its length.
std::string readliteral(Cursor& c, int& type) {
    type = leadingbackslashes(c);
    std::string text = "\\";
    text += c.ch;
    for (;;) {
        c.next();
        if (c.ch == '\\') {
            c.next();
            if (c.ch == ' ') return text;
            text += '\\';
        }
        text += c.ch;
        if (text.size() > static_cast<std::size_t>(kMaxLiteralLen))
            internalstop("literal TeX string longer than the first pass allowed");
    }
}

// A type-1 string goes into the literal table under its note; strings of
// the same note one after the other are joined in one entry.
void filetype1(const SecondPassContext& ctx, int ivx, int ip, const std::string& text) {
    ScoreModel& sm = ctx.sm;
    bitset(sm.flgbeam(ivx, ip), kTexStringBit);
    if (sm.nlit > 0 && sm.litv(sm.nlit) == ivx && sm.litip(sm.nlit) == ip) {
        const int k = sm.nlit;
        const int len = sm.litlen(k) + static_cast<int>(text.size());
        if (len > kMaxLiteralLen) {
            const char* msg = "Merged type-1 TeX strings longer than 128 characters";
            conraw(ctx.io, "");
            conmsg(ctx.io, msg);
            lograw(ctx.io, msg);
            abortrun();
        }
        sm.littext(k).assign(sm.littext(k).sub(1, sm.litlen(k)) + text);
        sm.litlen(k) = len;
        return;
    }
    if (sm.nlit >= kMaxLiterals) listfull(ctx.io, "notes with literal TeX strings");
    const int k = ++sm.nlit;
    sm.litv(k) = ivx;
    sm.litip(k) = ip;
    sm.litlen(k) = static_cast<int>(text.size());
    sm.littext(k).assign(text);
}

}  // namespace

void sptexstring(const SecondPassContext& ctx, int ip) {
    Cursor c = spcursor(ctx);
    int type = 0;
    const std::string text = readliteral(c, type);
    switch (type) {
        case 1: filetype1(ctx, ctx.sm.ivx, ip, text); break;
        case 2:
            ctx.ws.type2open = true;
            ctx.ws.type2lines.push_back(text + "%");
            break;
        default: ctx.tex.writeline(text + "%"); break;
    }
}

}  // namespace qtv
