/*
 * Turns the small marks at single notes into TeX and appends them to the bar's output line.
 * Shifted dots of main notes and user shifts come from per-voice lists read through running
 * counters, so the notes of a voice must be written in list order. An arpeggio takes two calls at
 * the same time in the bar, and its first end waits in the bar state between them.
 */
#include "marks.h"

#include <cmath>
#include <cstdlib>

#include "../bar/barnotes.h"
#include "../bar/texline.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "slurs.h"

namespace qtv {

namespace {

// Must stay above the 0.0005 that a waiting arpeggio end adds to its time, or the second mark
// would not find it.
constexpr double kTol = 0.001;
// An automatic dot shift moves a dot on a line of the lower voice: by
// -2.0 in its first number, which a chord note keeps in tenths.
constexpr double kAutoDotShift = -2.0;
constexpr int kAutoDotTenths = -20;

// A signed integer argument: a bare digit for 0..9, else braced.
std::string signedarg(int v) {
    if (v >= 0 && v <= 9) return std::to_string(v);
    return "{" + fmti(v, v <= -10 ? 3 : 2) + "}";
}

// Time of note ip of voice ivx in the bar.
double notetime(const BarContext& ctx, int ivx, int ip) {
    // A note without a valid time entry counts as standing at time 0.
    int k = readfield(ctx.sm.flgchd(ivx, ip), kTimeEntryField);
    return k >= 1 && k <= ctx.bs.ntimed ? ctx.bs.ttime(k) : 0.0;
}

// A plain duration is a power of two with a single bit set: 32 & 31 is 0, while 48 & 47 leaves 32,
// so 48 is dotted.
bool isdotted(int dur) { return dur > 0 && (dur & (dur - 1)) != 0; }

int doubledot(const ScoreModel& sm, int ivx, int ip) { return bittest(sm.flgbeam(ivx, ip), kDoubleDotBit) ? 1 : 0; }

// The dots of the first voice of a two-voice staff are moved off a line
// when automatic dots are on.
bool autodotted(const BarContext& ctx, int iv, int ivx, int dur, int level, int mid) {
    const ScoreModel& sm = ctx.sm;
    // Lines lie an even number of levels from the middle line, above or below it.
    return ctx.bs.autodots && sm.nvmx(iv) == 2 && ivx == sm.ivmx(iv, 1) && isdotted(dur) && (level - mid) % 2 == 0;
}

}  // namespace

std::string putbc(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    for (int i = 1; i <= sm.nbrcs; ++i) {
        std::uint32_t w = sm.brcsw(i);
        if (readfield(w, kBrcVoiceField) != ivx || readfield(w, kBrcIpField) != ip) continue;
        std::string text = bittest(w, kBrcBreathBit) ? "\\pbreath" : "\\pcaesura";
        int vf = readfield(w, kBrcVShiftField);
        // A stored 0 means no shift was given; other values carry an offset so that negative
        // shifts fit the field.
        text += signedarg(vf == 0 ? 0 : vf - kBrcVZero);
        int hf = readfield(w, kBrcHShiftField);
        if (hf == 0) return text + "0";
        double x = (hf - kBrcHZero) * 0.1;
        int width = x < -9.95 ? 5 : (x < -0.05 || x > 9.95) ? 4 : 3;
        return text + "{" + fmtf(x, width, 1) + "}";
    }
    logmsg(ctx.io, "Error in putbc, Call Dr. Rix");
    throw RunStop{1, ""};
}

void writebcmark(const BarContext& ctx, int ivx, int ip) { addtexstr(ctx.tex, putbc(ctx, ivx, ip)); }

// The macro name contains @, which TeX accepts in a name only between \makeatletter and
// \makeatother.
std::string dotshift(double x1, double x2, int dd) {
    return "\\makeatletter\\def\\C@Point#1#2{\\QTVpt{" + fmtf(x1, fwidth1(x1), 1) + "}{" + fmtf(x2, fwidth1(x2), 1) +
           "}" + std::to_string(dd) + "}\\makeatother";
}

void writedotshifts(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    int iv = staffof(ctx.io, sm, ivx);
    int dd = doubledot(sm, ivx, ip);
    bool user = bittest(sm.flgrest(ivx, ip), kDotShiftBit);
    bool autodot = !isrest(sm, ivx, ip) &&
                   autodotted(ctx, iv, ivx, sm.notedur(ivx, ip), sm.notelev(ivx, ip), notemid(ctx, iv, ivx, ip));
    if (user) {
        // Each flagged note uses up one entry, so calling this twice for a note would give later
        // notes the wrong shifts.
        int k = ++ctx.ws.dotshnext(ivx);
        if (k > sm.ndotsh(ivx)) internalstop("voice " + std::to_string(ivx) + " has no shifted dot left");
        // Both shifts add up: a user shift of 0.5 on an automatically moved dot gives -1.5.
        double x1 = sm.dotshx(ivx, k) + (autodot ? kAutoDotShift : 0.0);
        addtexstr(ctx.tex, dotshift(x1, sm.dotshy(ivx, k), dd));
    } else if (autodot) {
        addtexstr(ctx.tex, dotshift(kAutoDotShift, 0.0, dd));
    }
}

void writechorddots(const BarContext& ctx, int ivx, int ip, int k, int level, int dur) {
    const ScoreModel& sm = ctx.sm;
    int iv = staffof(ctx.io, sm, ivx);
    std::uint32_t cs = sm.crdshift(k);
    bool user = bittest(sm.crdnote(k), kCrdDotShiftBit);
    bool autodot = autodotted(ctx, iv, ivx, dur, level, notemid(ctx, iv, ivx, ip));
    int dd = doubledot(sm, ivx, ip);
    if (user) {
        // Chord notes carry their shift in their own packed word, in tenths, and leave the voice's
        // counter alone.
        int t1 = readfield(cs, kCrdDotXField) - kCrdDotZero + (autodot ? kAutoDotTenths : 0);
        int t2 = readfield(cs, kCrdDotYField) - kCrdDotZero;
        addtexstr(ctx.tex, dotshift(t1 * 0.1, t2 * 0.1, dd));
    } else if (autodot) {
        addtexstr(ctx.tex, dotshift(kAutoDotShift, 0.0, dd));
    }
}

std::string usershift(double v) {
    // One decimal, rounded away from zero at the half.
    double r = std::floor(std::fabs(v) * 10.0 + 0.5) / 10.0;
    if (v < 0) r = -r;
    // The width follows the rounded value: -0.9 gets 3 characters, -1.0 gets 4 and -10.0 gets 5.
    int width = r < -9.95 ? 5 : (r < -0.95 || r > 9.95) ? 4 : 3;
    return "\\off{" + fmtf(r, width, 1) + "pt}";
}

void writeuserspace(const BarContext& ctx, int ivx, int, bool before) {
    const ScoreModel& sm = ctx.sm;
    int& k = ctx.ws.ushiftnext(ivx);
    if (before) {
        if (k >= sm.nushift(ivx)) internalstop("voice " + std::to_string(ivx) + " has no user shift left");
        // The counter stays on this entry until the call after the note, which undoes the same
        // amount; a second shift must not start in between.
        ++k;
    }
    if (k < 1) internalstop("a user shift of voice " + std::to_string(ivx) + " ends before it starts");
    double v = sm.ushift(ivx, k);
    addtexstr(ctx.tex, usershift(before ? v : -v));
}

std::string arpeggiotext(int b, int s, const double* shift) {
    std::string text = (s % 2 == 0 ? "\\raisearp" : "\\arpeggio") + signedarg(b);
    // One unit of length covers two levels: s = 5 gives \arpeggio with 3, s = 4 gives \raisearp
    // with 2.
    int h = (s + 1) / 2;
    text += h < 10 ? std::to_string(h) : "{" + fmti(h, 2) + "}";
    if (shift) text = "\\loffset{" + fmtf(*shift, 3, 1) + "}{" + text + "}";
    return text;
}

void writearp(const BarContext& ctx, int ivx, int ip, int level) {
    BarState& bs = ctx.bs;
    const ScoreModel& sm = ctx.sm;
    int iv = staffof(ctx.io, sm, ivx);
    int mid = notemid(ctx, iv, ivx, ip);
    double t = notetime(ctx, ivx, ip);
    long j = 0;
    for (long i = 1; i <= bs.arpends.count() && j == 0; ++i)
        if (std::fabs(bs.arpends(i).time - t) < kTol) j = i;
    if (j == 0) {
        bs.arpends.append(ArpeggioEnd{ivx, ip, level, mid, t + 0.0005});
        return;
    }
    ArpeggioEnd& e = bs.arpends(j);
    // Retires the entry, so a further mark at this time starts a new pair.
    e.time = -1.0;
    const double* shift = nullptr;
    for (int c = 1; c <= sm.narpsh && !shift; ++c)
        if (sm.arpshv(c) == e.ivx && sm.arpship(c) == e.ip) shift = &sm.arpshift(c);
    int b = 0, s = 0;
    if (staffof(ctx.io, sm, e.ivx) == iv) {
        // With the middle line at 30, ends at 28 and 32 give b = 1 and s = 5.
        b = std::min(level, e.level) - mid + 3;
        s = std::abs(e.level - level) + 1;
    } else {
        // On two staves the first mark is taken as the lower end, its position dropped by the
        // staff distance n. With n = 20, a first note on its middle line and a second two levels
        // above its own, b = -17 and s = 23.
        int n = static_cast<int>(nint(ctx.ws.effinterstaff * 2.0));
        b = e.level - n - e.mid + 3;
        s = level - mid - b + 4;
    }
    // A line that would run downwards from the first note cannot be drawn.
    if (s < 1) return;
    addtexstr(ctx.tex, arpeggiotext(b, s, shift));
}

void writemark(const BarContext& ctx, int ivx, int ip) { writearp(ctx, ivx, ip, ctx.sm.notelev(ivx, ip)); }

}  // namespace qtv
