// The second pass's note reader: reads one input block into the score model.
#pragma once

#include "../include/run.h"

namespace qtv {

// Reads one input block, every staff and voice, into run.sm. The caller has
// reset each staff (resetstaff) and the block lists. Returns false when the
// source held no further block.
bool readblock(Run& run);

// Call point for the MIDI command "I" of the second pass; the MIDI reader is
// connected here. Reads the rest of the symbol.
void spmidicommand(Run& run);

}  // namespace qtv
