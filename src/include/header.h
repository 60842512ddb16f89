// The score header: staves, instruments, meter, pickup, key, pages, systems, size, indentation, names, clefs, path.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct Header {};

}  // namespace qtv
