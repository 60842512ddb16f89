// Dynamic marks and hairpins.
#pragma once

#include "../include/run.h"

namespace qtv {

// The dynamic marks and hairpin ends at note ip of voice ivx.
void writedynamics(Run& run, int ivx, int ip);

}  // namespace qtv
