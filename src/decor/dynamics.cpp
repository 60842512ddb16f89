#include "dynamics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "../bar/barnotes.h"
#include "../bar/beamwriters.h"
#include "../bar/texline.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "slurs.h"

namespace qtv {

namespace {

// The marks pppp .. ffff in cells of four characters, mark m in cell m.
constexpr std::string_view kDynNames = "ppppppp pp  p   mp  mf  f   fp  sfz ff  fff ffff";
constexpr int kLastMark = 12;  // ffff; the codes above are hairpin ends

// How the neighbours of a mark move it when several marks share a note:
// the louder marks stand a level higher (their letters are taller), and a
// hairpin starting after or ending before a mark makes room for its width.
constexpr std::array<int, kLastMark> kDynRaise = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
constexpr std::array<double, kLastMark> kHpStartShift = {2.2, 1.7, 1.2, 0.7, 1.3, 1.3,
                                                         0.4, 0.8, 1.2, 0.8, 1.2, 1.6};
constexpr std::array<double, kLastMark> kHpEndShift = {-2.7, -2.2, -1.7, -1.2, -2.3, -2.1,
                                                       -1.0, -1.7, -2.1, -1.6, -1.9, -2.3};

// A whole note has no stem; its marks go as under a stem-up note.
constexpr int kStemlessDur = 64;

bool ismark(int c) { return c >= 1 && c <= kLastMark; }
std::size_t markslot(int c) { return static_cast<std::size_t>(c - 1); }

std::string markname(int c) {
    std::string name(kDynNames.substr(4 * markslot(c), 4));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Font hairpins have one start (13) and two ends, crescendo (14) and
// decrescendo (15); postscript hairpins two starts (13, 14) and one end (15).
bool hpstart(int c, bool ps) { return c == kHairpinOpenCode || (ps && c == kHairpinOpenCode + 1); }
bool hpend(int c, bool ps) { return c == kHairpinCloseCode || (!ps && c == kHairpinOpenCode + 1); }

std::string macroname(int c, bool ps) {
    if (c == kDynTextMark) return "\\txtdyn";
    if (ismark(c)) return "\\qtvdyn";
    static constexpr std::array<std::string_view, 3> font = {"\\hpstrt", "\\hpcend", "\\hpdend"};
    static constexpr std::array<std::string_view, 3> post = {"\\Icresc", "\\Idecresc", "\\Tcresc"};
    const std::size_t k = static_cast<std::size_t>(c - kHairpinOpenCode);
    return std::string(ps ? post.at(k) : font.at(k));
}

// The voice of a hairpin, which keeps hairpins of different voices apart.
std::string voicetext(int ivx) { return ivx < 10 ? std::to_string(ivx) : "{1" + std::to_string(ivx % 10) + "}"; }

// A height in levels above the bottom staff line: a bare digit, else in
// braces.
std::string leveltext(int v) {
    if (v >= 0 && v <= 9) return std::to_string(v);
    const int w = v <= -10 ? 3 : 2;
    return "{" + fmti(v, std::max(w, static_cast<int>(std::to_string(v).size()))) + "}";
}

std::string shifttext(double h) {
    if (std::fabs(h) < 0.001) return "0";
    return "{" + fmtf(h, fwidth1(h), 1) + "}";
}

// The type size that matches the music size.
std::string_view sizemacro(int musicsize) {
    if (musicsize < 18) return "\\normtype";
    if (musicsize < 22) return "\\medtype";
    if (musicsize < 27) return "\\bigtype";
    return "\\Bigtype";
}

// Where the marks of the note stand: the base level B under the note or
// the staff, a horizontal shift h0 to the left under a down stem, and
// whether the stem goes up.
struct DynBase {
    int mid = 35;
    int base = 0;
    double h0 = 0.0;
    bool stemup = false;
};

// The next level the beam writer left in the voice's clearance list; 0
// when it left none for this note.
int nextclear(BeamState& bm, int ivx) {
    const int pos = bm.ibeamclear(ivx) + 1;
    if (pos > bm.nbeamclear(ivx)) return 0;
    bm.ibeamclear(ivx) = pos;
    return bm.beamclear(ivx, pos);
}

DynBase dynbase(const BarContext& ctx, int ivx, int ip, int dur) {
    const ScoreModel& sm = ctx.sm;
    const int iv = staffof(ctx.io, sm, ivx);
    DynBase b;
    b.mid = notemid(ctx, iv, ivx, ip);
    const int M = b.mid;
    const int lev = sm.notelev(ivx, ip);
    const int L = bittest(sm.flgchd(ivx, ip), kChordBit) ? sm.chdlowlev : lev;
    const int cb = ctx.bm.curbeam(ivx);
    const bool inbeam = ctx.bs.inbeam(ivx) && cb <= nbeamsof(ctx, ivx);
    const char beamletter = inbeam ? ctx.bm.beamdir(ivx, cb) : ' ';
    if (bittest(sm.flgrest(ivx, ip), kRestBit)) {
        b.base = M - 4;
    } else if (!inbeam) {
        if (stemdirof(ctx, iv, ivx, ip) == 'u' || dur >= kStemlessDur) {
            b.stemup = true;
            b.base = std::min(M - 4, L - 1);
        } else {
            b.h0 = -0.5;
            b.base = std::min(M - 4, L - 7);
        }
    } else if (beamletter == 'u') {
        b.stemup = true;
        b.base = std::min(M - 4, L - 1);
    } else {
        b.h0 = -0.5;
        const int entry = nextclear(ctx.bm, ivx);
        b.base = entry == 0 ? lev - 5 : entry + 1;
    }
    b.base -= 5;
    return b;
}

// The dynamics list entries of the note, in list order.
std::vector<int> notemarks(const ScoreModel& sm, int ivx, int ip) {
    std::vector<int> taken;
    for (int k = 1; k <= sm.ndynm; ++k) {
        const std::uint32_t w = sm.dynw(k);
        if (static_cast<int>(readfield(w, kDynVoiceField)) != ivx) continue;
        const int at = static_cast<int>(readfield(w, kDynIpField));
        if (at == ip) taken.push_back(k);
        if (at > ip) break;
    }
    return taken;
}

// The text of the note's next free text mark, searching after text entry
// `last`, which becomes the one used.
std::string nexttext(const BarContext& ctx, int ivx, int ip, int& last) {
    const ScoreModel& sm = ctx.sm;
    for (int t = last + 1; t <= sm.ndyntxt; ++t) {
        const std::uint32_t w = sm.dyntxtw(t);
        if (static_cast<int>(readfield(w, kDynVoiceField)) != ivx || static_cast<int>(readfield(w, kDynIpField)) != ip)
            continue;
        last = t;
        return sm.dyntxt(t).trimmed();
    }
    logmsg(ctx.io, "Abnormal stop in putdyn");
    abortrun();
}

// The horizontal change a neighbour makes to a hairpin end before it or a
// hairpin start after it. A text mark, or a hairpin mark of the other
// kind, has no known width and moves nothing.
double endshift(int next, bool ps) {
    if (hpstart(next, ps)) return -0.3;
    return ismark(next) ? kHpEndShift.at(markslot(next)) : 0.0;
}

double startshift(int prev, bool ps) {
    if (hpend(prev, ps)) return 0.3;
    return ismark(prev) ? kHpStartShift.at(markslot(prev)) : 0.0;
}

}  // namespace

bool backsubst(std::vector<std::string>& body, const std::string& search, const std::string& repl) {
    for (auto line = body.rbegin(); line != body.rend(); ++line) {
        const std::size_t at = line->find(search);
        if (at == std::string::npos) continue;
        line->replace(at, search.size(), repl);
        return true;
    }
    return false;
}

void writedynamics(const BarContext& ctx, int ivx, int ip, int dur) {
    ScoreModel& sm = ctx.sm;
    WriterState& ws = ctx.ws;
    const bool ps = ws.psslurs;
    const std::vector<int> marks = notemarks(sm, ivx, ip);
    if (marks.empty()) return;
    const DynBase b = dynbase(ctx, ivx, ip, dur);
    const std::size_t n = marks.size();
    int lasttext = 0;
    auto codeof = [&sm](int k) { return static_cast<int>(readfield(sm.dynw(k), kDynMarkField)); };
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t w = sm.dynw(marks[j]);
        const std::uint32_t w2 = sm.dynw2(marks[j]);
        const int c = codeof(marks[j]);
        const bool start = hpstart(c, ps), end = hpend(c, ps);
        std::string piece = macroname(c, ps);
        if (start || end) piece += voicetext(ivx);

        const int level = b.base + (c >= 1 && c <= 5 ? 1 : (start || end) ? 2 : 0);
        int v = level - b.mid + 4;
        const int voff = bittest(w, kDynVOffsetBit) ? static_cast<int>(readfield(w, kDynVOffsetField)) - 64 : 0;
        int e = 0;
        if (start) {
            ws.hpstartlev(ivx) = v;
            ws.hpstartoff(ivx) = voff;
        } else if (end) {
            v = std::min(v, ws.hpstartlev(ivx));
            e = v;
        }
        v += voff;

        double h = b.h0;
        if (b.stemup && (c == 1 || c == 2 || c == 3 || c == 4 || c == 8 || c == 9)) h += 0.4;
        if (bittest(w2, kDyn2HOffsetBit)) h += (static_cast<int>(readfield(w2, kDyn2HOffsetField)) - 256) * 0.1;
        if (n >= 2) {
            if (ismark(c)) v += kDynRaise.at(markslot(c));
            if (end && j + 1 < n) h += endshift(codeof(marks[j + 1]), ps);
            if (start && j > 0) h += startshift(codeof(marks[j - 1]), ps);
        }
        // Postscript hairpins measure their shift in their own unit.
        if (ps && (start || end)) h = (h + 0.5) * 6.0 / 2.5;

        // A font hairpin's start gets its height at the end; a postscript
        // one gets a placeholder that the end fills in.
        if (start)
            piece += ps ? "{   }" : "";
        else
            piece += leveltext(v);
        piece += shifttext(h);
        if (ismark(c)) piece += "\\" + markname(c);
        if (c == kDynTextMark)
            piece += "{" + std::string(sizemacro(ws.musicsize)) + "\\it " + nexttext(ctx, ivx, ip, lasttext) + "}";
        addtexstr(ctx.tex, piece);

        if (ps && end) {
            flushtexline(ctx.tex);
            const std::string key = "cresc" + voicetext(ivx);
            backsubst(ctx.tex.body, key + "{   }", key + leveltext(ws.hpstartoff(ivx) + e));
        }
    }
}

}  // namespace qtv
