#include "firstpass.h"

namespace qtv {

// The header reader, block parser and layout are called from here as they
// are built; until then the pass only records that it ran.
void firstpass(Run& /*run*/, bool& firstcall) { firstcall = false; }

}  // namespace qtv
