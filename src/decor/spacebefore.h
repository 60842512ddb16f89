// The space in front of a note back to the previous note of its voice, as
// the spacing of the bar's sections gives it.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// Space in spacing units in front of note ip of voice ivx, list entry k of
// section ib: the after-rule space for the voice's first note of the bar
// or a note at the time (rounded) of a mid-bar repeat (reptime, -1 for
// none); otherwise the columns of every section back to the previous
// note's start, each at its section's flattened step.
double eskb4(const BarContext& ctx, int ip, int ivx, int k, int ib, double afterrule, int reptime);

}  // namespace qtv
