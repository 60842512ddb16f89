// Breath marks, caesuras, arpeggios, dot shifts and user shifts.
#pragma once

#include "../include/run.h"

namespace qtv {

// Dot shifts of note ip of voice ivx, on a staff with two voices.
void writedotshifts(Run& run, int ivx, int ip);
// User shifts in front of (before) or after note ip of voice ivx.
void writeuserspace(Run& run, int ivx, int ip, bool before);
// An arpeggio at note ip of voice ivx.
void writemark(Run& run, int ivx, int ip);
// A breath mark or caesura at note ip of voice ivx.
void writebcmark(Run& run, int ivx, int ip);

}  // namespace qtv
