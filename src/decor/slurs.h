// Slurs and ties: the slur-font and postscript marks that start, end or continue at a note.
#pragma once

#include "../include/run.h"

namespace qtv {

// Slur and tie marks that start or end at note ip of voice ivx.
void writeslurs(Run& run, int ivx, int ip);

// Closes (phase false) or reopens (phase true) the open postscript slurs at
// a line break, and inverts the phase.
void pslinebreak(Run& run, bool& phase);

}  // namespace qtv
