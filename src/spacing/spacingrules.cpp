/*
 * Pure formulas without state; only fnotestop acts, by ending the run.
 */
#include "spacingrules.h"

#include <cmath>

#include "../source/messages.h"

namespace qtv {

double unitspace(double d) { return std::sqrt(0.5 * d); }

// A larger flatexp draws long and short notes together: with 0.5 and scale 1, duration 32 gets 2
// instead of 4, while duration 2 keeps 1.
double flatspace(double d, double flatexp, double flatscale) {
    return flatscale * std::pow(unitspace(d), 1.0 - flatexp);
}

void fnotestop(Io& io) {
    conmsg(io, "Program error in fnote, send source to Dr. Rix");
    abortrun();
}

double freewidth(double linewidth, double indent, double musicsize, double fixspace, int nbars) {
    return (1.0 - indent) * linewidth - (fixspace * musicsize + 0.4 * nbars);
}

double pointsperunit(double free, double barallow, int nbars, double units, double extra) {
    return free / (barallow * nbars + units + extra);
}

}  // namespace qtv
