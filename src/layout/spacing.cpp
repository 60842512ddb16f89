#include "spacing.h"

#include <algorithm>
#include <cmath>

#include "../include/runstop.h"
#include "../source/messages.h"
#include "../source/format.h"

namespace qtv {

namespace {

constexpr double kTol = 0.001;
constexpr double kNever = 1000.0;
bool near(double x, double y) { return std::fabs(x - y) < kTol; }

}  // namespace

double fnote1(const BarNotes& bar, int j, int ip) {
    // A note outside any xtuplet is spaced by its own duration.
    const int d = bar.dur(j, ip);
    if (d > 0 && (ip == 1 || bar.dur(j, ip - 1) != 0)) return d;
    return xtupletshare(
        ip, bar.nnotes(j), [&](int i) { return bar.dur(j, i); }, [&](int i) { return bar.flags(j, i); });
}

namespace {

double checkedfnote(Io& io, const BarNotes& bar, int j, int ip) {
    double f = fnote1(bar, j, ip);
    if (f < 0.0) fnotestop(io);
    return f;
}

void addincrement(Io& io, Increments& inc, int j, int ip, double t, double fdur) {
    if (inc.ninc >= kMaxIncrements) {
        logmsg(io, "More than 2800 notes in one bar");
        abortrun();
    }
    ++inc.ninc;
    inc.voice(inc.ninc) = j;
    inc.note(inc.ninc) = ip;
    inc.time(inc.ninc) = t;
    inc.fdur(inc.ninc) = fdur;
}

// Merges the notes of all voices into increments ordered by start time; every
// voice starts one at time 0, and a note filling the bar starts no other.
void buildincrements(Io& io, Increments& inc, const BarNotes& bar, int lenbar) {
    inc.ninc = 0;
    Table<double, 14> next;
    Table<int, 14> nextnote;
    for (int j = 1; j <= bar.nvoices; ++j) {
        next(j) = kNever;
        if (bar.nnotes(j) < 1) continue;
        double f = checkedfnote(io, bar, j, 1);
        addincrement(io, inc, j, 1, 0.0, f);
        nextnote(j) = 2;
        if (bar.nnotes(j) > 1 && !near(f, lenbar)) next(j) = f;
    }
    for (;;) {
        int best = 0;
        double tbest = kNever;
        for (int j = 1; j <= bar.nvoices; ++j)
            if (next(j) < tbest - kTol) {
                best = j;
                tbest = next(j);
            }
        if (best == 0 || tbest > 999.0) break;
        int ip = nextnote(best);
        double f = checkedfnote(io, bar, best, ip);
        addincrement(io, inc, best, ip, tbest, f);
        ++nextnote(best);
        next(best) = ip >= bar.nnotes(best) ? kNever : tbest + f;
    }
    for (int k = 1; k < inc.ninc; ++k) inc.dur(k) = inc.time(k + 1) - inc.time(k);
    if (inc.ninc > 0) inc.dur(inc.ninc) = inc.fdur(inc.ninc);
}

// Adds count increments of (d, f) to the bar's entries, merging with an
// entry of the same duration and factor.
void addentry(Layout& lay, int ibar, int count, double d, double f) {
    for (int e = lay.ientry(ibar); e <= lay.nspentry; ++e)
        if (near(lay.spdur(e), d) && near(lay.spfac(e), f)) {
            lay.spcount(e) += count;
            return;
        }
    ++lay.nspentry;
    lay.spcount.grow(lay.nspentry);
    lay.spdur.grow(lay.nspentry);
    lay.spfac.grow(lay.nspentry);
    lay.spcount(lay.nspentry) = count;
    lay.spdur(lay.nspentry) = d;
    lay.spfac(lay.nspentry) = f;
}

struct Run1 {
    int first = 0;  // first increment
    int next = 0;   // first increment after the run
    double d = 0.0;
    double f = 1.0;
};

// The factor of increment i, skipping the notes that ended before it;
// sounding only moves forward as the runs walk the bar.
// The scans read entries sounding..ninc and i only: that range is checked
// once here and the entries are then read from views without a check each.
double factorat(const Increments& inc, int i, double dt, int& sounding) {
    struct View {
        const double* first;
        double operator()(long k) const { return first[k - 1]; }
    };
    if (inc.ninc < 1 || inc.ninc > kMaxIncrements) tableindexstop(inc.ninc, 1, kMaxIncrements);
    if (i < 1 || i > inc.ninc) tableindexstop(i, 1, inc.ninc);
    if (sounding < 1) tableindexstop(sounding, 1, inc.ninc);
    const View time{&inc.time(1)};
    const View fdur{&inc.fdur(1)};
    sounding = stillsounding(time, fdur, inc.ninc, sounding, time(i));
    return notefactor(time, fdur, inc.ninc, i, dt, sounding);
}

// The run that starts at increment k: zero-duration increments are absorbed
// into it, and it goes on while duration and factor stay the same.
Run1 findrun(const Increments& inc, int k, int& sounding) {
    Run1 r;
    r.first = k;
    int j = k;
    while (j <= inc.ninc && inc.dur(j) < kTol) ++j;
    if (j > inc.ninc) {
        r.d = inc.dur(inc.ninc);
        r.f = 1.0;
        r.next = inc.ninc + 1;
        return r;
    }
    r.d = inc.dur(j);
    r.f = factorat(inc, j, r.d, sounding);
    int i = j + 1;
    while (i <= inc.ninc) {
        if (inc.dur(i) < kTol || (near(inc.dur(i), r.d) && near(factorat(inc, i, inc.dur(i), sounding), r.f)))
            ++i;
        else
            break;
    }
    r.next = i;
    return r;
}

}  // namespace

double measurebar(Io& io, Layout& lay, const BarNotes& bar, int ibar, int lenbar) {
    Increments& inc = lay.inc;
    buildincrements(io, inc, bar, lenbar);
    lay.shortdur(ibar) = kNever;
    double barunits = 0.0;
    int k = 1;
    int sounding = 1;
    while (k <= inc.ninc) {
        Run1 r = findrun(inc, k, sounding);
        double t0 = inc.time(r.first);
        double t1 = r.next <= inc.ninc ? inc.time(r.next) : static_cast<double>(lenbar);
        int count = static_cast<int>(nint((t1 - t0) / r.d));
        barunits += count * unitspace(r.d * r.f);
        addentry(lay, ibar, count, r.d, r.f);
        if (near(r.f, 1.0)) lay.shortdur(ibar) = std::min(lay.shortdur(ibar), r.d);
        k = r.next;
    }
    lay.ientry(ibar + 1) = lay.nspentry + 1;
    return barunits;
}

namespace {

// Sum over the entries of count x factor x flattened space of the shortest
// sounding note.
double flatsum(const Layout& lay, int e1, int e2, double flatexp, double flatscale) {
    double w = 0.0;
    for (int e = e1; e <= e2; ++e)
        w += lay.spcount(e) * lay.spfac(e) * flatspace(lay.spdur(e) / lay.spfac(e), flatexp, flatscale);
    return w;
}

double derivsum(const Layout& lay, int e1, int e2, double q, double e) {
    double h = 0.0;
    for (int i = e1; i <= e2; ++i) {
        double x = lay.spdur(i) / lay.spfac(i);
        h += lay.spcount(i) * lay.spfac(i) * std::log(q / x) * std::sqrt(std::pow(q / x, e) * 0.5 * x);
    }
    return h;
}

}  // namespace

void findeonk(Io& io, const Layout& lay, const FlatProblem& fp, double& flatexp, double& flatscale) {
    double e = fp.start;
    for (int eval = 1;; ++eval) {
        flatscale = std::pow(unitspace(fp.q), e);
        double g = fp.a * flatspace(fp.p, e, flatscale) - fp.b -
                   flatsum(lay, fp.firstentry, fp.lastentry, e, flatscale);
        double h = fp.a * std::sqrt(std::pow(fp.q / fp.p, e) * 0.5 * fp.p) * std::log(fp.q / fp.p) -
                   derivsum(lay, fp.firstentry, fp.lastentry, fp.q, e);
        if (eval == 101 || std::fabs(h) < kTol || std::fabs(e - 0.5) > 0.5 || !std::isfinite(g) ||
            !std::isfinite(h)) {
            logmsg(io, "Error in findeonk.  Please send source to Dr. Rix");
            flatexp = 0.0;
            flatscale = 1.0;
            return;
        }
        double step = -g / h;
        if (std::fabs(step) < 0.0001) {
            flatexp = e;
            return;
        }
        e += step;
    }
}

namespace {

// The key in force before system's first bar, and the fixed space and extra
// units of the key changes inside the system.
struct KeySpace {
    double f = 0.0;
    double x = 0.0;
};

KeySpace keyspace(const Layout& lay, int firstbar, int lastbar) {
    KeySpace ks;
    int key = lay.startkey;
    int k = 1;
    for (; k <= lay.nkeychange && lay.keychbar(k) < firstbar; ++k) key = lay.keychkey(k);
    ks.f = 0.28 * std::abs(key);
    for (; k <= lay.nkeychange && lay.keychbar(k) <= lastbar; ++k) {
        int nk = lay.keychkey(k);
        ks.f += 0.28 * std::max({std::abs(nk), std::abs(key), std::abs(nk - key)});
        ks.x += 0.5 * lay.barallow;
        if (!lay.keychinbar(k) && lay.keychbar(k) != lastbar) ks.x -= 1.0;
        key = nk;
    }
    return ks;
}

// Fixed space F in units of the music size, with the extra units X.
KeySpace fixedspace(const Layout& lay, int isys, int firstbar, int lastbar) {
    double m = lay.musicsize;
    KeySpace ks = keyspace(lay, firstbar, lastbar);
    ks.f += 2.0 / m + 0.8;
    if (isys == lay.nsyst) ks.f += 4.5 / m;
    if (isys == 1) ks.f += 0.72;
    for (int b = firstbar; b <= lastbar; ++b) {
        if (lay.mtrchgbar(b)) ks.f += 0.72;
        ks.f += lay.barfixspace(b) / m;
    }
    return ks;
}

// The minimum space of the shortest note: the latest "W" request up to the
// system's last bar, 0.3 when there was none.
double minspace(const Layout& lay, int lastbar) {
    double r = 0.3;
    // The bars past the last one written all read as the fill value: one
    // look at them is enough.
    long b = lastbar;
    const long top = std::min<long>(lastbar, lay.barminspace.laststored());
    if (b > top && lay.barminspace(b) < 0.0) b = top;
    for (; b >= 1; --b)
        if (lay.barminspace(b) >= 0.0) {
            r = lay.barminspace(b);
            break;
        }
    return (r + 1.0) * 0.3 * lay.musicsize;
}

}  // namespace

void justifysystem(Io& io, Layout& lay, int isys, int firstbar, int lastbar, double indent) {
    SystemLayout& sy = lay.sys(isys);
    int nbars = lastbar - firstbar + 1;
    double m = lay.musicsize;
    KeySpace ks = fixedspace(lay, isys, firstbar, lastbar);
    double x = ks.x;
    double a = freewidth(lay.linewidthpt, indent, m, ks.f, nbars);

    double t = kNever, u = 0.0, dmax = 0.0;
    int ncount = 0;
    for (int b = firstbar; b <= lastbar; ++b) {
        t = std::min(t, lay.shortdur(b));
        u += lay.barwidth(b);
    }
    int e1 = lay.ientry(firstbar), e2 = lay.ientry(lastbar + 1) - 1;
    for (int e = e1; e <= e2; ++e) {
        dmax = std::max(dmax, lay.spdur(e));
        ncount += lay.spcount(e);
    }
    double s = minspace(lay, lastbar);
    double p = unitspace(t) * a / (x + u);

    double flatexp = 0.0, flatscale = 1.0, w;
    if (p >= s) {
        w = u - lay.barallow * nbars;
    } else {
        // Crowded: flatten the spacing until the shortest note gets s.
        double b = lay.barallow * nbars + x;
        double q = a / (ncount + b / unitspace(dmax));
        if (s < q) {
            FlatProblem fp{e1, e2, a / s, b, t, dmax, (s - p) / (q - p)};
            findeonk(io, lay, fp, flatexp, flatscale);
            flatexp = std::min(flatexp, 0.9);
        } else {
            flatexp = 0.9;
        }
        flatscale = std::pow(unitspace(dmax), flatexp);
        w = flatsum(lay, e1, e2, flatexp, flatscale);
    }
    sy.firstbar = firstbar;
    sy.nbars = nbars;
    sy.fixspace = ks.f;
    sy.flatexp = flatexp;
    sy.flatscale = flatscale;
    sy.unittotal = w;
    sy.ppu = pointsperunit(a, lay.barallow, nbars, w, x);
}

}  // namespace qtv
