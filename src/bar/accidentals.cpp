/*
 * Turns a packed accidental word into a TeX macro with its pitch. The main-note writer decodes the
 * shift fields and flags of one note, has accmacro build the text in a local string, then adds
 * that to the output line. The pitch goes through the bar's shared lastoct, so the calls must
 * follow the order of the output.
 */
#include "accidentals.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "barnotes.h"
#include "texline.h"

namespace qtv {

namespace {

std::string_view accletters(int code) {
    switch (code) {
        case 1: return "fl";
        case 2: return "sh";
        case 3: return "na";
        case 5: return "dfl";
        case 6: return "dsh";
        default: return {};
    }
}

}  // namespace

std::string accname(int code) { return std::string(accletters(code)); }

void accmacro(Io& io, int& lastoct, int shift, int voffset, std::string& out, std::uint32_t accword, int level,
              int mid, bool cflag) {
    // A caller that subtracts 107 from an empty field arrives here with -107, which must not
    // become an offset of 5.35 heads.
    if (shift == -kAccShiftZero) shift = 0;
    if (shift != 0) {
        double v = std::abs(shift) * 0.05;
        out += shift < 0 ? "\\loffset{" : "\\roffset{";
        out += v >= 1.0 ? fmtf(v, 4, 2) : fmtf(v, 3, 2);
        out += "}{";
    }
    const int code = readfield(accword, kAccCodeField);
    const std::string_view name = accletters(code);
    if (name.empty()) conmsg(io, "bad accidental: " + std::to_string(code));
    // The macro's name is appended in one piece: the big and cautionary
    // forms, then the accidental (at most "\\bigcdsh").
    std::array<char, 8> head{};
    // The backslash, "big", "c" and a three-letter name fill all 8 places, so a longer name or
    // another prefix needs a larger array.
    std::size_t n = 0;
    head[n++] = '\\';
    if (bittest(accword, kAccBigBit)) {
        head[n++] = 'b';
        head[n++] = 'i';
        head[n++] = 'g';
    }
    if (cflag) head[n++] = 'c';
    name.copy(head.data() + n, name.size());
    out.append(head.data(), n + name.size());
    // A code of 35 raises the accidental by 3 levels.
    if (voffset != 0) level += voffset - 32;
    appendpaddednote(out, lastoct, level, mid);
    if (shift != 0) out += "}";
}

void writemainaccidental(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    const std::uint32_t fa = sm.flgacc(ivx, ip);
    const int field = readfield(fa, kAccHShiftField);
    // A field of 97 gives -10, which accmacro writes as a left offset of half a head width.
    int shift = field == 0 ? 0 : field - kAccShiftZero;
    // A main note set off to the left without a chord takes its accidental
    // a little further left with it.
    const std::uint32_t fc = sm.flgchd(ivx, ip);
    if (bittest(fc, kMainLeftBit) && !bittest(fc, kChordBit)) shift -= 5;
    const int iv = staffof(ctx.io, ctx.sm, ivx);
    std::string text;
    accmacro(ctx.io, ctx.bs.lastoct, shift, readfield(fa, kAccVShiftField), text, fa, sm.notelev(ivx, ip),
             notemid(ctx, iv, ivx, ip), bittest(sm.flgrest(ivx, ip), kOptCBit));
    addtexstr(ctx.tex, text);
}

}  // namespace qtv
