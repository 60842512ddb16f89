/*
 * Finds a note's literal by linear search and sends it, by length, to the shared output line or
 * straight out.
 */
#include "texstrings.h"

#include <string>

#include "../source/messages.h"
#include "texline.h"

namespace qtv {

void writeliteral(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    TexOut& tex = ctx.tex;
    for (int k = 1; k <= sm.nlit; ++k) {
        // Both branches below return, so only the first matching entry is written.
        if (sm.litv(k) != ivx || sm.litip(k) != ip) continue;
        const std::string text = sm.littext(k).sub(1, sm.litlen(k));
        if (sm.litlen(k) < kOwnLineLiteral) {
            addtexstr(tex, text);
            return;
        }
        // The line so far ends first (a bare "%" when it is empty).
        tex.writeline(tex.texline.sub(1, tex.ltexline) + "%");
        tex.writeline(text + "%");
        // Count and buffer are reset together, because addtexstr relies on blank columns after
        // ltexline.
        tex.ltexline = 0;
        tex.texline.assign("");
        return;
    }
    conmsg(ctx.io, "Problem finding index for literal string");
    throw RunStop{1, ""};
}

}  // namespace qtv
