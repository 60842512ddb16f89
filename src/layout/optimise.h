// The bars-per-system optimisation: bars move one at a time from tightly
// set systems to loosely set ones while the spread of the systems' points
// per spacing unit decreases; then both passes run once more for output.
#pragma once

#include <functional>
#include <vector>

#include "../include/layout.h"
#include "../include/source.h"

namespace qtv {

constexpr int kMaxOptimSystems = 125;
constexpr int kMaxImprovements = 200;

// The passes the loop reruns, handed over by the driver: the first pass, the
// second pass in measuring mode, giving the real points per spacing unit of
// each system (system 1 first), and the second pass in output mode.
struct OptimisePasses {
    std::function<void(bool& firstcall)> first;
    std::function<std::vector<double>()> measure;
    std::function<void()> output;
};

// Mean and relative spread (standard deviation over mean) of x.
void ppustats(const std::vector<double>& x, double& mean, double& spread);

// System numbers (1-based) by ascending x; equal values keep their order.
std::vector<int> sortsys(const std::vector<double>& x);

// The loop, entered after the first pass has run once (firstcall is then
// already false); ends after the final output run.
void optimise(Io& io, Layout& lay, bool& firstcall, const OptimisePasses& passes);

}  // namespace qtv
