// The extra-space pre-scan: before a spacing section is written, crowded
// notes (accidentals, chord heads set off, clef changes, arpeggios) get
// extra skips in front of them.
#pragma once

#include "../include/run.h"

namespace qtv {

// Records the extra skips of spacing section ib of the bar.
void prescansection(Run& run, int ib);

}  // namespace qtv
