// A clef change inside the bar: at the start of its section the staff's
// clef is stored (and its "\setclef" line written); at the note the clef
// macro is appended.
#pragma once

#include "../include/run.h"

namespace qtv {

void storeclefchange(Run& run, int ivx, int ip);
void writeclefchange(Run& run, int ivx, int ip);

}  // namespace qtv
