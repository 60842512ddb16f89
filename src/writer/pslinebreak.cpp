#include "pslinebreak.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../bar/texline.h"
#include "../decor/slurs.h"
#include "../include/flagword.h"
#include "titles.h"

namespace qtv {

namespace {

// The start mark that holds slot k. A start mark the slur writer has not
// reached yet has no slot of its own (its slot field reads 0) and carries no
// middle-line level, so it is passed over.
int openstart(const ScoreModel& sm, int k) {
    for (int i = 1; i <= sm.nslurent; ++i) {
        const std::uint32_t ent = sm.slurent(i);
        if (!bittest(ent, kSlurStartBit) || readfield(ent, kSlurSlotField) != k) continue;
        if (readfield(sm.slurshape(i), kShapeMidField) == 0) continue;
        return i;
    }
    return 0;
}

// A signed real with one decimal, the minus sign in front of the narrowest
// field of its magnitude.
std::string signedf1(int tenths) {
    std::string s = tenths < 0 ? "-" : "";
    appendf1(std::abs(tenths) / 10.0, s);
    return s;
}

// The preset or mid-height shape of a broken slur, written with the first
// piece that reaches it and then forgotten.
std::string shapeonce(std::uint32_t& shape) {
    if (!bittest(shape, kShapeSetBit)) return {};
    bitclear(shape, kShapeSetBit);
    int c = readfield(shape, kShapeValueField) - 32;
    if (c < 0 || c > 9) c = std::min(std::abs(c), 6);
    return "\\psforts" + std::string(1, static_cast<char>('0' + c));
}

// The adjustment of one part: a stored 0 means none.
int adjust(std::uint32_t word, BitField f, int bias) {
    const int v = readfield(word, f);
    return v == 0 ? 0 : v - bias;
}

std::string pieceline(const SecondPassContext& ctx, int i, int k, bool atstart) {
    ScoreModel& sm = ctx.sm;
    const std::uint32_t ent = sm.slurent(i);
    const std::uint32_t tiew = sm.slurtie(i);
    std::uint32_t& shape = sm.slurshape(i);
    const bool tie = bittest(sm.slurpos(i), kSlurTieOptBit) || readfield(ent, kSlurIdField) == kSlurTieId;
    const char dir = bittest(ent, kSlurUpBit) ? 'u' : 'd';
    const std::string num = slurnumber(k);
    const int staff = readfield(ent, kSlurStaffField);

    std::string line = "\\znotes";
    for (int iv = 1; iv < staff; ++iv) line += ctx.ws.staffsep(iv);
    if (readfield(ent, kSlurVoiceField) == 1) line += "\\nextvoice";

    const int v = atstart ? adjust(tiew, kSlurTieVert2Field, 32) : adjust(tiew, kSlurTieVert1Field, 32);
    const int h = atstart ? adjust(tiew, kSlurTieHoriz2Field, 64) : adjust(tiew, kSlurTieHoriz1Field, 64);
    const int mid = readfield(shape, kShapeMidField);
    ctx.bs.lastoct = startoct(mid);
    const std::string pitch =
        "{" + notename(ctx.bs.lastoct, readfield(shape, kShapeStartLevField) + v, mid) + "}";

    if (!atstart) {
        line += "\\roffset{" + signedf1(h - 4) + "}{" + shapeonce(shape);
        line += tie ? "\\ttie" + num : "\\tslur" + num + pitch;
        return line + "}\\en%";
    }
    line += "\\off{-\\afterruleskip}";
    if (tie) line += std::string("\\tieforis") + dir;
    line += shapeonce(shape);
    line += std::string("\\is") + dir + num + pitch + "{" + signedf1(h - (tie ? 12 : 7)) + "}";
    return line + "\\off{\\afterruleskip}\\en%";
}

}  // namespace

void pslinebreak(const SecondPassContext& ctx, bool& phase) {
    for (int k = 0; k < kSlurSlots; ++k) {
        if (!bittest(ctx.ws.slurbits, k)) continue;
        const int i = openstart(ctx.sm, k);
        if (i != 0) ctx.tex.writeline(pieceline(ctx, i, k, phase));
    }
    phase = !phase;
}

}  // namespace qtv
