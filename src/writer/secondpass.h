// The second pass: writes the TeX of every block, bar, system and page.
#pragma once

#include <functional>

#include "../include/secondpasscontext.h"

namespace qtv {

// In output mode the TeX file is written; in measuring mode nothing is, and
// only the points per unit of each system (ctx.ws.sysppu) are found.
void secondpass(const SecondPassContext& ctx, bool outputmode);

// The steps of the pass: its start (header re-read, preamble), the reset
// before each block is read, the bars of a block read into ctx.sm, and the
// end of the source (last system, piece end, assembly).
void startsecondpass(const SecondPassContext& ctx, bool outputmode);
void startblock(const SecondPassContext& ctx);
// What writes the notes of bar ibar of the block (of length barlength) between
// the frame's bar-start and bar-end text: the bar typesetter in a compile; a
// test of the frame alone may give another.
using BarNotesWriter = std::function<void(const SecondPassContext&, int ibar, int barlength)>;
void writeblock(const SecondPassContext& ctx);
void writeblock(const SecondPassContext& ctx, const BarNotesWriter& notes);
void endsecondpass(const SecondPassContext& ctx);

}  // namespace qtv
