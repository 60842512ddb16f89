// The end of one line of music and the start of the next: a plain line
// break, a break with a new key or meter, a page break, a new movement.
#pragma once

#include "../include/secondpasscontext.h"
#include "barview.h"

namespace qtv {

// Writes the TeX between the last bar of a system and the first bar of
// system s >= 2 (bar), and makes the state changes that go with it.
void systemtransition(const SecondPassContext& ctx, BarView& bar);

// Call point of the writer of the psslurs header.
void psslursheader(const SecondPassContext& ctx);

}  // namespace qtv
