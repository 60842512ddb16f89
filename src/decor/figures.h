// Figured bass: the figures that stand up to a time of the bar.
#pragma once

#include "../include/run.h"

namespace qtv {

// The figures of voice ivx that stand before time upto of the bar.
void writefigures(Run& run, int ivx, double upto);

}  // namespace qtv
