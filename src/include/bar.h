// The bar typesetter's working state: timeline, spacing sections, the TeX output line.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct BarState {};

}  // namespace qtv
