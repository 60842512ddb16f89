// The score model of one input block, filled by the second-pass note reader.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct ScoreModel {};

}  // namespace qtv
