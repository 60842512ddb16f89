// Dynamic marks and hairpins.
#pragma once

#include <string>
#include <vector>

#include "../include/barcontext.h"

namespace qtv {

// The dynamic marks and hairpin ends at note ip of voice ivx, drawn with
// duration dur: one macro per mark, each with its height and horizontal
// shift, appended to the bar's output line.
void writedynamics(const BarContext& ctx, int ivx, int ip, int dur);

// Replaces, in the nearest line from the end of body that holds search, the
// first occurrence of search by repl. Returns false when no line holds it.
bool backsubst(std::vector<std::string>& body, const std::string& search, const std::string& repl);

}  // namespace qtv
