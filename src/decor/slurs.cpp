/*
 * Turns the slur and tie entries lying on one note into TeX macros, for either font or postscript
 * slurs, and passes ties to the MIDI calls. writeslurs gathers the note's facts, picks the list
 * entries that belong to it and hands each to start or end in list order. A start takes a free TeX
 * number and records it with the direction in its own entry; the matching end reads both back,
 * frees the number and zeroes the two entries. Zeroed entries stay in place until the whole note
 * is done, so starts must come before their ends in the list.
 */
#include "slurs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../bar/barmidi.h"
#include "../bar/barnotes.h"
#include "../bar/beamwriters.h"
#include "../bar/texline.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"

namespace qtv {

namespace {

constexpr std::uint32_t kAllSlots = (std::uint32_t{1} << kSlurSlots) - 1;  // every slot in use

int idof(std::uint32_t ent) { return readfield(ent, kSlurIdField); }
int slotof(std::uint32_t ent) { return readfield(ent, kSlurSlotField); }
int levelof(std::uint32_t pos) { return readfield(pos, kSlurLevelField); }
// Vertical and horizontal shifts are stored with a bias so that they can be negative: a stored 32
// or 64 means no shift. Vertical shifts count in levels, horizontal ones in tenths of the unit
// that shifttext prints.
int vertof(std::uint32_t pos) { return readfield(pos, kSlurVertField) - 32; }
int horizof(std::uint32_t pos) { return readfield(pos, kSlurHorizField) - 64; }

bool samevoice(std::uint32_t a, std::uint32_t b) {
    return readfield(a, kSlurStaffField) == readfield(b, kSlurStaffField) &&
           readfield(a, kSlurVoiceField) == readfield(b, kSlurVoiceField);
}

// What the slur writer needs of the note whose marks it writes.
struct SlurNote {
    int iv = 0;
    int ivx = 0;
    int ip = 0;
    int voice = 0;   // voice number within the staff minus 1
    int level = 0;   // the note's own level
    int mid = 35;    // middle-line level of the staff at the note
    double dur = 0;
    bool twovoices = false;
    bool stemup = false;
    bool hasstem = false;
    bool chord = false;
    bool headsidemarks = false;  // a "pz" or "st" mark on the note
    bool topvoice = false;       // top voice of the top staff
    bool ps = false;             // postscript slurs
    bool midi = false;           // MIDI output is on
};

// A beam decides first, then a staff with one voice asks stemdirof. With two voices a forced stem
// wins; otherwise the voice numbered above nstaff has its stems up and the other one down.
bool stemupof(const BarContext& ctx, const SlurNote& n) {
    if (ctx.bs.inbeam(n.ivx)) return ctx.bm.beamdir(n.ivx, ctx.bm.curbeam(n.ivx)) == 'u';
    if (!n.twovoices) return stemdirof(ctx, n.iv, n.ivx, n.ip) == 'u';
    std::uint32_t fb = ctx.sm.flgbeam(n.ivx, n.ip);
    if (bittest(fb, kStemForcedBit)) return bittest(fb, kStemUpBit);
    return n.ivx > ctx.sm.nstaff;
}

SlurNote slurnote(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    SlurNote n;
    n.iv = staffof(ctx.io, sm, ivx);
    n.ivx = ivx;
    n.ip = ip;
    n.voice = ivx > sm.nstaff ? 1 : 0;
    n.level = sm.notelev(ivx, ip);
    n.mid = notemid(ctx, n.iv, ivx, ip);
    n.dur = sm.notedur(ivx, ip);
    n.twovoices = sm.nvmx(n.iv) == 2;
    // stemupof reads iv, ivx, ip and twovoices from n, so these have to be filled in before this
    // call.
    n.stemup = stemupof(ctx, n);
    n.hasstem = n.dur < 63;
    n.chord = bittest(sm.flgchd(ivx, ip), kChordBit);
    std::uint32_t fo = sm.flgorn(ivx, ip);
    n.headsidemarks = bittest(fo, kOrnPzBit) || bittest(fo, kOrnStBit);
    // On a top staff with two voices only the second one counts; with one voice, that voice does.
    n.topvoice = n.iv == sm.nstaff && n.voice == sm.nvmx(n.iv) - 1;
    n.ps = ctx.ws.psslurs;
    n.midi = ctx.bs.setup.midion;
    return n;
}

// The test against zero keeps out entries that end has already cleared during the same note.
bool onnote(const SlurNote& n, std::uint32_t ent) {
    return ent != 0 && readfield(ent, kSlurStaffField) == n.iv && readfield(ent, kSlurVoiceField) == n.voice &&
           readfield(ent, kSlurIpField) == n.ip;
}

bool istie(std::uint32_t ent, std::uint32_t pos) { return bittest(pos, kSlurTieOptBit) || idof(ent) == kSlurTieId; }

// A staccato or tenuto on the note-head side pushes the slur out by a level,
// by two where the mark itself sits on a line next to the head.
int ornamentlift(const SlurNote& n, char dir) {
    if (!n.headsidemarks) return 0;
    if (!((dir == 'd' && n.stemup) || (dir == 'u' && !n.stemup))) return 0;
    int lift = n.stemup ? -1 : 1;
    bool even = std::abs(n.level - n.mid) % 2 == 0;
    // Example with stem down and an upward slur: a note two levels above the middle line is lifted
    // by 2, one a single level above it by 1, and one four levels above it by 1. With stem up and
    // a downward slur the signs and the limit are mirrored.
    if (even && ((!n.stemup && n.level <= n.mid + 2) || (n.stemup && n.level >= n.mid - 2))) lift *= 2;
    return lift;
}

// A mark on a chord note set off to one side follows the note head.
int chordshift(const ScoreModel& sm, const SlurNote& n, std::uint32_t pos, int lev, char dir) {
    if (!n.chord) return 0;
    // The result is in tenths: a full 1.0 to the side, but only 0.2 when the mark is at the
    // chord's lowest level and curves down, or, for a right shift, at its highest level and curves
    // up.
    if (bittest(pos, kSlurChordLeftBit)) return (lev == sm.chdlowlev && dir == 'd') ? -2 : -10;
    if (bittest(pos, kSlurChordRightBit)) return (lev == sm.chdhighlev && dir == 'u') ? 2 : 10;
    return 0;
}

// Font slurs: a tie and a slur that both start, or both end, here at the
// same level would meet; the tie moves one level away.
bool tieslurpair(const ScoreModel& sm, const SlurNote& n, const std::vector<int>& mine) {
    // Entry numbers begin at 1, so 0 can stand for "not found" below. Only the first tie and the
    // first plain slur of the note are compared.
    if (n.ps || !bittest(sm.flgbeam(n.ivx, n.ip), kTieBit)) return false;
    int tie = 0, slur = 0;
    for (int i : mine) {
        int id = idof(sm.slurent(i));
        if (id == kSlurTieId && tie == 0) tie = i;
        if (id == kSlurPlainId && slur == 0) slur = i;
    }
    if (tie == 0 || slur == 0) return false;
    return bittest(sm.slurent(tie), kSlurStartBit) == bittest(sm.slurent(slur), kSlurStartBit) &&
           levelof(sm.slurpos(tie)) == levelof(sm.slurpos(slur));
}

// A forced direction wins over everything, then two voices curve away from each other. Otherwise a
// beamed note gets the side opposite its beam and a single note the side slurupdown gives. A chord
// overrides both: the mark goes up only if its own level is above the middle line.
char startdir(const ScoreModel& sm, const SlurNote& n, std::uint32_t ent, int marklev, bool inbeam, char beamletter) {
    if (bittest(ent, kSlurForcedBit)) return bittest(ent, kSlurUpBit) ? 'u' : 'd';
    if (n.twovoices) return n.ivx > sm.nstaff ? 'u' : 'd';
    char d = inbeam ? (beamletter != 'u' ? 'u' : 'd') : slurupdown(n.level, n.mid, sm.midlinedown);
    if (n.chord) d = n.mid < marklev ? 'u' : 'd';
    return d;
}

int takeslot(const BarContext& ctx) {
    const int k = freeslurslot(ctx);
    ctx.ws.slurbits |= std::uint32_t{1} << k;
    return k;
}

// Takes tenths: 8 gives "{.8}" and -8 gives "{-.8}". Zero gives no text, which has to agree with
// the callers, who choose \islur or \tslur for zero and the shorter \is or \ts when a shift
// follows.
std::string shifttext(int h) {
    if (h == 0) return {};
    double x = h / 10.0;
    return "{" + fmtf(x, fwidth1(x), 1) + "}";
}

// The four request bits are consecutive; if several are set, the lowest one wins.
std::string adjustrequest(std::uint32_t pos) {
    static const char* const names[] = {"\\sluradjust", "\\nosluradjust", "\\tieadjust", "\\notieadjust"};
    for (int b = 0; b < 4; ++b)
        if (bittest(pos, kSlurAdjustBit + b)) return names[b];
    return {};
}

// The slur writer's work on one note: the note, its entries and what the
// marks written so far did.
struct NoteSlurs {
    BarContext ctx;
    SlurNote n;
    bool pairshift = false;
    bool inbeam = false;
    char beamletter = 'u';
    bool tieended = false;  // a tie ended at this note

    // An upward mark on the note's top: other marks keep clear of it.
    bool slurup(std::uint32_t pos, char dir, int finallev) {
        // Of the marks on chord notes, only those at the chord's highest level count as lying on
        // top.
        if (dir != 'u' || (bittest(pos, kSlurChordBit) && levelof(pos) != ctx.sm.chdhighlev)) return false;
        ctx.ws.slurup = finallev;
        return true;
    }

    void miditiestartat(std::uint32_t ent, std::uint32_t pos) {
        if (!n.midi || !istie(ent, pos)) return;
        miditiestartcall(ctx, n.ivx, levelof(pos), tieended);
    }

    void miditieendat(std::uint32_t ent, std::uint32_t pos) {
        if (!n.midi || !istie(ent, pos)) return;
        miditieendcall(ctx, n.ivx, levelof(pos));
        // Later starts at this note pass this flag on to MIDI, so it depends on the end being
        // handled first.
        tieended = true;
    }

    void start(int i);
    void end(int i);
};

// Settles direction, height and shift of a starting mark, in that order, since the height and
// shift corrections depend on the direction.
void NoteSlurs::start(int i) {
    ScoreModel& sm = ctx.sm;
    Io& io = ctx.io;
    // A reference, because the direction and slot set below must reach the list, where end looks
    // them up.
    std::uint32_t& ent = sm.slurent(i);
    const std::uint32_t pos = sm.slurpos(i);
    int lev = levelof(pos);
    const bool onrest = lev == 0 || lev > 60;
    if (onrest && !n.ps) {
        conraw(io, "");
        logmsg(io, "Cannot start slur on a rest");
        abortrun();
    }
    const char dir = startdir(sm, n, ent, lev, inbeam, beamletter);
    if (dir == 'u') bitset(ent, kSlurUpBit);
    // Postscript slurs may start on a rest, which has no usable level; the mark is then placed two
    // levels from the middle line, on the side it curves to.
    if (onrest) lev = n.mid + (dir == 'u' ? 2 : -2);
    const int id = idof(ent);
    int v = vertof(pos) + ornamentlift(n, dir);
    int h = horizof(pos);
    if (pairshift && id == kSlurTieId) v += dir == 'u' ? 1 : -1;
    const int k = takeslot(ctx);
    setbits(io, ent, kSlurSlotField, k);
    const bool optt = bittest(pos, kSlurTieOptBit);
    const bool tie = istie(ent, pos);
    const bool stemupslurup = n.hasstem && n.stemup && dir == 'u';
    if (!n.ps) {
        // The conditions here add 0.8 at most once. An upward tie with the option bit on a stem-up
        // note already has it from this line, so the branch below leaves it out.
        if (stemupslurup) h += 8;
        if (optt && dir == 'd') {
            v += 1;
            h += 8;
        } else if (optt) {
            v -= 1;
            if (!(n.hasstem && n.stemup)) h += 8;
        }
    } else if (stemupslurup) {
        h += tie ? 2 : 8;
    }
    h += chordshift(sm, n, pos, lev, dir);

    // The postscript adjustment request opens the text; the tie and dotted
    // prefixes then go in front of all that stands so far.
    std::string text = (n.ps ? adjustrequest(pos) : std::string()) + (h == 0 ? "\\islur" : "\\is") + dir;
    if (n.ps && tie) text = std::string("\\tieforis") + dir + text;
    if (bittest(pos, kSlurDottedBit)) text = "\\dotted" + text;
    const int final = lev + v;
    // For example, slot 11 with an upward slur and a shift of 8 gives "\isu0", the note name, then
    // "{.8}"; without a shift it gives "\isluru0" and the note name.
    text += slurnumber(k) + notename(ctx.bs.lastoct, final, n.mid) + shifttext(h);
    if (n.ps) {
        setbits(io, sm.slurshape(i), kShapeStartLevField, final);
        setbits(io, sm.slurshape(i), kShapeMidField, n.mid);
    }
    // slurup has to stand first in the condition: it also stores the height, which must happen for
    // voices other than the top one too. The highest open top-voice mark is kept with its id so
    // that its end can be recognised.
    if (slurup(pos, dir, final) && n.topvoice && final > ctx.ws.topslurlev) {
        ctx.ws.topslurlev = final;
        ctx.ws.topslurid = id;
    }
    addtexstr(ctx.tex, text);
    miditiestartat(ent, pos);
}

// The shape written before the end macro: a mid-slur height or a curve
// (font slurs), or a preset form (postscript slurs).
std::string endshape(const ScoreModel& sm, bool ps, int i, int j, char dir) {
    const std::uint32_t mine = sm.slurshape(i);
    if (!ps) {
        if (!bittest(mine, kShapeSetBit)) return {};
        int m = readfield(mine, kShapeValueField) - 32;
        if (dir == 'd') m = -std::abs(m);
        // A single digit needs no braces: 5 gives "5", while -5 gives "{-5}" and 12 gives "{12}".
        std::string height = (m >= 0 && m <= 9) ? std::to_string(m) : "{" + fmti(m, m < -9 ? 3 : 2) + "}";
        if (!bittest(mine, kShapeCurveBit)) return "\\midslur" + height;
        return "\\curve" + height + std::to_string(readfield(mine, kShapeDigit1Field)) +
               std::to_string(readfield(mine, kShapeDigit2Field));
    }
    // The end mark's own shape takes precedence over the one given at the start. Only the size
    // counts here, and it is capped at 6.
    std::uint32_t w = bittest(mine, kShapeSetBit) ? mine : sm.slurshape(j);
    if (!bittest(w, kShapeSetBit)) return {};
    int m = readfield(w, kShapeValueField) - 32;
    return "\\psforts" + std::to_string(std::min(std::abs(m), 6));
}

// Searches backwards, so the nearest earlier start with the same voice and id is taken. Pairs
// already finished are zero and carry no start bit. Returns 0 when there is none.
int findstart(const ScoreModel& sm, int i) {
    const std::uint32_t e = sm.slurent(i);
    for (int j = i - 1; j >= 1; --j) {
        const std::uint32_t s = sm.slurent(j);
        if (bittest(s, kSlurStartBit) && samevoice(s, e) && idof(s) == idof(e)) return j;
    }
    return 0;
}

void NoteSlurs::end(int i) {
    ScoreModel& sm = ctx.sm;
    const std::uint32_t ent = sm.slurent(i);
    const std::uint32_t pos = sm.slurpos(i);
    const int j = findstart(sm, i);
    if (j == 0) {
        conmsg(ctx.io, "Bad place in doslur");
        throw RunStop{1, ""};
    }
    const std::uint32_t startent = sm.slurent(j);
    const int k = slotof(startent);
    const char dir = bittest(startent, kSlurUpBit) ? 'u' : 'd';
    int lev = levelof(pos);
    // An end on a rest has no usable level and borrows the one of its start.
    if (n.ps ? (lev < 3 || lev > 60) : (lev == 0 || lev > 60)) lev = levelof(sm.slurpos(j));
    const std::string shape = endshape(sm, n.ps, i, j, dir);

    const int id = idof(ent);
    const bool optt = bittest(pos, kSlurTieOptBit);
    const bool tie = istie(ent, pos);
    int v = vertof(pos);
    int h = horizof(pos);
    const bool stemdownslurdown = n.hasstem && !n.stemup && dir == 'd';
    if (!n.ps) {
        // Mirrors start: the shift goes left, and again by 0.8 at most once, as a downward tie on
        // a stem-down note already has it from here.
        if (stemdownslurdown) h -= 8;
        if (optt && dir == 'u') {
            h -= 8;
            v -= 1;
        } else if (optt) {
            v += 1;
            if (n.stemup || n.dur > 63) h -= 8;
        }
    } else if (stemdownslurdown) {
        h -= tie ? 3 : 8;
    }
    h += chordshift(sm, n, pos, lev, dir);

    std::string text = std::string(n.ps && tie ? "\\tieforts" : "") + (h == 0 ? "\\tslur" : "\\ts") + slurnumber(k);
    v += ornamentlift(n, dir);
    if (pairshift && id == kSlurTieId) v += dir == 'u' ? 1 : -1;
    const int final = lev + v;
    text += notename(ctx.bs.lastoct, final, n.mid) + shifttext(h);
    // Called for the height it stores; the result is not needed.
    slurup(pos, dir, final);
    if (ctx.ws.topslurlev > 0 && n.topvoice && ctx.ws.topslurid == id) ctx.ws.topslurlev = 0;
    if (!shape.empty()) addtexstr(ctx.tex, shape);
    addtexstr(ctx.tex, text);
    miditieendat(ent, pos);

    // Freed at once, so a mark starting later on this same note can take the number again.
    ctx.ws.slurbits &= ~(std::uint32_t{1} << k);
    for (int e : {i, j}) {
        sm.slurent(e) = 0;
        sm.slurpos(e) = 0;
        sm.slurshape(e) = 0;
        if (n.ps) sm.slurtie(e) = 0;
    }
}

}  // namespace

int freeslurslot(const BarContext& ctx) {
    const std::uint32_t bits = ctx.ws.slurbits;
    if (bits == kAllSlots) {
        conraw(ctx.io, "");
        logmsg(ctx.io, "You defined the thirteenth slur, one too many!");
        abortrun();
    }
    // At least one bit is set here, as the full case has stopped the run. With no slurs open the
    // loop climbs to slot 11, number 0; with that one taken it finds slot 10, number 1.
    const std::uint32_t free = kAllSlots - bits;
    int k = 0;
    while ((free >> (k + 1)) != 0) ++k;
    return k;
}

// A note on the middle line gets 'u', except where that line is level 23 and midlinedown is set.
char slurupdown(int level, int mid, bool midlinedown) {
    if (level < mid || (level == mid && mid == 23 && midlinedown)) return 'd';
    return 'u';
}

int fwidth1(double x) {
    if (std::fabs(x) < 0.001) return 2;
    double y = static_cast<double>(nint(std::fabs(x) * 10.0)) / 10.0;
    // Counts digits through the logarithm: 0.8 gives 2, 1.6 gives 3 and 12.8 gives 4, the point
    // included. A minus sign takes one more.
    int w = static_cast<int>(std::log10(1000.0 * y + 0.001));
    return x < 0 ? w + 1 : w;
}

std::string slurnumber(int k) {
    int n = 11 - k;
    return n <= 9 ? std::to_string(n) : "{" + std::to_string(n) + "}";
}

void writeslurs(const BarContext& ctx, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    NoteSlurs w{ctx, slurnote(ctx, ivx, ip)};
    w.inbeam = ctx.bs.inbeam(ivx);
    if (w.inbeam) w.beamletter = ctx.bm.beamdir(ivx, ctx.bm.curbeam(ivx));
    if (w.n.midi) miditienotecall(ctx, ivx);
    std::vector<int> mine;
    for (int i = 1; i <= sm.nslurent; ++i)
        if (onnote(w.n, sm.slurent(i))) mine.push_back(i);
    // Must be settled before the loop, because end zeroes the entries it compares.
    w.pairshift = tieslurpair(sm, w.n, mine);
    for (int i : mine) {
        // An earlier end mark of this note may have finished this entry's pair.
        if (!onnote(w.n, sm.slurent(i))) continue;
        if (bittest(sm.slurent(i), kSlurStartBit))
            w.start(i);
        else
            w.end(i);
    }
    // Compacting waits until here because the loop and the pairing in end work with entry numbers,
    // which removal would shift.
    keepslurentries(sm, [&sm](int i) { return sm.slurent(i) != 0; });
}

}  // namespace qtv
