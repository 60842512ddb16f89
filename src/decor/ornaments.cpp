#include "ornaments.h"

#include <algorithm>

#include "../bar/barnotes.h"
#include "../bar/beamwriters.h"
#include "../bar/texline.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "slurs.h"

namespace qtv {

namespace {

// From this duration on a fermata takes its large form.
constexpr int kLargeFermataDur = 48;
// A rest moved by a position offset is stored at 100 plus the offset.
constexpr int kMovedRestLevel = 90;

bool stemmed(int dur) { return dur < 64; }

int highestbit(std::uint32_t w) {
    int b = 31;
    while (b > 0 && !bittest(w, b)) --b;
    return b;
}

// The macro name of bit b (without the side letter of "pz" and "st").
std::string macroof(int b, char side, int dur) {
    switch (b) {
        case kOrnLParenBit: return "\\lpn";
        case kOrnMtrBit: return "\\mtr";
        case kOrnShakeBit: return "\\shake";
        case kOrnMordentBit: return "\\mordent";
        case kOrnXtrBit: return "\\xtr";
        case kOrnPtrBit: return "\\ptr";
        case kOrnUpzBit: return "\\upz";
        case kOrnUppzBit: return "\\uppz";
        case kOrnFermataBit: return dur >= kLargeFermataDur ? "\\Fermataup" : "\\fermataup";
        case kOrnPzBit: return std::string("\\") + side + "pz";
        case kOrnStBit: return std::string("\\") + side + "st";
        case kOrnRParenBit: return "\\rpn";
        case kOrnFermataBelowBit: return dur >= kLargeFermataDur ? "\\Fermatadown" : "\\fermatadown";
        case kOrnEdSharpBit: return "\\esharp";
        case kOrnEdFlatBit: return "\\eflat";
        case kOrnEdNaturalBit: return "\\enat";
        case kOrnUsfBit: return "\\usf";
        case kOrnUsfzBit: return "\\usfz";
        default: return {};
    }
}

// An editorial accidental in brackets.
std::string bracketedmacro(int a) {
    return a == kOrnEdSharpBit ? "\\qsharp" : a == kOrnEdFlatBit ? "\\qflat" : "\\qnat";
}

// The marks drawn two levels lower than their computed place.
bool lowered(int b) {
    return b == kOrnUpzBit || b == kOrnUppzBit || b == kOrnFermataBit || b == kOrnUsfBit || b == kOrnUsfzBit;
}

// Marks that keep their place over an upward slur: the parentheses, the
// segno, the head-side marks and the fermata below.
bool slurclear(int b) {
    return b != kOrnLParenBit && b != kOrnSegnoBit && b != kOrnPzBit && b != kOrnStBit && b != kOrnRParenBit &&
           b != kOrnFermataBelowBit;
}

int towardzero(double v) { return static_cast<int>(v); }

// The level of bit b before offsets. side may change for the head-side
// marks of a chord's outer note.
int basiclevel(const ScoreModel& sm, const OrnamentNote& n, int b, char& side) {
    const int L = n.level;
    const int M = n.mid;
    const double S = n.stem;
    if (b == kOrnFermataBelowBit) return side == 'l' ? std::min(M - 3, L) : towardzero(std::min(M - 3.0, L - S));
    if (b == kOrnLParenBit || b == kOrnRParenBit) return L;
    if (b == kOrnPzBit || b == kOrnStBit) {
        const bool high = L == sm.chdhighlev, low = L == sm.chdlowlev;
        if (!n.chord || !(high || side == 'u') || !(low || side == 'l')) return L;
        if (high) {
            side = 'u';
            return towardzero(std::max(M + 3.0, L + S));
        }
        side = 'l';
        return towardzero(std::min(M - 3.0, L - S));
    }
    if (n.chord && L == sm.chdlowlev)
        return side == 'l' ? std::min(M - 6, L - 3) : std::min(M - 6, L - static_cast<int>(nint(S)) - 3);
    if (b == kOrnFermataBit && L > kMovedRestLevel) return M + 5;
    return side == 'l' ? towardzero(std::max(M + 5.0, L + S + 2)) : std::max(M + 5, L + 2);
}

// The editorial accidental of word that an editorial "?" brackets, -1
// when there is none.
int editorialbit(std::uint32_t word) {
    for (int a : {kOrnEdSharpBit, kOrnEdFlatBit, kOrnEdNaturalBit})
        if (bittest(word, a)) return a;
    return -1;
}

// The code by which a shift entry names bit b of word: an editorial "?"
// with an accidental is named by the accidental's bit + 6.
int shiftcode(std::uint32_t word, int b) {
    if (b != kOrnEdQueryBit || editorialbit(word) < 0) return b;
    return editorialbit(word) + kOrnShQueryOffset;
}

// The shifted-ornament entry of the note for an ornament code; 0 for none.
int findshift(const ScoreModel& sm, const OrnamentNote& n, int code) {
    for (int k = 1; k <= sm.nornsh; ++k) {
        const std::uint32_t e = sm.ornshw(k);
        if (readfield(e, kOrnShIpField) == n.ip && readfield(e, kOrnShVoiceField) == n.ivx &&
            readfield(e, kOrnShLevelField) == n.level && readfield(e, kOrnShCodeField) == code)
            return k;
    }
    return 0;
}

// The level the beam writer left for the note's marks in the voice's
// clearance list.
int clearlevel(const BarContext& ctx, int ivx) {
    const BeamState& bm = ctx.bm;
    const int pos = bm.ibeamclear(ivx) + 1;
    if (pos > bm.nbeamclear(ivx)) internalstop("the beam clearance list has no level for an ornament");
    return bm.beamclear(ivx, pos);
}

}  // namespace

void dotrill(const BarContext& ctx, int ivx, int ip, int b, const std::string& lev, std::string& out) {
    const ScoreModel& sm = ctx.sm;
    for (int j = 1; j <= sm.ntrl; ++j) {
        if (sm.trillv(j) != ivx || sm.trillip(j) != ip) continue;
        const double len = sm.trilllen(j);
        if (len < 0.01) {
            out += "\\zcharnote" + lev + "{\\it tr}";
        } else {
            const int w = len < 0.95 ? 2 : len < 9.95 ? 3 : 4;
            out += std::string(b == kOrnTrillBit ? "\\Trille" : "\\trille") + lev + "{" + fmtf(len, w, 1) + "}";
        }
        return;
    }
    conmsg(ctx.io, "Problem in dotrill.  Call Dr. Rix");
    abortrun();
}

namespace {

// Bit b of word as TeX: its macro at its level, moved by the user's shift
// or kept clear of an upward slur, and shifted sideways when the user asks.
std::string ornamentpiece(const BarContext& ctx, std::uint32_t& word, const OrnamentNote& n, int b) {
    ScoreModel& sm = ctx.sm;
    char side = n.stemup ? 'l' : 'u';
    int p;
    if (bittest(word, kMarkClearBit) && b != kOrnPzBit && b != kOrnStBit) {
        p = clearlevel(ctx, n.ivx);
        if (side == 'u') p -= 2;
    } else {
        p = basiclevel(sm, n, b, side);
    }
    std::string macro = macroof(b, side, n.dur);
    const int edacc = b == kOrnEdQueryBit ? editorialbit(word) : -1;
    if (b == kOrnEdQueryBit) macro = edacc < 0 ? "\\qedit" : bracketedmacro(edacc);
    int o = lowered(b) ? -2 : 0;
    const int k = bittest(word, kOrnShiftedBit) ? findshift(sm, n, shiftcode(word, b)) : 0;
    if (k > 0) {
        int v = readfield(sm.ornshw(k), kOrnShVShiftField) - 32;
        if (b == kOrnUsfBit && v < -7) {
            macro = "\\lsf";
            v += 6;
        }
        o += v;
    } else if (slurclear(b) && ctx.ws.slurup > 0) {
        o += std::max(ctx.ws.slurup - p + 3, 0);
    }
    // The bracketed form stands for the accidental too.
    if (edacc >= 0) bitclear(word, edacc);
    const std::string lev = paddednote(ctx.bs.lastoct, p + o, n.mid);
    std::string piece;
    if (b == kOrnTrillBit || b == kOrnTrill2Bit)
        dotrill(ctx, n.ivx, n.ip, b, lev, piece);
    else
        piece = macro + lev;
    if (k > 0 && bittest(sm.ornshw(k), kOrnShHShiftBit)) {
        const double h = sm.ornshx(k);
        piece = "\\roffset{" + fmtf(h, fwidth1(h), 1) + "}{" + piece + "}";
        bitclear(sm.ornshw(k), kOrnShHShiftBit);
        sm.ornshx(k) = 0.0;
    }
    return piece;
}

}  // namespace

std::string writeorn(const BarContext& ctx, std::uint32_t& word, const OrnamentNote& n) {
    std::string out;
    while ((word & kOrnamentMask) != 0) {
        const int b = highestbit(word & kOrnamentMask);
        out += ornamentpiece(ctx, word, n, b);
        bitclear(word, b);
    }
    // The note's entry of the clearance list is used up.
    if (bittest(word, kMarkClearBit)) ++ctx.bm.ibeamclear(n.ivx);
    return out;
}

OrnamentNote ornamentnote(const BarContext& ctx, int ivx, int ip, int dur) {
    const ScoreModel& sm = ctx.sm;
    OrnamentNote n;
    n.ivx = ivx;
    n.ip = ip;
    n.level = sm.notelev(ivx, ip);
    const int iv = staffof(ctx.io, sm, ivx);
    n.mid = notemid(ctx, iv, ivx, ip);
    n.dur = dur;
    const int cb = ctx.bm.curbeam(ivx);
    if (ctx.bs.inbeam(ivx) && cb <= nbeamsof(ctx, ivx))
        n.stemup = ctx.bm.beamdir(ivx, cb) == 'u';
    else
        n.stemup = stemdirof(ctx, iv, ivx, ip) == 'u';
    if (stemmed(dur)) {
        const std::uint32_t st = sm.flgstem(ivx, ip);
        n.stem = kFullStem;
        if (bittest(st, kStemShortBit)) n.stem -= 0.5 * (readfield(st, kStemShortField) + 1);
    }
    n.chord = bittest(sm.flgchd(ivx, ip), kChordBit);
    return n;
}

void writeornaments(const BarContext& ctx, int ivx, int ip, int dur, bool centredrest) {
    std::uint32_t word = ctx.sm.flgorn(ivx, ip);
    if (centredrest) bitclear(word, kOrnFermataBit);
    if ((word & kOrnamentMask) == 0) return;
    const OrnamentNote n = ornamentnote(ctx, ivx, ip, dur);
    addtexstr(ctx.tex, writeorn(ctx, word, n));
}

void writechordornaments(const BarContext& ctx, int ivx, int ip, int k, int dur) {
    std::uint32_t word = ctx.sm.crdorn(k);
    if ((word & kOrnamentMask) == 0) return;
    OrnamentNote n = ornamentnote(ctx, ivx, ip, dur);
    n.level = readfield(ctx.sm.crdnote(k), kCrdLevelField);
    n.chord = true;
    addtexstr(ctx.tex, writeorn(ctx, word, n));
}

}  // namespace qtv
