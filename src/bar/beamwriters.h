// The beam writers as the bar writer and the timeline see them: grouping, the
// beams found in a bar, stem direction and the macros at each beamed note.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// Forced and automatic beams of voice ivx in the current bar, found after
// the timeline is built.
void groupbeams(const BarContext& ctx, int ivx);

// Beams recorded for voice ivx in the bar, and the first and last note of
// beam ib.
int nbeamsof(const BarContext& ctx, int ivx);
int beamfirstof(const BarContext& ctx, int ivx, int ib);
int beamlastof(const BarContext& ctx, int ivx, int ib);

// Stem letter ('u' or 'l') of a single note of staff iv.
char stemdirof(const BarContext& ctx, int iv, int ivx, int ip);

// Resets the beam writers' per-voice state at the start of a bar.
void startbeams(const BarContext& ctx);

// The beam writers: each leaves its macro text in ctx.bs.notestr.
void writebeamstart(const BarContext& ctx, int ivx, int ip);
void writebeamfirst(const BarContext& ctx, int ivx, int ip);
void writebeammiddle(const BarContext& ctx, int ivx, int ip);
void writebeamend(const BarContext& ctx, int ivx, int ip);

}  // namespace qtv
