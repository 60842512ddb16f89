// The second pass: writes the TeX of every block, bar, system and page.
#pragma once

#include "../include/run.h"

namespace qtv {

// In output mode the TeX file is written; in measuring mode nothing is.
void secondpass(Run& run, bool outputmode);

}  // namespace qtv
