// Postscript slurs and ties still open at a system break: each is ended at
// the end of the system and started again at the start of the next, each
// piece with the adjustments of its "s" options.
#pragma once

#include "../include/secondpasscontext.h"

namespace qtv {

// Writes one line per open slur, in slot order: the closing pieces when
// phase is false (end of a system), the opening pieces when it is true
// (start of the next). Inverts phase.
void pslinebreak(const SecondPassContext& ctx, bool& phase);

}  // namespace qtv
