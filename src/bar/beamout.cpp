#include "beamout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "barnotes.h"
#include "notes.h"
#include "texline.h"

namespace qtv {

namespace {

int dirnum(char dir) { return dir == 'u' ? 1 : -1; }
char otherdir(char dir) { return dir == 'u' ? 'l' : 'u'; }

int clampslope(int s) { return std::clamp(s, -9, 9); }

// "AT": unbeamed xtuplets take the number form of the tuplet macros.
bool xnumtform(const BarContext& ctx) { return ctx.ws.tuplets; }

inline int curfirst(const BeamState& bm, int ivx) { return bm.beamfirst(ivx, bm.curbeam(ivx)); }
inline int curlast(const BeamState& bm, int ivx) { return bm.beamlast(ivx, bm.curbeam(ivx)); }
inline char curdir(const BeamState& bm, int ivx) { return bm.beamdir(ivx, bm.curbeam(ivx)); }

// Levels per xpos unit are turned into slope codes by the system's scale.
double slopescale(const BarContext& ctx) { return ctx.bm.slopescale; }

// Rise in levels of a slope code over x xpos units. A system without a
// scale (no line width known) draws every beam flat.
double rise(const BarContext& ctx, int slope, double x) {
    double scale = slopescale(ctx);
    return scale > 0.0 ? slope * x / scale : 0.0;
}

// Height of the beam line at x (in xpos units from the beam's first note).
double lineat(const BarContext& ctx, int ivx, double x) {
    return ctx.bm.beamheight(ivx) + rise(ctx, ctx.bm.beamslope(ivx), x);
}

// Number of beams of the neighbouring note, stepping over one rest but not
// out of the beam.
inline int prevmult(const BarContext& ctx, int ivx, int ip, bool& restart) {
    const ScoreModel& sm = ctx.sm;
    int j = ip - 1;
    if (isrest(sm, ivx, j) && j > curfirst(ctx.bm, ivx)) --j;
    restart = bittest(sm.flgbeam(ivx, j), kFbRestartBit);
    return beammult(sm, ivx, j);
}

inline int nextmult(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    int j = ip + 1;
    if (isrest(sm, ivx, j) && j < curlast(ctx.bm, ivx)) ++j;
    return beammult(sm, ivx, j);
}

// Dot letters of a dotted beamed note.
std::string_view dotpart(const ScoreModel& sm, int ivx, int ip) {
    if (bittest(sm.flgorn(ivx, ip), kOrnRParenBit)) return "m";
    if (bittest(sm.flgbeam(ivx, ip), kDoubleDotBit)) return "pp";
    return "p";
}

bool dotted(int dur) { return dur > 0 && hasdots(dur); }

// The pitch code at notestr[at..at+n) a second time, as the "m" dot form
// needs it: a bare letter in braces, a braced code whole after the beam's
// first note, else its letter alone.
void secondpitch(std::string& notestr, std::size_t at, int n, bool bracedletter) {
    if (n == 1) {
        char letter = notestr[at];
        notestr += '{';
        notestr += letter;
        notestr += '}';
    } else if (bracedletter) {
        std::string code = notestr.substr(at, static_cast<std::size_t>(n));
        notestr += code;
    } else {
        notestr += notestr[at + static_cast<std::size_t>(n) - 2];
    }
}

// "\qb", dots, reference number and pitch code of a note hanging on a beam.
void appendqb(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int ref, std::string_view dots,
              bool firstnote, int& lastoct, std::string& notestr) {
    int level = shownlevel(ctx.sm, ivx, ip);
    int mid = midat(ctx, clk, ivx, ip);
    // "\qb", at most two dot letters and the reference (0..11) go in as one
    // piece.
    if (dots.size() > 2) internalstop("a beamed note has at most two dot letters");
    char head[8] = {'\\', 'q', 'b'};
    std::size_t len = 3;
    for (char c : dots) head[len++] = c;
    int r = ref % 12;
    if (r >= 0 && r <= 9) {
        head[len++] = static_cast<char>('0' + r);
        notestr.append(head, len);
    } else {
        notestr.append(head, len);
        appendbracednum(notestr, r);
    }
    std::size_t at = notestr.size();
    int n = appendnotename(notestr, lastoct, level, mid);
    if (dots.size() == 1 && dots[0] == 'm') secondpitch(notestr, at, n, firstnote);
}

// Reference number and direction letter of a note: a beam continued from an
// earlier bar by "[j" keeps the reference it was opened with and is closed
// with the other letter.
void continuation(const BeamState& bm, int ivx, int& ref, char& letter) {
    if (bm.jbeamopen && bm.jbeamvoice == ivx) {
        ref = bm.jbeamref;
        letter = otherdir(curdir(bm, ivx));
    } else {
        ref = ivx;
        letter = curdir(bm, ivx);
    }
}

// The non-rest notes of the beam and the places where it resumes.
void listnotes(const BarContext& ctx, const BarClock& clk, int ivx) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    BeamNoteList& l = bm.list(ivx);
    l.restart();
    bm.nresume(ivx) = 0;
    bm.nresumeused(ivx) = 0;
    int first = curfirst(bm, ivx);
    int last = curlast(bm, ivx);
    double x0 = clk.xpos(ivx, first);
    for (int ip = first; ip <= last; ++ip) {
        if (isrest(sm, ivx, ip)) continue;
        int k = ++l.n;
        double x = clk.xpos(ivx, ip) - x0;
        int y = sm.notelev(ivx, ip);
        l.ip(k) = ip;
        l.x(k) = x;
        l.y(k) = y;
        l.sumx += x;
        l.sumy += y;
        if (beamresumes(bm, sm, ivx, ip)) bm.resumex(ivx, ++bm.nresume(ivx)) = x;
    }
}

// The xtuplets that open and close within the beam. The number stands over
// the middle note, or halfway between the two middle notes of an even count.
void listxtuplets(const BarContext& ctx, const BarClock& clk, int ivx) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    BeamXtuplets& xt = bm.xtup(ivx);
    xt.clear();
    int open = 0;
    int last = curlast(bm, ivx);
    for (int ip = curfirst(bm, ivx); ip <= last; ++ip) {
        int d = sm.notedur(ivx, ip);
        if (open == 0 && d == 0) {
            open = ip;
        } else if (open != 0 && d > 0) {
            int k = ++xt.n;
            int n = ip - open + 1;
            int doubled = 0;
            for (int j = open; j <= ip; ++j)
                if (bittest(sm.flgacc(ivx, j), kXtupDBit)) ++doubled;
            int middle = (open + ip) / 2;
            double xo = clk.xpos(ivx, middle) - clk.xpos(ivx, open);
            if (n % 2 == 0) xo += 0.5 * (clk.xpos(ivx, middle + 1) - clk.xpos(ivx, middle));
            xt.notes(k) = n;
            xt.number(k) = n + doubled;
            xt.offset(k) = xo;
            xt.first(k) = open;
            open = 0;
        }
    }
}

// How often a pair's slope counts towards the median: level runs count
// three times, so that a beam over repeated notes stays flat.
int slopeweight(double v) { return std::fabs(v) < 0.0001 ? 3 : 1; }

// The median of the slopes between every pair of listed notes, each slope
// counted with its weight. The slopes are gathered once each in s, emptied
// first, and sorted; the weighted list is that order with every slope
// repeated, so its middle entries are found by walking the weights.
double medianslope(const BeamNoteList& l, std::vector<double>& s) {
    s.clear();
    std::size_t c = 0;  // length of the weighted list
    for (int i = 1; i < l.n; ++i) {
        double xi = l.x(i);
        double yi = l.y(i);
        for (int j = i + 1; j <= l.n; ++j) {
            double dx = l.x(j) - xi;
            double v = std::fabs(dx) < 1e-9 ? 0.0 : (l.y(j) - yi) / dx;
            s.push_back(v);
            c += static_cast<std::size_t>(slopeweight(v));
        }
    }
    std::sort(s.begin(), s.end());
    // The entries c/2 - 1 (when c is even) and c/2 of the weighted list.
    std::size_t hi = c / 2;
    double upper = 0.0;
    double lower = 0.0;
    std::size_t seen = 0;
    for (double v : s) {
        std::size_t w = static_cast<std::size_t>(slopeweight(v));
        if (hi >= 1 && seen + 1 <= hi && hi - 1 < seen + w) lower = v;
        if (hi < seen + w) {
            upper = v;
            break;
        }
        seen += w;
    }
    if (c % 2 != 0) return upper;
    if (std::fabs(lower) < std::fabs(upper) - 0.001) return lower;
    if (std::fabs(lower + upper) < 0.001) {
        // Summed in the order of the weighted list.
        double sum = 0.0;
        for (double v : s)
            for (int k = slopeweight(v); k > 0; --k) sum += v;
        return static_cast<long>(sum) >= 0 ? std::fabs(upper) : -std::fabs(upper);
    }
    return upper;
}

int meanheight(const BarContext& ctx, int ivx, int slope) {
    const BeamNoteList& l = ctx.bm.list(ivx);
    return static_cast<int>(nint((l.sumy - rise(ctx, slope, l.sumx)) / l.n));
}

// Stems of at least the shortest length, and a least-squares refit when the
// stems come out too long on average.
void fitstems(const BarContext& ctx, int ivx, int dir, bool hopt) {
    BeamState& bm = ctx.bm;
    const BeamNoteList& l = bm.list(ivx);
    const ScoreModel& sm = ctx.sm;
    int m1 = beammult(sm, ivx, l.ip(1));
    double q0 = 100.0;
    double sums = 0.0;
    double sums2 = 0.0;
    double sfirst = 0.0;  // the stems at the beam's ends
    double slast = 0.0;
    for (int i = 1; i <= l.n; ++i) {
        int mi = beammult(sm, ivx, l.ip(i));
        double li = lineat(ctx, ivx, l.x(i)) + dir * (kBeamStem + 1.1 * (m1 - mi));
        double stem = li - l.y(i);
        if (i == 1) sfirst = stem;
        slast = stem;
        q0 = std::min(q0, stem * dir);
        sums += stem;
        sums2 += stem * stem;
    }
    double delta = 0.0;
    if (q0 < kBeamMinStem) {
        int h = static_cast<int>(nint(bm.beamheight(ivx) + (kBeamMinStem - q0) * dir));
        delta = h - bm.beamheight(ivx);
        bm.beamheight(ivx) = h;
    }
    if (hopt || bm.xtupflag(ivx)) return;
    sfirst += delta;
    slast += delta;
    if (std::fabs(sfirst) >= kBeamFitStem && std::fabs(slast) >= kBeamFitStem) return;
    double q = sums2 + 2.0 * delta * sums + delta * delta;
    if (std::sqrt(q / l.n) > kBeamFitStem) beamrefit(ctx, ivx, dir);
}

// A beam may not lie too far on the wrong side of the middle line at either
// end.
void middlelimit(const BarContext& ctx, const BarClock& clk, int ivx, int dir, bool hopt) {
    BeamState& bm = ctx.bm;
    const BeamNoteList& l = bm.list(ivx);
    int m1 = beammult(ctx.sm, ivx, l.ip(1));
    double f = 1.1 * (m1 - 1);
    int midfirst = midat(ctx, clk, ivx, l.ip(1));
    int midlast = midat(ctx, clk, ivx, l.ip(l.n));
    double xn = l.x(l.n);
    bool atfirst = (bm.beamheight(ivx) - midfirst) * dir + f + 7.0 < 0;
    bool atlast = (lineat(ctx, ivx, xn) - midlast) * dir + f + 7.0 < 0;
    if (!atfirst && !atlast) return;
    double yend = lineat(ctx, ivx, xn);
    if (atfirst) bm.beamheight(ivx) = static_cast<int>(nint(midfirst - (f + 7.0) * dir));
    if (atlast) yend = static_cast<double>(nint(midlast - (f + 7.0) * dir));
    if (!hopt && l.n > 1 && std::fabs(xn) > 1e-9)
        bm.beamslope(ivx) =
            static_cast<int>(nint((yend - bm.beamheight(ivx)) * slopescale(ctx) / xn));
}

// Clearance levels for the ornaments and dynamics on the notes of the beam,
// read later by the chord, ornament and dynamics writers.
void addclear(BeamState& bm, int ivx, int level) {
    int& n = bm.nbeamclear(ivx);
    if (n >= kMaxBeamClear) internalstop("beam clearance list of a voice is full");
    bm.beamclear(ivx, ++n) = level;
    bm.hasbeamclear(ivx) = true;
}

// The chord note or main note farthest out in the beam's direction: its
// ornament word, or nullptr for the main note.
std::uint32_t* outerchordnote(ScoreModel& sm, int ivx, int ip, char dir) {
    std::uint32_t* word = nullptr;
    int best = sm.notelev(ivx, ip);
    for (int k = 1; k <= sm.nchd; ++k) {
        std::uint32_t c = sm.crdnote(k);
        if (readfield(c, kCrdIpField) != ip || readfield(c, kCrdVoiceField) != ivx)
            continue;
        int lev = readfield(c, kCrdLevelField);
        if ((dir == 'u' && lev > best) || (dir != 'u' && lev < best)) {
            best = lev;
            word = &sm.crdorn(k);
        }
    }
    return word;
}

void markclearance(const BarContext& ctx, const BarClock& clk, int ivx, char dir) {
    BeamState& bm = ctx.bm;
    ScoreModel& sm = ctx.sm;
    const BeamNoteList& l = bm.list(ivx);
    int top = 0;  // the top line, found at the first ornamented note
    bool found = false;
    for (int k = 1; k <= l.n; ++k) {
        int ip = l.ip(k);
        std::uint32_t& orn = sm.flgorn(ivx, ip);
        if (!bittest(orn, kOrnamentedBit)) continue;
        if (!found) top = midat(ctx, clk, ivx, curfirst(bm, ivx)) + 5;
        found = true;
        double lk = lineat(ctx, ivx, l.x(k));
        int above = std::max(top, static_cast<int>(nint(lk + kBeamStem - 1.0)));
        int below = std::min(top - 10, static_cast<int>(nint(lk - kBeamStem + 1.0)));
        if (bittest(sm.flgrest(ivx, ip), kDynBit) && dir == 'l') {
            addclear(bm, ivx, below);
        } else if (!bittest(sm.flgchd(ivx, ip), kChordBit)) {
            if (dir == 'u' && (orn & kOrnSingleClearMask) != 0) {
                addclear(bm, ivx, above);
                bitset(orn, kMarkClearBit);
            }
        } else {
            std::uint32_t* outer = outerchordnote(sm, ivx, ip, dir);
            std::uint32_t& word = outer ? *outer : orn;
            if ((word & kOrnChordClearMask) != 0) {
                addclear(bm, ivx, dir == 'u' ? above : below);
                bitset(word, kMarkClearBit);
            }
        }
    }
}

// How far below staff 1 the beam reaches at the notes that carry figures.
void figuredepth(const BarContext& ctx, const BarClock& clk, int ivx, int m1) {
    if (ivx != 1 || !ctx.ws.lay.figures) return;
    BeamState& bm = ctx.bm;
    const BeamNoteList& l = bm.list(ivx);
    double lowest = 100.0;
    for (int k = 1; k <= l.n; ++k) {
        if (!ctx.sm.figflag(l.ip(k))) continue;
        double low = curdir(bm, ivx) == 'u'
                         ? ctx.sm.notelev(1, l.ip(k))
                         : lineat(ctx, ivx, l.x(k)) - kBeamStem - 1.2 * (m1 - 1);
        lowest = std::min(lowest, low);
    }
    if (lowest > 99.0) return;
    int mid = midat(ctx, clk, 1, curfirst(bm, ivx));
    ctx.ws.figdrop = std::max(ctx.ws.figdrop, static_cast<int>(nint(mid - 4 - lowest + 5.01)));
}

// Forced-beam numbers of the beam's first note: height and slope changes
// and extra beam levels opened and closed at once. Returns the extra levels.
int forcednumbers(const BarContext& ctx, int ivx, int ip) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    std::uint32_t fc = sm.flgchd(ivx, ip);
    int a1 = readfield(fc, kFbHeightField);
    int a2 = readfield(fc, kFbSlopeField);
    if (bm.nresumeused(ivx) == 0) {
        if (a1 != 0) {
            bm.beamheight(ivx) += a1 - kFbNumberZero;
            for (int j = 1; j <= bm.nresume(ivx); ++j) bm.resumeheight(ivx, j) += a1 - kFbNumberZero;
        }
        if (a2 != 0) {
            bm.beamslope(ivx) = clampslope(bm.beamslope(ivx) + a2 - kFbNumberZero);
            for (int j = 1; j <= bm.nresume(ivx); ++j)
                bm.resumeheight(ivx, j) =
                    static_cast<int>(lineat(ctx, ivx, bm.resumex(ivx, j)));
        }
    }
    return readfield(sm.flgbeam(ivx, ip), kFbThirdField);
}

// Duration an xtuplet note of m beams is drawn with when it stands alone.
int xtupshare(int m) {
    if (m > 4) return 1;
    return 1 << (4 - m);
}

bool xtupdotted(const ScoreModel& sm, int ivx, int ip) {
    return bittest(sm.flgacc(ivx, ip), kXtupDotBit);
}

// Where a note stands in an xtuplet written without beam.
enum class XtupRole { first, middle, last };

[[noreturn]] void xtupmultstop(const BarContext& ctx, XtupRole role) {
    conraw(ctx.io, "");
    conmsg(ctx.io, role == XtupRole::first ? "(Error in beamn1, send source to Dr. Rix)"
                   : role == XtupRole::last ? "(Error in beamend, send source to Dr. Rix)"
                                            : "(Error in beammid, send source to Dr. Rix)");
    throw RunStop{1, ""};
}

// Note head of an unbeamed xtuplet note of m beams; after a dotted note
// the head is one step shorter.
std::string xtuphead(int m, char dir, bool afterdot) {
    std::string d(1, dir);
    if (afterdot && m == 0) return "c" + d;
    if (afterdot && m == -1) return "q" + d;
    if (afterdot && m == -2) return "h" + d;
    switch (m) {
        case -3: return "breve";
        case -2: return "wh";
        case -1: return "h" + d;
        case 0: return "q" + d;
        case 1: return "c" + d;
        case 2: return "cc" + d;
        default: return "ccc" + d;
    }
}

// A note of an xtuplet whose notes are not joined by a beam, each written
// on its own; appended to notestr.
void unbeamednote(const BarContext& ctx, const BarClock& clk, int ivx, int ip, XtupRole role, int& lastoct,
                  std::string& notestr) {
    const ScoreModel& sm = ctx.sm;
    int m = beammult(sm, ivx, ip);
    bool afterdot = role != XtupRole::first && ip > 1 && xtupdotted(sm, ivx, ip - 1);
    if (isrest(sm, ivx, ip)) {
        notestr += singlenote(ctx, clk, ivx, ip, xtupshare(m), lastoct);
        return;
    }
    if (m < -3 || m > 3) xtupmultstop(ctx, role);
    bool formf = bittest(sm.flgacc(ivx, ip), kXtupFBit);
    bool dot = xtupdotted(sm, ivx, ip);
    if (bittest(sm.flgbeam(ivx, ip), kStemForcedBit)) {
        int dur = xtupshare(m);
        if (formf || dot) dur = dur * 3 / 2;
        if (afterdot) dur /= 2;
        notestr += singlenote(ctx, clk, ivx, ip, dur, lastoct);
        return;
    }
    notestr += "\\" + xtuphead(m, curdir(ctx.bm, ivx), afterdot);
    if ((role == XtupRole::first && (formf || dot)) || (role == XtupRole::middle && dot)) notestr += "p";
    notestr += paddednote(lastoct, shownlevel(sm, ivx, ip), midat(ctx, clk, ivx, ip));
}

// An xtuplet is drawn with a beam unless one of the beam's notes has no beam
// of its own (quarters and longer) or the first note has option "a".
bool xtupbeamed(const ScoreModel& sm, const BeamState& bm, int ivx) {
    int first = curfirst(bm, ivx);
    if (bittest(sm.flgbeam(ivx, first), kOptABit)) return false;
    for (int ip = first; ip <= curlast(bm, ivx); ++ip)
        if (beammult(sm, ivx, ip) <= 0) return false;
    return true;
}

// Rest that opens an unbeamed xtuplet, by its number of beams.
std::string xtupstartrest(int m) {
    switch (m) {
        case 0: return "\\qp";
        case 1: return "\\ds";
        case 2: return "\\qs";
        case 3: return "\\hs";
        default: return "\\hpause";
    }
}

// A beam that opens with a rest: the rest is written on its own (an
// xtuplet's rest with its share) and the beam starts at the next note.
// When that is a rest too, an xtuplet's start moves on to it, without a
// second number.
void restbeforebeam(const BarContext& ctx, const BarClock& clk, int ivx, int ip, bool xtup, int& lastoct,
                    std::string& notestr) {
    BeamState& bm = ctx.bm;
    ScoreModel& sm = ctx.sm;
    int dur = xtup ? xtupshare(beammult(sm, ivx, ip)) : sm.notedur(ivx, ip);
    notestr += singlenote(ctx, clk, ivx, ip, dur, lastoct);
    int next = ip + 1;
    bm.beamfirst(ivx, bm.curbeam(ivx)) = next;
    if (!isrest(sm, ivx, next)) {
        bm.xtupstate(ivx) = 2;
    } else if (xtup) {
        bitset(sm.flgrest(ivx, next), kXtupStartBit);
        bitset(sm.flgbeam(ivx, next), kXtupNoNumberBit);
    }
}

// The start of an xtuplet at the beam's first note: its number, whether it
// is drawn with a beam, and a rest that opens it. Returns true when the
// beam start has nothing more to write.
bool xtupletstart(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr) {
    BeamState& bm = ctx.bm;
    BeamXtuplets& xt = bm.xtup(ivx);
    bm.xtupflag(ivx) = true;
    // A start moved on from a rest is still the same xtuplet.
    if (bm.xtupstate(ivx) != 1 || xt.started == 0) ++xt.started;
    bm.beamdrawn(ivx) = xtupbeamed(ctx.sm, bm, ivx);
    xtupletmark(ctx, clk, ivx, ip, xt.started, true, lastoct, notestr);
    if (!bm.beamdrawn(ivx)) {
        if (bm.xtupstate(ivx) == 1) {
            notestr += xtupstartrest(beammult(ctx.sm, ivx, ip));
            bm.xtupstate(ivx) = 0;
        }
        return true;
    }
    if (bm.xtupstate(ivx) != 1) return false;
    restbeforebeam(ctx, clk, ivx, ip, true, lastoct, notestr);
    return true;
}

}  // namespace

void beammacro(BeamState& bm, std::string& notestr, int m, char kind, char dir, int ref) {
    if (m >= 5) bm.manybeams = true;
    // The backslash, the kind, the "b"s and the direction in one piece.
    std::size_t at = notestr.size();
    std::size_t nb = static_cast<std::size_t>(std::max(m, 0));
    notestr.append(nb + 3, 'b');
    notestr[at] = '\\';
    notestr[at + 1] = kind;
    notestr[at + 2 + nb] = dir;
    appendnumarg(notestr, ref % 12);
}

void beamrefit(const BarContext& ctx, int ivx, int dir) {
    BeamState& bm = ctx.bm;
    const BeamNoteList& l = bm.list(ivx);
    double sxy = 0.0;
    double sxx = 0.0;
    for (int i = 1; i <= l.n; ++i) {
        sxy += l.x(i) * l.y(i);
        sxx += l.x(i) * l.x(i);
    }
    double den = l.n * sxx - l.sumx * l.sumx;
    double slope = std::fabs(den) < 1e-9 ? 0.0 : (l.n * sxy - l.sumx * l.sumy) / den;
    bm.beamfitslope(ivx) = slope;
    bm.beamslope(ivx) = clampslope(static_cast<int>(nint(0.5 * slopescale(ctx) * slope)));
    bm.beamheight(ivx) = meanheight(ctx, ivx, bm.beamslope(ivx));
    double q = 100.0;
    for (int i = 1; i <= l.n; ++i)
        q = std::min(q, (lineat(ctx, ivx, l.x(i)) + kBeamStem * dir - l.y(i)) * dir);
    if (q < kBeamMinStem)
        bm.beamheight(ivx) = static_cast<int>(nint(bm.beamheight(ivx) + (kBeamMinStem - q) * dir));
}

void beamgeom(const BarContext& ctx, const BarClock& clk, int ivx) {
    BeamState& bm = ctx.bm;
    listnotes(ctx, clk, ivx);
    listxtuplets(ctx, clk, ivx);
    const BeamNoteList& l = bm.list(ivx);
    // A beam that opens on a rest is drawn from its first note.
    if (isrest(ctx.sm, ivx, curfirst(bm, ivx)) && l.n > 0) bm.xtupstate(ivx) = 1;
    bm.beamslope(ivx) = 0;
    bm.beamfitslope(ivx) = 0.0;
    // A beam over rests alone lies flat on the middle line.
    bm.beamheight(ivx) = midat(ctx, clk, ivx, curfirst(bm, ivx));
    if (l.n == 0) return;
    int dir = dirnum(curdir(bm, ivx));
    bool hopt = bittest(ctx.sm.flgbeam(ivx, l.ip(1)), kFbHBit);
    if (!hopt && l.n > 1) {
        double median = medianslope(l, bm.slopes);
        bm.beamfitslope(ivx) = median;
        bm.beamslope(ivx) = clampslope(static_cast<int>(nint(0.5 * slopescale(ctx) * median)));
    }
    bm.beamheight(ivx) = meanheight(ctx, ivx, bm.beamslope(ivx));
    fitstems(ctx, ivx, dir, hopt);
    middlelimit(ctx, clk, ivx, dir, hopt);
    for (int j = 1; j <= bm.nresume(ivx); ++j)
        bm.resumeheight(ivx, j) = static_cast<int>(nint(lineat(ctx, ivx, bm.resumex(ivx, j))));
}

bool beamgoesonat(const BeamState& bm, int ivx, int ip) {
    if (bm.curbeam(ivx) > bm.nbeams(ivx)) return false;
    return ip >= curfirst(bm, ivx) && ip < curlast(bm, ivx);
}

bool beamresumesat(const BeamState& bm, int ivx, int ip) {
    if (bm.curbeam(ivx) > bm.nbeams(ivx)) return false;
    return ip > curfirst(bm, ivx) && ip <= curlast(bm, ivx);
}

void beamstart(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    bool resume = beamresumes(bm, sm, ivx, ip);
    if (bm.xtupstate(ivx) == 0 && !resume) beamgeom(ctx, clk, ivx);
    if (resume) {
        int j = ++bm.nresumeused(ivx);
        if (j <= bm.nresume(ivx)) bm.beamheight(ivx) = bm.resumeheight(ivx, j);
    }
    notestr.clear();
    bm.beamdrawn(ivx) = true;
    if (bittest(sm.flgrest(ivx, ip), kXtupStartBit) && bm.xtupstate(ivx) != 2 &&
        xtupletstart(ctx, clk, ivx, ip, lastoct, notestr))
        return;
    int first = curfirst(bm, ivx);
    int last = curlast(bm, ivx);
    // An xtuplet whose rests have left a single note: that note is written
    // on its own by the last-note writer.
    if (bm.xtupflag(ivx) && ip == last) {
        bm.xtupstate(ivx) = 4;
        return;
    }
    if (bm.xtupstate(ivx) == 1) {
        restbeforebeam(ctx, clk, ivx, ip, false, lastoct, notestr);
        return;
    }
    char dir = curdir(bm, ivx);
    int t = forcednumbers(ctx, ivx, ip);
    std::string wrapper;
    bm.flipend(ivx) = false;
    if (bittest(sm.flgchd(ivx, ip), kInForcedBeamBit)) {
        int lev = sm.notelev(ivx, first);
        if (dir == 'u' && bm.beamheight(ivx) + 6 < lev) wrapper = "\\loff{";
        if (dir == 'l' && lev < bm.beamheight(ivx) - 6) wrapper = "\\roff{";
        double xn = bm.list(ivx).n > 0 ? bm.list(ivx).x(bm.list(ivx).n) : 0.0;
        double end = lineat(ctx, ivx, xn) + (dir == 'u' ? 6 : -6);
        int levlast = sm.notelev(ivx, last);
        bm.flipend(ivx) = dir == 'u' ? end < levlast : levlast < end;
    }
    notestr += wrapper;
    int m1 = beammult(sm, ivx, first);
    // Marks and figures are measured against the line as placed, once per beam.
    if (bm.nresumeused(ivx) == 0) {
        figuredepth(ctx, clk, ivx, m1);
        markclearance(ctx, clk, ivx, dir);
    }
    beammacro(bm, notestr, m1 + t, 'i', dir, ivx);
    // The beam was placed from the rest that opens the xtuplet; it starts
    // at the first real note.
    if (bm.xtupstate(ivx) == 2) {
        if (bm.list(ivx).n > 0)
            bm.beamheight(ivx) = static_cast<int>(nint(lineat(ctx, ivx, bm.list(ivx).x(1))));
        bm.xtupstate(ivx) = 0;
    }
    int mid = midat(ctx, clk, ivx, first);
    appendnotename(notestr, lastoct, bm.beamheight(ivx), mid);
    appendnumarg(notestr, bm.beamslope(ivx));
    for (int k = m1 + t; k >= m1 + 1; --k) beammacro(bm, notestr, k, 't', dir, ivx);
    if (!wrapper.empty()) notestr += "}";
}

void beamn1(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    notestr.clear();
    if (bm.beamdrawn(ivx) && isrest(sm, ivx, ip)) return;
    if (!bm.beamdrawn(ivx) && bm.xtupflag(ivx)) {
        // The rest that opens the group was written by the beam start.
        if (!isrest(sm, ivx, ip)) unbeamednote(ctx, clk, ivx, ip, XtupRole::first, lastoct, notestr);
        return;
    }
    int m = beammult(sm, ivx, ip);
    char dir = curdir(bm, ivx);
    int mnext = bittest(sm.flgbeam(ivx, ip), kFbRestartBit) ? 1 : nextmult(ctx, ivx, ip);
    for (int k = m; k >= mnext + 1; --k) beammacro(bm, notestr, k, 'r', dir, ivx);
    int dur = sm.notedur(ivx, ip);
    std::string_view dots;
    if (!bm.xtupflag(ivx)) {
        if (dotted(dur)) dots = dotpart(sm, ivx, ip);
    } else if (bittest(sm.flgacc(ivx, ip), kXtupFBit) || bittest(sm.flgacc(ivx, ip), kXtupDotBit)) {
        dots = "p";
    }
    int ref = bittest(sm.flgrest(ivx, ip), kFbStartJBit) ? bm.jbeamref : ivx;
    appendqb(ctx, clk, ivx, ip, ref, dots, true, lastoct, notestr);
}

void beammid(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    notestr.clear();
    // Rests before the beam's (moved) first note were written by the beam start.
    if (ip < curfirst(bm, ivx)) return;
    bool rest = isrest(sm, ivx, ip);
    if (!rest) bm.lastmult = beammult(sm, ivx, ip);
    if (bittest(sm.flgrest(ivx, ip), kXtupStartBit)) {
        bm.xtupflag(ivx) = true;
        xtupletmark(ctx, clk, ivx, ip, ++bm.xtup(ivx).started, false, lastoct, notestr);
    }
    if (rest && !bm.xtupflag(ivx)) {
        notestr += restmacro(sm.notedur(ivx, ip), sm.notelev(ivx, ip), sm.flgbeam(ivx, ip));
        return;
    }
    if (!bm.beamdrawn(ivx) && bm.xtupflag(ivx)) {
        unbeamednote(ctx, clk, ivx, ip, XtupRole::middle, lastoct, notestr);
        return;
    }
    // A rest inside a beamed xtuplet stands under the beam with its share.
    if (rest) {
        notestr += singlenote(ctx, clk, ivx, ip, xtupshare(beammult(sm, ivx, ip)), lastoct);
        return;
    }
    int m = bm.lastmult;
    bool restart = false;
    int mprev = prevmult(ctx, ivx, ip, restart);
    if (restart) mprev = 1;
    int mnext = bittest(sm.flgbeam(ivx, ip), kFbRestartBit) ? 1 : nextmult(ctx, ivx, ip);
    int d = mnext - m;
    int ref;
    char letter;
    continuation(bm, ivx, ref, letter);
    if (m <= mprev && d >= 0) {
        if (bittest(sm.flgacc(ivx, ip - 1), kXtupDotBit)) beammacro(bm, notestr, m + 1, 't', letter, ref);
    } else if (d < 0 && mnext <= mprev) {
        for (int k = m; k >= mnext + 1; --k) beammacro(bm, notestr, k, 't', letter, ref);
    } else if (d < 0) {
        for (int k = mnext + 1; k <= m; ++k) beammacro(bm, notestr, k, 'r', letter, ref);
        beammacro(bm, notestr, mnext, 'n', letter, ref);
    } else {
        beammacro(bm, notestr, m, 'n', letter, ref);
    }
    int dur = sm.notedur(ivx, ip);
    std::string_view dots;
    if (dotted(dur))
        dots = dotpart(sm, ivx, ip);
    else if (bittest(sm.flgacc(ivx, ip), kXtupFBit) || bittest(sm.flgacc(ivx, ip), kXtupDotBit))
        dots = "p";
    appendqb(ctx, clk, ivx, ip, ref, dots, false, lastoct, notestr);
}

void beamend(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    notestr.clear();
    if (bm.xtupstate(ivx) == 4) {
        notestr = singlenote(ctx, clk, ivx, ip, xtupshare(beammult(sm, ivx, ip)), lastoct);
        bm.xtupstate(ivx) = 0;
        return;
    }
    if (!bm.beamdrawn(ivx) && bm.xtupflag(ivx)) {
        unbeamednote(ctx, clk, ivx, ip, XtupRole::last, lastoct, notestr);
        return;
    }
    int ib = bm.curbeam(ivx);
    if (bm.flipend(ivx) && bittest(sm.flgchd(ivx, ip), kInForcedBeamBit))
        bm.beamdir(ivx, ib) = otherdir(bm.beamdir(ivx, ib));
    char dir = bm.beamdir(ivx, ib);
    int m = beammult(sm, ivx, ip);
    if (ip != curfirst(bm, ivx)) {
        bool restart = false;
        int mprev = prevmult(ctx, ivx, ip, restart);
        if (mprev < m) {
            for (int k = m; k >= mprev + 1; --k) beammacro(bm, notestr, k, 't', dir, ivx);
        } else if (bittest(sm.flgacc(ivx, ip - 1), kXtupDotBit)) {
            beammacro(bm, notestr, m + 1, 't', dir, ivx);
        }
    }
    bool jend = bittest(sm.flgrest(ivx, ip), kFbEndJBit);
    if (jend && !bm.jbeamopen) {
        bm.jbeamopen = true;
        bm.jbeamref = ivx;
        bm.jbeamvoice = 0;
    }
    int ref;
    char letter;
    continuation(bm, ivx, ref, letter);
    if (!jend) beammacro(bm, notestr, 1, 't', letter, ref);
    // A rest cannot hang on the beam: it follows the closed beam as a rest.
    if (isrest(sm, ivx, ip)) {
        notestr += restmacro(sm.notedur(ivx, ip), sm.notelev(ivx, ip), sm.flgbeam(ivx, ip));
        return;
    }
    std::string_view dots;
    if (!bm.xtupflag(ivx) && dotted(sm.notedur(ivx, ip))) dots = dotpart(sm, ivx, ip);
    appendqb(ctx, clk, ivx, ip, ref, dots, false, lastoct, notestr);
    if (bm.jbeamopen && bm.jbeamvoice == ivx && !jend) bm.jbeamopen = false;
}

double restlevel(int level, bool rest, int side, int mid, int mult) {
    if (!rest) return level;
    int a;
    if (mult <= 0)
        a = 2 * side;
    else if (mult == 2)
        a = 2 * side - 1;
    else if (mult == 4)
        a = 4 * side + 1;
    else
        a = mult * side;
    int code = ((level + 20) % 100 + 100) % 100 - 20;
    return mid + code + a;
}

std::string xtupoffset(double v) {
    // A number moved left of the group's first note is written with its sign.
    if (v < 0.0) return "-" + xtupoffset(-v);
    if (v < 0.995) return "0" + fmtf(v, 3, 2);
    if (v < 9.995) return fmtf(v, 4, 2);
    return fmtf(v, 5, 2);
}

void xtupletmark(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int k, bool atstart, int& lastoct,
                 std::string& notestr) {
    BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    const BeamXtuplets& xt = bm.xtup(ivx);
    if (k < 1 || k > xt.n) return;
    XtupNumber x;
    x.side0 = curdir(bm, ivx) == 'u' ? -1 : 1;
    int first = xt.first(k);
    int n = xt.notes(k);
    x.mid = midat(ctx, clk, ivx, first);
    auto levelat = [&](int j) {
        return restlevel(sm.notelev(ivx, j), isrest(sm, ivx, j), x.side0, midat(ctx, clk, ivx, j), beammult(sm, ivx, j));
    };
    x.middle = levelat(first + n / 2);
    if (n % 2 == 0) x.middle = 0.5 * (x.middle + levelat(first + n / 2 - 1));
    // Near the middle line the number goes to the beam's side, else to the
    // side of the note heads; "nf" turns it over.
    if (std::fabs(x.middle - x.mid) < 3.0) x.onbeam = -x.side0;
    x.side = 2 * x.onbeam + x.side0;
    if (bittest(sm.flgrest(ivx, ip), kXtupFlipBit)) {
        x.side = -x.side;
        x.onbeam = x.side * x.side0 < 0 ? x.side : 0;
    }
    x.mult = beammult(sm, ivx, ip);
    bool nonumber = bittest(sm.flgbeam(ivx, ip), kXtupNoNumberBit);
    if (nonumber && x.mult > 0) return;
    int alt = readfield(sm.flgacc(ivx, ip), kXtupAltField);
    x.number = alt != 0 ? alt : xt.number(k);
    x.offset = xt.offset(k);
    x.start = clk.xpos(ivx, first) - clk.xpos(ivx, curfirst(bm, ivx));
    int level = putxnum(ctx, ivx, ip, x, lastoct, notestr);
    if (atstart && !nonumber && !bm.beamdrawn(ivx)) xtupbracket(ctx, clk, ivx, ip, k, x, level, lastoct, notestr);
}

int putxnum(const BarContext& ctx, int ivx, int ip, const XtupNumber& x, int& lastoct, std::string& notestr) {
    const BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    const BarSetup& su = ctx.bs.setup;
    double head = su.unitpt > 0.0 ? su.headwidthpt / su.unitpt : 0.0;  // a note head in xpos units
    double xo = x.offset;
    int level;
    if (x.onbeam != 0 && x.mult >= 1) {
        xo -= 0.5 * x.side0 * head;
        // The beam's line is taken at the number's place, counted from the
        // beam's first note; a later xtuplet of the beam starts further on.
        double xline = xo + x.start;
        level = static_cast<int>(bm.beamheight(ivx) + rise(ctx, bm.beamslope(ivx), xline) + (x.mult + 8) * x.side);
        if (x.mult >= 2) level += x.side;
    } else {
        level = static_cast<int>(nint(x.middle - 1 + 3 * x.side0 + 11 * x.onbeam));
    }
    if (bittest(sm.flgbeam(ivx, ip), kXtupNoNumberBit)) return level;
    std::uint32_t fr = sm.flgrest(ivx, ip);
    if (bittest(fr, kXtupVShiftBit)) level += readfield(fr, kXtupVShiftField) - 16;
    if (bittest(fr, kXtupHShiftBit)) xo += (readfield(fr, kXtupHShiftField) * 0.1 - 1.6) * head;
    notestr += !bm.beamdrawn(ivx) && xnumtform(ctx) ? "\\xnumt{" : "\\xnum{";
    notestr += xtupoffset(xo) + "}" + notename(lastoct, level, x.mid);
    notestr += x.number < 10 ? std::to_string(x.number) : "{" + fmti(x.number, 2) + "}";
    return level;
}

void xtupbracket(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int k, const XtupNumber& x, int level,
                 int& lastoct, std::string& notestr) {
    const BeamState& bm = ctx.bm;
    const ScoreModel& sm = ctx.sm;
    const BeamXtuplets& xt = bm.xtup(ivx);
    int first = xt.first(k);
    int last = first + xt.notes(k) - 1;
    double width = clk.colwidth(ivx, ip);
    double length = width > 0.0 ? (clk.xpos(ivx, last) - clk.xpos(ivx, first)) / width : 0.0;
    bool over = x.side == 1;
    notestr += over ? "\\ovbkt" : "\\unbkt";
    // The bracket follows the fitted line of the group, steeper on the
    // first system by its indentation.
    double s = bm.beamfitslope(ivx);
    if (ctx.ws.isyst == 1 && ctx.ws.sysindent < 1.0) s /= 1.0 - ctx.ws.sysindent;
    int code = static_cast<int>(nint(1.8 * s * slopescale(ctx)));
    int h = level - static_cast<int>(nint(s * xt.offset(k)));
    if (code == 0) h -= 1;
    if (over) h += 4;
    if (xnumtform(ctx) && x.side == 1) h -= 1;
    notestr += paddednote(lastoct, h, x.mid);
    notestr += "{" + xtupoffset(length) + "}";
    std::uint32_t st = sm.flgstem(ivx, ip);
    if (bittest(st, kXtupSlopeBit)) code += readfield(st, kXtupSlopeField) - 16;
    if (code < 0 || code > 9)
        notestr += "{" + fmti(code, code < -9 ? 3 : 2) + "}";
    else
        notestr += std::to_string(code);
}

void startbeambar(BeamState& bm) {
    // Every voice's entry, each table in one fill.
    bm.curbeam.fill(1);
    bm.beamdrawn.fill(true);
    bm.xtupflag.fill(false);
    bm.xtupstate.fill(0);
    bm.nbeamclear.fill(0);
    bm.hasbeamclear.fill(false);
    bm.ibeamclear.fill(0);
}

}  // namespace qtv
