// The first pass's block parser: checks the symbols of one input block and
// fills the first-pass note tables.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"

namespace qtv {

// Sets the first pass's timing, key and reading state from the header; called
// once per first pass, after readheader.
void startfirstpass(const FirstPassContext& ctx);

// Resets the per-block tables before a block (every staff one voice, empty
// note tables, voice 1 current).
void resetfpblock(const FirstPassContext& ctx);

// Reads one symbol (a whole voice end with its checks counts as one). The
// driver keeps fp.ibarcnt (bars before the block) and fp.baroffset (bars
// shown = counted - baroffset) up to date; reports name the bar with them.
// Returns true while the block goes on; false when the block is complete or
// the source has ended (ctx.fp.endofsource).
bool blockparse(const FirstPassContext& ctx);

// Call points of the MIDI subsystem in the first pass (the reader of the
// command "I", which reads the rest of its symbol, and the mark of a staff
// that has two voices). They are connected to the MIDI reader here.
void fpmidicommand(const FirstPassContext& ctx);
void fpmiditwovoices(const FirstPassContext& ctx, int iv);

}  // namespace qtv
