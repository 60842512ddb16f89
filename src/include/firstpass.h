// The first-pass block parser's note tables and working state.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct FirstPassTables {};

}  // namespace qtv
