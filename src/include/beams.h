// Beam grouping and beam output state of the bar being written.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct BeamState {};

}  // namespace qtv
