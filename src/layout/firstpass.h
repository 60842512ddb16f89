// The first pass: checks the source, measures the bars and lays them out.
#pragma once

#include "../include/run.h"

namespace qtv {

// firstcall is true on the first run of the pass in a compile; the pass sets
// it to false.
void firstpass(Run& run, bool& firstcall);

}  // namespace qtv
