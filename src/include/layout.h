// First-pass timing, spacing, systems and pages, and the records handed to the second pass.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct Layout {};

}  // namespace qtv
