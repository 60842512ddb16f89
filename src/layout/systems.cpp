#include "systems.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "../source/format.h"
#include "../source/messages.h"
#include "spacing.h"

namespace qtv {

int systemsperpage(int nstaff) {
    if (nstaff <= 1) return 12;
    if (nstaff == 2) return 7;
    if (nstaff == 3) return 5;
    if (nstaff == 4) return 3;
    if (nstaff <= 7) return 2;
    return 1;
}

void resetlayout(Layout& lay) {
    // The fresh state is built in place, keeping the bars per system and
    // what an earlier run left for later ones: the tables are large, and a copy would touch them
    // twice more. The layout the run was built with is fresh already.
    if (!lay.fresh) {
        const auto nbarsys = lay.nbarsys;
        FirstPassReplay replay = std::move(lay.replay);
        rebuild(lay);
        lay.nbarsys = nbarsys;
        lay.replay = std::move(replay);
    }
    lay.fresh = false;
    lay.barminspace.fill(-1.0);
    lay.shortdur.fill(1000.0);
    lay.ientry(1) = 1;
    lay.lbsys(0) = 1;
    lay.lbbar(0) = 1;
    lay.pbpage(0) = 1;
    lay.pbsys(0) = 1;
}

void completecounts(Io& io, Layout& lay) {
    if (lay.npages == 0) {
        if (lay.nsyst <= 0) {
            conmsg(io, "When npages=0, must set nsyst=bars/syst, not 0");
            abortrun();
        }
        lay.nsyst = (lay.ibarcnt - 1) / lay.nsyst + 1;
        lay.npages = (lay.nsyst - 1) / systemsperpage(lay.nstaff) + 1;
    }
    if (lay.ibarcnt < lay.nsyst) {
        conraw(io, "");
        conmsg(io, "nsyst,ibarcnt: " + std::to_string(lay.nsyst) + " " + std::to_string(lay.ibarcnt));
        conmsg(io, "There are more systems than bars.");
        lograw(io, " nsyst,ibarcnt:" + fmti(lay.nsyst, 5) + fmti(lay.ibarcnt, 5));
        lograw(io, " There are more systems than bars.");
        abortrun();
    }
    // A page without a system cannot be laid out (the counts may have been
    // changed inside the first block).
    if (lay.npages > lay.nsyst || lay.npages < 1) {
        logmsg(io, "npages > nsyst in input.  Please fix the input.");
        abortrun();
    }
    if (lay.ibarcnt - lay.lbbar(lay.nlbreak) < lay.nsyst - lay.lbsys(lay.nlbreak)) {
        conraw(io, "");
        lograw(io, "");
        logmsg(io, "More systems than bars after the last forced line break: a system would have no bar");
        abortrun();
    }
    if (lay.npages - lay.pbpage(lay.npbreak) > lay.nsyst - lay.pbsys(lay.npbreak)) {
        conraw(io, "");
        lograw(io, "");
        logmsg(io, "More pages than systems after the last forced page break: a page would have no system");
        abortrun();
    }
    lay.lbsys(lay.nlbreak + 1) = lay.nsyst + 1;
    lay.lbbar(lay.nlbreak + 1) = lay.ibarcnt + 1;
    lay.pbpage(lay.npbreak + 1) = lay.npages + 1;
    lay.pbsys(lay.npbreak + 1) = lay.nsyst + 1;
}

namespace {

// Line-break section of system s.
int sectionof(const Layout& lay, int s) {
    int k = 0;
    while (k < lay.nlbreak && lay.lbsys(k + 1) <= s) ++k;
    return k;
}

// Title allowance of the first page: glue weight u and height v in interlines.
void titleallowance(const Layout& lay, int titleflags, double& u, double& v) {
    double il = 4.0 / lay.musicsize;
    u = 0.0;
    v = 0.0;
    if (titleflags == 0) return;
    if (titleflags & kTitleInstrument) {
        u += 0.4;
        v += 12 * il;
    }
    if (titleflags & kTitleTitle) {
        u += 0.4;
        v += 21 * il;
    }
    if (titleflags & kTitleComposer) {
        u += 0.2;
        v += 12 * il;
    } else {
        u += 0.4;
    }
}

struct FirstPage {
    bool first = true;
    int titleflags = 0;
    bool heading = false;
    double interfac = -1.0;
};

// Glue between systems and staff distance of a page of t systems starting
// at system s0, solving a r + G q = w with q = 1.071 r + 2.714.
PageLayout pagespacing(const Layout& lay, int s0, int t, FirstPage& fp) {
    int g = 0;
    for (int s = s0; s < s0 + t; ++s) g += lay.sectgaps(sectionof(lay, s));
    double u = 0.0, v = 0.0;
    if (fp.first) titleallowance(lay, fp.titleflags, u, v);
    double a = u + t - 1.0 + 0.5 + 0.25;
    double w = lay.pageheightpt * 4.0 / lay.musicsize - v - 4.0 * (t + g) - 4.0 * (t - 1);
    if (lay.firstclefflag) w -= 1.6 * (t - 1);
    if (fp.first && fp.heading && fp.titleflags == 0) w -= 5.0;
    if (lay.figureflag) w -= 5.7 * t;
    double r = (w - 2.714 * g) / (a + 1.071 * g);
    double q = (2.714 * a + 1.071 * w) / (a + 1.071 * g);
    double f = lay.interfac;
    if (fp.first && fp.interfac > 0.0) f = fp.interfac;
    fp = FirstPage{false, 0, false, -1.0};
    return PageLayout{t, std::max(0.5 * r, 0.0), (q + 4.0) * f};
}

}  // namespace

void layoutpages(Layout& lay) {
    FirstPage fp{true, lay.titleflags, lay.headingflag, lay.firstinterfac};
    int ipage = 0;
    int s0 = 1;
    for (int k = 1; k <= lay.npbreak + 1; ++k) {
        int np = lay.pbpage(k) - lay.pbpage(k - 1);
        int ns = lay.pbsys(k) - lay.pbsys(k - 1);
        if (np < 1) continue;
        int m = (ns - 1) / np + 1;
        int nless = np * m - ns;  // pages that get one system fewer
        for (int i = 1; i <= np; ++i) {
            int t = i <= nless ? m - 1 : m;
            lay.page(++ipage) = pagespacing(lay, s0, t, fp);
            s0 += t;
        }
    }
    lay.firstinterfac = -1.0;
}

namespace {

double cumwidth(const LazyTable<double, kMaxBars + 1>& cum, int i) { return i <= 0 ? 0.0 : cum(i); }

// Last bar of system s: the bar at which the running width comes nearest to
// the target (the shorter system on a tie), kept inside the line-break
// section and leaving at least one bar to every later system.
int chooseend(const Layout& lay, const LazyTable<double, kMaxBars + 1>& cum, int s, int b0, int lbar, int zsys,
              double indent, bool indented) {
    double rest = cumwidth(cum, lbar - 1) - cumwidth(cum, b0);
    double target = indented ? (1.0 - indent) * rest / ((zsys - s) - indent) : rest / (zsys - s);
    int e = b0 + 1;
    while (e < lay.ibarcnt &&
           std::fabs(target - (cumwidth(cum, e) - cumwidth(cum, b0))) >
               std::fabs(target - (cumwidth(cum, e + 1) - cumwidth(cum, b0))))
        ++e;
    int sectionlast = lbar - 1 - (zsys - s - 1);
    if (s == zsys - 1) e = lbar - 1;
    e = std::min(e, std::max(sectionlast, b0 + 1));
    e = std::min(e, lay.ibarcnt - (lay.nsyst - s));
    if (s == lay.nsyst) e = lay.ibarcnt;
    return std::max(e, b0 + 1);
}

// A justification that wrote no message is kept for the next run that
// gives the system the same bars and indentation.
// The system's movement indentation (which depends on its number alone)
// replaces the justification's.
void justifyonce(Io& io, Layout& lay, int s, int firstbar, int lastbar, double indent, double movindent) {
    std::vector<JustifiedFrom>& last = lay.memo.lastjustified;
    const auto at = static_cast<std::size_t>(s - 1);
    // The system keeps the bars it had in the last run: its values stand,
    // the movement indentation among them.
    if (at < last.size() && last[at].same(firstbar, lastbar, indent)) return;
    if (last.size() <= at) last.resize(at + 1);
    std::vector<std::vector<Justified>>& known = lay.memo.justified;
    const auto from = static_cast<std::size_t>(firstbar);
    if (known.size() <= from) known.resize(from + 1);
    for (const Justified& j : known[from])
        if (j.s == s && j.from.same(firstbar, lastbar, indent)) {
            lay.sys(s) = j.sys;
            lay.sys(s).indent = movindent;
            last[at] = j.from;
            return;
        }
    last[at] = JustifiedFrom{};
    std::size_t writes = io.nwrites;
    justifysystem(io, lay, s, firstbar, lastbar, indent);
    bool quiet = io.nwrites == writes;
    if (quiet) known[from].push_back(Justified{s, JustifiedFrom{firstbar, lastbar, indent}, lay.sys(s)});
    lay.sys(s).indent = movindent;
    if (quiet) last[at] = JustifiedFrom{firstbar, lastbar, indent};
}

}  // namespace

void layoutsystems(Io& io, Layout& lay, bool firstcall) {
    // The running widths serve only the first run's choice of the breaks.
    auto cum = std::make_unique<LazyTable<double, kMaxBars + 1>>();
    if (firstcall)
        for (int i = 1; i <= lay.ibarcnt; ++i) (*cum)(i) = cumwidth(*cum, i - 1) + lay.barwidth(i);
    // The reading's tables are only read here (a read of an entry never
    // written costs no storage).
    const Layout& in = lay;
    int section = 0;
    int nextmov = 1;
    int b0 = 0;
    for (int s = 1; s <= lay.nsyst; ++s) {
        if (section < lay.nlbreak && s == in.lbsys(section + 1)) ++section;
        int lbar = in.lbbar(section + 1);
        int zsys = in.lbsys(section + 1);
        bool indented = s == 1;
        double indent = s == 1 ? lay.indentfrac : 0.0;
        double movindent = 0.0;
        while (nextmov <= lay.nmovement && in.movsys(nextmov) < s) ++nextmov;
        if (nextmov <= lay.nmovement && in.movsys(nextmov) == s) {
            movindent = in.movindent(nextmov);
            indent = movindent;
            indented = true;
            ++nextmov;
        }
        int e = firstcall ? chooseend(lay, *cum, s, b0, lbar, zsys, indent, indented) : b0 + in.nbarsys(s);
        if (e <= b0 || e > lay.ibarcnt || (s == lay.nsyst && e != lay.ibarcnt))
            internalstop("bars per system do not add up at system " + std::to_string(s));
        if (firstcall) lay.nbarsys(s) = e - b0;
        if (firstcall || in.sysendbar(s) != e) lay.sysendbar(s) = e;
        justifyonce(io, lay, s, b0 + 1, e, indent, movindent);
        b0 = e;
    }
}

}  // namespace qtv
