// Recording of the forced line, page and movement breaks that the block
// parser finds, for the layout of systems and pages. Each returns false when
// its list is full (kMaxBreaks entries), so that the caller can refuse the
// symbol at its column.
#pragma once

#include "../include/layout.h"

namespace qtv {

// A line break: system sys begins with bar; the section it starts has
// nstaff - 1 staff gaps per system.
bool addlinebreak(Layout& lay, int sys, int bar, int nstaff);

// A page break: page begins with system sys.
bool addpagebreak(Layout& lay, int page, int sys);

// A movement break at system sys; without its own indentation it takes the
// previous movement's, or the header's for the first movement.
bool addmovement(Layout& lay, int sys, bool hasindent, double indent);

}  // namespace qtv
