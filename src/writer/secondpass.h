// The second pass: writes the TeX of every block, bar, system and page.
#pragma once

#include "../include/run.h"

namespace qtv {

// In output mode the TeX file is written; in measuring mode nothing is, and
// only the points per unit of each system (run.ws.sysppu) are found.
void secondpass(Run& run, bool outputmode);

// The steps of the pass: its start (header re-read, preamble), the reset
// before each block is read, the bars of a block read into run.sm, and the
// end of the source (last system, piece end, assembly).
void startsecondpass(Run& run, bool outputmode);
void startblock(Run& run);
void writeblock(Run& run);
void endsecondpass(Run& run);

}  // namespace qtv
