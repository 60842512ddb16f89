// Clef changes: the staff's stored clef with the "\setclef" line of its
// instrument, and the clef macro inside a note group. A change inside the
// bar stores the clef at the start of its section and appends the macro at
// the note; the bar-start writer uses the same two.
#pragma once

#include <string>

#include "../include/barcontext.h"

namespace qtv {

// Records clef code `code` for `staff` and, in output mode, writes the
// "\setclef" line of the instrument that owns the staff.
void wsclef(const BarContext& ctx, int staff, int code);

// The clef macro of a change inside a note group, 10 characters.
std::string clefchange(int code);

void storeclefchange(const BarContext& ctx, int ivx, int ip);
void writeclefchange(const BarContext& ctx, int ivx, int ip);

}  // namespace qtv
