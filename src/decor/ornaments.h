// Ornaments and trills on notes and chord notes.
#pragma once

#include "../include/run.h"

namespace qtv {

// The ornaments of note ip of voice ivx.
void writeornaments(Run& run, int ivx, int ip);

}  // namespace qtv
