// The beam writers as the bar writer and the timeline see them: grouping, the
// beams found in a bar, stem direction and the macros at each beamed note.
#pragma once

#include "../include/run.h"

namespace qtv {

// Forced and automatic beams of voice ivx in the current bar, found after
// the timeline is built.
void groupbeams(Run& run, int ivx);

// Beams recorded for voice ivx in the bar, and the first and last note of
// beam ib.
int nbeamsof(const Run& run, int ivx);
int beamfirstof(const Run& run, int ivx, int ib);
int beamlastof(const Run& run, int ivx, int ib);

// Stem letter ('u' or 'l') of a single note of staff iv.
char stemdirof(Run& run, int iv, int ivx, int ip);

// Resets the beam writers' per-voice state at the start of a bar.
void startbeams(Run& run);

// The beam writers: each leaves its macro text in run.bs.notestr.
void writebeamstart(Run& run, int ivx, int ip);
void writebeamfirst(Run& run, int ivx, int ip);
void writebeammiddle(Run& run, int ivx, int ip);
void writebeamend(Run& run, int ivx, int ip);

}  // namespace qtv
