// The dynamic symbol "D": a mark ("pp", "mf", ...), a hairpin start or end
// ("<", ">") or a text in double quotes, with optional vertical and
// horizontal offsets, on the note just read.
#pragma once

#include <string_view>

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// Index of a dynamic mark in the mark table: 1..12 for "pppp" to "ffff",
// 14 for "<", 15 for ">"; 0 when it is none of them.
int dynmarkindex(std::string_view mark);

// First pass: checks the symbol (ch on the "D").
void fpdynamic(const FirstPassContext& ctx);
// Second pass: appends the dynamic entry (and its text), opening or
// closing the voice's hairpin (ch on the "D").
void spdynamic(const SecondPassContext& ctx);

}  // namespace qtv
