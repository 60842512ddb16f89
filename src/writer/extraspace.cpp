/*
 * Finds the points per spacing unit of a finished system and settles its open widths with such a
 * value. Call pointsperunit before settlesystem, which zeroes the sums it reads.
 */
#include "extraspace.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../spacing/spacingrules.h"

namespace qtv {

double pointsperunit(const WriterState& ws, double indent) {
    int n = ws.sysnbars;
    double free = freewidth(ws.lay.linewidthpt, indent, ws.musicsize, ws.sysfix, n) - ws.asksum;
    return pointsperunit(free, ws.lay.barallow, n, ws.syswtotal, -ws.askspace);
}

void settlesystem(WriterState& ws, double P) {
    for (int i = 1; i <= ws.asklist.count(); ++i) {
        const AskEntry& e = ws.asklist(i);
        double w = e.a / P - std::fabs(e.b);
        // Only a positive b stops at zero: with a 30 and P 5, b 8 gives 0, but b -8 gives -2.
        if (e.b > 0.0) w = std::max(w, 0.0);
        ws.askwidths.push_back(w);
    }
    for (int i = 1; i <= ws.hardlist.count(); ++i) {
        const HardEntry& e = ws.hardlist(i);
        ws.hardamounts.push_back(std::max(e.p - P * e.u, 0.0));
    }
    ws.asksum = 0.0;
    ws.askspace = 0.0;
    ws.asklist.clear();
    ws.hardlist.clear();
}

}  // namespace qtv
