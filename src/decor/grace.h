// Grace notes: the groups written in front of a main note and after it.
#pragma once

#include "../include/run.h"

namespace qtv {

// A grace group written in front of note ip of voice ivx.
void writegracebefore(Run& run, int ivx, int ip);
// An after-grace group written after note ip of voice ivx.
void writegraceafter(Run& run, int ivx, int ip);
// The slur from a grace group to its main note.
void writegraceslurstart(Run& run, int ivx, int ip);

}  // namespace qtv
