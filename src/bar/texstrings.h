// Literal TeX strings that stand in a bar, written at their note.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// Literal strings shorter than this join the note group's output line; a
// longer one gets a line of its own.
constexpr int kOwnLineLiteral = 71;

// The TeX strings stored at note ip of voice ivx.
void writeliteral(const BarContext& ctx, int ivx, int ip);

}  // namespace qtv
