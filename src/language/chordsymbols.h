// The chord note symbol "z": a note head added to the note just read, with
// its own accidental, accidental shifts, dot shift and head placement.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// First pass: checks the symbol (ch on the "z").
void fpchordnote(const FirstPassContext& ctx);
// Second pass: appends the chord note to the block's list and marks its
// main note (ch on the "z").
void spchordnote(const SecondPassContext& ctx);

}  // namespace qtv
