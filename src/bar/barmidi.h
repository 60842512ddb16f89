// The bar writer's side of the MIDI recorder: each voice's notes recorded
// as they are written, with the bar's start and end.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// Per-voice state cleared at the bar start, one note recorded, the bar end.
void midibarstartcall(const BarContext& ctx);
void midinotecall(const BarContext& ctx, int ivx, int ip);
void midibarendcall(const BarContext& ctx);
// The key note ip of voice ivx (and its chord notes) sound in: a key change
// later in the bar or the block has not come yet.
int midinotekey(const BarContext& ctx, int ivx, int ip);

// Ties, from the slur writer, on the track of voice ivx (nothing when the
// voice has none): the start of its work on a note, a tie starting at level
// L (endedtoo when the note also ends a tie), a tie ending at level L.
void miditienotecall(const BarContext& ctx, int ivx);
void miditiestartcall(const BarContext& ctx, int ivx, int L, bool endedtoo);
void miditieendcall(const BarContext& ctx, int ivx, int L);

}  // namespace qtv
