// The extra skips of a bar: room that what stands in front of a note needs
// beyond the space the spacing gives it, recorded by time in the bar and
// written as "\ask" in front of the notes at that time.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// Records an extra skip of width points at time t, measured against space
// (spacing units). A skip at the time of the last one keeps the larger
// width; a new one adds its width and space to the bar's running totals.
void addask(BarState& bs, double t, double width, double space, double& asksum, double& askspace);

// Adds width to the extra skip at time t + offset, which must be the start
// of one of the bar's spacing sections; a skip is recorded there when there
// is none yet.
void addasksection(Io& io, BarState& bs, double t, double offset, double width);

}  // namespace qtv
