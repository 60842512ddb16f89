// The first pass's block parser: checks the symbols of one input block and
// fills the first-pass note tables.
#pragma once

#include "../include/run.h"

namespace qtv {

// Resets the per-block tables before a block (every staff one voice, empty
// note tables, voice 1 current).
void resetfpblock(Run& run);

// Reads one symbol (a whole voice end with its checks counts as one).
// Returns true while the block goes on; false when the block is complete or
// the source has ended (run.fp.endofsource).
bool blockparse(Run& run);

// Call point for the MIDI command "I" of the first pass; the MIDI reader is
// connected here. Reads the rest of the symbol.
void fpmidicommand(Run& run);

}  // namespace qtv
