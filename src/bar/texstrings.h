// Literal TeX strings that stand in a bar, written at their note.
#pragma once

#include "../include/run.h"

namespace qtv {

// The TeX strings stored at note ip of voice ivx.
void writeliteral(Run& run, int ivx, int ip);

}  // namespace qtv
