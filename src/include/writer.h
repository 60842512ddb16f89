// Second-pass driver state: output mode, the TeX body, systems and pages being written.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct WriterState {};

}  // namespace qtv
