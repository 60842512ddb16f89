// The grace group symbol "G": its options (count, beam multiplicity, stem
// direction, slur, slash, spacing, and the after-forms "A" and "W") and its
// grace notes.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// First pass: checks the symbol (ch on the "G").
void fpgrace(const FirstPassContext& ctx);
// Second pass: appends the group and its grace notes to the block's lists
// (ch on the "G").
void spgrace(const SecondPassContext& ctx);

}  // namespace qtv
