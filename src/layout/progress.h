// The progress display of bar numbers on the console and in the log, shared
// by both passes: bar numbers are written side by side on one line until it
// would pass 80 columns.
#pragma once

#include "../include/source.h"

namespace qtv {

// Shows bar number b; col is the display column, 81 to force a new line.
void bardisplay(Io& io, int& col, int b);

// Shows the bars first..last of a multibar rest on a new line; the display
// column restarts at 0.
void mbrdisplay(Io& io, int& col, int first, int last);

}  // namespace qtv
