// The extra-space pre-scan: before a spacing section is written, crowded
// notes (accidentals, chord heads set off, grace notes, clef changes,
// arpeggios, and what the previous note leaves sticking out) get extra
// skips in front of them.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// Records the extra skips of spacing section ib of the bar; clefs tells
// whether clef changes start in the section. On the way it sets the big
// accidental form of notes with room for it, each grace group's left shift
// and each voice's mid-bar clef offset.
void prescansection(const BarContext& ctx, int ib, bool clefs);

// Adds the point shift recorded for bar time t to the extra skip there,
// or records it as a skip of its own.
void addpointshift(const BarContext& ctx, double t);

}  // namespace qtv
