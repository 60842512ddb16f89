// The spacing rules both passes apply: the first pass to measure bars and
// justify systems, the second to place the notes of each bar and to settle
// a system's real width per unit. Notes get space by a square-root rule on
// their durations, flattened on crowded systems; an xtuplet's notes share
// its total duration; a step's factor is taken against the shortest note
// still sounding; a system's free width is what its notes may fill.
#pragma once

#include <algorithm>

#include "../include/score.h"
#include "../include/source.h"

namespace qtv {

// Space of a note of duration d at plain square-root spacing.
double unitspace(double d);
// Flattened space: flatscale x unitspace(d)^(1 - flatexp).
double flatspace(double d, double flatexp, double flatscale);

// The spacing duration of note ip of a voice whose notes 1..n have the
// durations dur(i) and the xtuplet flags flags(i) (laid out as in flgacc).
// A note with a duration of its own keeps it. An xtuplet's notes carry 0
// except the last, which holds the total; the total is shared over the
// notes since the last note with a duration of its own, a doubled note
// counting twice, and a dotted note takes half as much again from the note
// after it. -1 when the xtuplet does not end by note n.
template <typename Dur, typename Flags>
double xtupletshare(int ip, int n, const Dur& dur, const Flags& flags) {
    if (dur(ip) > 0 && (ip == 1 || dur(ip - 1) != 0)) return dur(ip);
    auto doubled = [&](int i) { return bittest(flags(i), kXtupDBit); };
    auto dotted = [&](int i) { return bittest(flags(i), kXtupDotBit); };
    // Back to the note before the xtuplet (0 when it starts the bar), then
    // forward to the note that carries the total, counting doubled notes.
    int ndoubled = 0;
    int a = ip - 1;
    for (; a >= 1 && dur(a) <= 0; --a)
        if (doubled(a)) ++ndoubled;
    int b = ip;
    for (; b <= n && dur(b) <= 0; ++b)
        if (doubled(b)) ++ndoubled;
    if (b > n) return -1.0;
    if (doubled(b)) ++ndoubled;
    double share = static_cast<double>(dur(b)) / static_cast<double>((b - a) + ndoubled);
    if (doubled(ip)) return share * 2.0;
    if (dotted(ip)) return share * 1.5;
    if (ip > 1 && dotted(ip - 1)) return share * 0.5;
    return share;
}

// An xtuplet without its last note: the bar cannot be spaced.
[[noreturn]] void fnotestop(Io& io);

// The factor of a step of duration dt from entry k of a time-ordered list of
// n entries with start times time(i) and spacing durations dur(i): dt over
// the shortest note that starts by entry k's time and still sounds at the
// end of the step. A caller walking the list in time order may pass from,
// the first entry that may still sound (see stillsounding).
template <typename Times, typename Durs>
double notefactor(const Times& time, const Durs& dur, int n, int k, double dt, int from = 1) {
    constexpr double tol = 0.001;
    const double s = time(k);
    const double e = s + dt;
    double shortest = 1000.0;
    for (int i = from; i <= n && time(i) <= s + tol; ++i)
        if (time(i) + dur(i) > e - tol) shortest = std::min(shortest, dur(i));
    return dt / shortest;
}

// Moves from past the entries that end half a unit or more before time s:
// they cannot sound at the end of a step from s, whatever its length.
template <typename Times, typename Durs>
int stillsounding(const Times& time, const Durs& dur, int n, int from, double s) {
    while (from <= n && time(from) + dur(from) < s - 0.5) ++from;
    return from;
}

// The width a system's notes may fill, in points: the line width less the
// system's indentation, its fixed space (fixspace in music sizes) and 0.4pt
// at each of its nbars bars.
double freewidth(double linewidth, double indent, double musicsize, double fixspace, int nbars);

// Points per spacing unit of a system whose free width free (less any extra
// space already given out) is shared by nbars bar allowances, units spacing
// units of notes and extra further units.
double pointsperunit(double free, double barallow, int nbars, double units, double extra);

}  // namespace qtv
