// Chords and accidentals: the chord notes written with their main note,
// their accidentals arranged in columns, and the offset of a main note's
// accidental.
#pragma once

#include "../include/run.h"

namespace qtv {

// Arranges the accidentals of the chord at note ip of voice ivx before the
// note is written.
void preparechordaccidentals(Run& run, int ivx, int ip);
// The chord notes that sound with note ip of voice ivx, of duration dur.
void writechordnotes(Run& run, int ivx, int ip, int dur);
// A main note's accidental moved off its default place.
void writeaccidentaloffset(Run& run, int ivx, int ip);

}  // namespace qtv
