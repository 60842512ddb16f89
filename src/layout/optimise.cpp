/*
 * Evens out the systems' points per unit by moving one bar at a time between systems and rerunning
 * the passes to measure the result. optimise takes a baseline and then repeats search, which ranks
 * the systems with sortsys, tries moves through runtrial and keeps the first one that lowers the
 * spread from ppustats. The bar counts reach the passes through lay.nbarsys, which each trial
 * overwrites, so after a rejected trial only best still holds the accepted counts.
 */
#include "optimise.h"

#include <cmath>
#include <string>

#include "../source/format.h"
#include "../source/messages.h"

namespace qtv {

// The spread is the root of n * sumsq / sum^2 - 1, which needs no second loop over the deviations.
// For 1 and 3 the sums are 4 and 10, so 2 * 10 / 16 - 1 = 0.25 gives a spread of 0.5 around a mean
// of 2. Empty input gives 0 for both.
void ppustats(const std::vector<double>& x, double& mean, double& spread) {
    // Single-precision sums, as the measure was defined with.
    float sum = 0.0f;
    float sumsq = 0.0f;
    for (double v : x) {
        sum += static_cast<float>(v);
        sumsq += static_cast<float>(v * v);
    }
    float n = static_cast<float>(x.size());
    mean = x.empty() ? 0.0 : static_cast<double>(sum / n);
    float r = sum != 0.0f ? n * sumsq / (sum * sum) - 1.0f : 0.0f;
    // Rounding in the float sums can take r just below 0 when the values are nearly equal, and the
    // root would then be NaN.
    spread = std::sqrt(static_cast<double>(r > 0.0f ? r : 0.0f));
}

std::vector<int> sortsys(const std::vector<double>& x) {
    int n = static_cast<int>(x.size());
    std::vector<int> order(x.size());
    for (int i = 1; i <= n; ++i) order[static_cast<std::size_t>(i - 1)] = i;
    auto at = [&](int i) -> int& { return order[static_cast<std::size_t>(i - 1)]; };
    auto val = [&](int sys) { return x[static_cast<std::size_t>(sys - 1)]; };
    // Only the system numbers are exchanged and x keeps its order: 5, 2, 9 gives 2, 1, 3.
    for (int i = 1; i <= n - 1; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (val(at(i)) > val(at(j))) std::swap(at(i), at(j));
    return order;
}

namespace {

// The loop's inputs and its count of measuring runs.
struct Search {
    Io& io;
    Layout& lay;
    bool& firstcall;
    const OptimisePasses& passes;
    int ncalls = 0;
};

struct Trial {
    std::vector<int> bars;    // bars per system, system 1 first
    std::vector<double> ppu;  // points per unit the second pass found
    double mean = 0.0;
    double spread = 0.0;
};

// Lays the bars out as given, then measures every system.
Trial runtrial(Search& sr, const std::vector<int>& bars, bool runfirst) {
    Layout& lay = sr.lay;
    for (std::size_t s = 0; s < bars.size(); ++s) lay.nbarsys(static_cast<long>(s) + 1) = bars[s];
    // Without this run the measurement would not see the new counts; the baseline can skip it
    // because its counts were read from lay itself.
    if (runfirst) sr.passes.first(sr.firstcall);
    Trial t;
    t.bars = bars;
    t.ppu = sr.passes.measure();
    ++sr.ncalls;
    ppustats(t.ppu, t.mean, t.spread);
    return t;
}

std::vector<int> currentbars(const Layout& lay) {
    std::vector<int> bars;
    for (int s = 1; s <= lay.nsyst; ++s) bars.push_back(lay.nbarsys(s));
    return bars;
}

// Five blanks, then up to 20 counts in fields of 3 per line.
void barlines(Io& io, const std::vector<int>& bars) {
    for (std::size_t i = 0; i < bars.size(); i += 20) {
        std::string line = "     ";
        for (std::size_t k = i; k < bars.size() && k < i + 20; ++k) line += fmti(bars[k], 3);
        conraw(io, line);
        lograw(io, line);
    }
}

std::string real(double v) { return fmtf(v, 0, 6); }

// One search over the systems, loosest first; true when a trial was
// accepted (best then holds it).
bool search(Search& sr, Trial& best) {
    Io& io = sr.io;
    const int n = static_cast<int>(best.bars.size());
    std::vector<int> order = sortsys(best.ppu);
    for (int k = n; k >= 1; --k) {
        int up = order[static_cast<std::size_t>(k - 1)];
        logmsg(io, "isysu= " + std::to_string(up));
        if (best.ppu[static_cast<std::size_t>(up - 1)] < best.mean) continue;
        for (int j = 1; j <= n; ++j) {
            int down = order[static_cast<std::size_t>(j - 1)];
            // The system giving up a bar lies at or below the mean, differs from the one taking it
            // and must keep at least one bar.
            if (best.ppu[static_cast<std::size_t>(down - 1)] > best.mean || down == up ||
                best.bars[static_cast<std::size_t>(down - 1)] == 1)
                continue;
            // Each trial starts from the accepted counts, so rejected moves do not add up. One
            // count rises and one falls, which keeps the total: 4 and 5 become 5 and 4.
            std::vector<int> bars = best.bars;
            ++bars[static_cast<std::size_t>(up - 1)];
            --bars[static_cast<std::size_t>(down - 1)];
            Trial t = runtrial(sr, bars, true);
            // An equal spread is rejected as well, so a move that gains nothing is not accepted.
            if (t.spread >= best.spread) continue;
            best = t;
            logmsg(io, "Improved with iup,idown,devnorm: " + std::to_string(up) + " " + std::to_string(down) +
                               " " + real(best.spread));
            barlines(io, best.bars);
            // order was ranked from the previous ppu values, so the next move needs a new search.
            return true;
        }
    }
    return false;
}

}  // namespace

void optimise(Io& io, Layout& lay, bool& firstcall, const OptimisePasses& passes) {
    if (lay.nsyst > kMaxOptimSystems) {
        logmsg(io, "Sorry, cannot optimize more than 125 systems");
        abortrun();
    }
    int numit = 1;
    Search sr{io, lay, firstcall, passes};
    logmsg(io, "Starting an iteration");
    // The driver has just run the first pass of the first iteration.
    Trial best = runtrial(sr, currentbars(lay), false);
    const double devnorm0 = best.spread;
    const std::vector<int> initbars = best.bars;
    while (numit <= kMaxImprovements && search(sr, best)) {
        // numit ends one above the number of accepted moves: three moves and a failed search give
        // 4, and stopping at the limit of 200 moves gives 201.
        ++numit;
        if (numit > kMaxImprovements) break;
        logmsg(io, "Starting an iteration");
        best = runtrial(sr, best.bars, true);
    }
    logmsg(io, "Optimum located, numit: " + std::to_string(numit) + ",  ncalls: " + std::to_string(sr.ncalls));
    logmsg(io, "Final error: " + real(best.spread) + ", initial error: " + real(devnorm0));
    // A fall from 0.20 to 0.15 counts as 25 percent; an initial spread of 0 would divide by zero.
    double gain = devnorm0 != 0.0 ? (1.0 - best.spread / devnorm0) * 100.0 : 0.0;
    logmsg(io, "Percentage improvement: " + fmtf(gain, 0, 1));
    logmsg(io, "Initial bars/system:");
    barlines(io, initbars);
    logmsg(io, "Final bars/system:");
    barlines(io, best.bars);
    // The last trial may have been a rejected one whose counts are still in lay, so the best
    // counts go back before the output run.
    for (std::size_t s = 0; s < best.bars.size(); ++s) lay.nbarsys(static_cast<long>(s) + 1) = best.bars[s];
    passes.first(firstcall);
    passes.output();
}

}  // namespace qtv
