// The second pass's note reader: reads one input block into the score model.
#pragma once

#include "../include/secondpasscontext.h"

namespace qtv {

// Sets the score model's start values from the header and places the store
// on the first input block; called once per second pass.
void startnotereader(const SecondPassContext& ctx);

// The per-block resets: the block lists and every staff.
void resetblock(const SecondPassContext& ctx);

// Reads one input block, every staff and voice, into ctx.sm. The caller has
// made the per-block resets. Returns false when the source held no further
// complete block.
bool readblock(const SecondPassContext& ctx);

// Call points of the MIDI subsystem in the second pass (the reader of the
// command "I", which reads the rest of its symbol; the meter and key events
// of "m" and "K"). They are connected to the MIDI subsystem here.
void spmidicommand(const SecondPassContext& ctx);
void spmidimeter(const SecondPassContext& ctx);
void spmidikey(const SecondPassContext& ctx);

}  // namespace qtv
