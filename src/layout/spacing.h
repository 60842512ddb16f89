// The horizontal spacing model: notes get space by a square-root rule on
// their durations. Each bar is measured in spacing units; each system then
// learns how many points a unit is worth and how far its spacing must be
// flattened when its shortest notes would get too little room.
#pragma once

#include "../include/layout.h"
#include "../include/source.h"
#include "../spacing/spacingrules.h"

namespace qtv {

// Spacing duration of note ip of bar voice j: its own duration, or its share
// of the xtuplet it belongs to.
double fnote1(const BarNotes& bar, int j, int ip);

// Measures bar ibar of lenbar time units: fills lay.inc, appends the bar's
// spacing entries (ientry(ibar) must be set; ientry(ibar + 1) is set) and its
// shortdur; returns the bar's summed run spaces.
double measurebar(Io& io, Layout& lay, const BarNotes& bar, int ibar, int lenbar);

// Factor of the increment k of duration dt; from as for the rule.
inline double notefactor(const Increments& inc, int k, double dt, int from = 1) {
    return notefactor(inc.time, inc.fdur, inc.ninc, k, dt, from);
}

// The inputs of the flattening solver.
struct FlatProblem {
    int firstentry = 1;
    int lastentry = 0;
    double a = 0.0;  // available width over the minimum space
    double b = 0.0;  // bar allowances and extra units
    double p = 0.0;  // shortest note
    double q = 0.0;  // longest increment
    double start = 0.0;
};

// Newton iteration for the flattening exponent; on failure reports it and
// gives 0 (and flatscale 1).
void findeonk(Io& io, const Layout& lay, const FlatProblem& fp, double& flatexp, double& flatscale);

// Justifies system isys (bars firstbar..lastbar), filling lay.sys(isys).
void justifysystem(Io& io, Layout& lay, int isys, int firstbar, int lastbar, double indent);

}  // namespace qtv
