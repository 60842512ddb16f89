// Chords: the layout of a chord's note heads (a second sets one head off to
// the other side of the stem), the arrangement of its accidentals in columns
// so that they do not collide, and the zero-width chord-note heads written
// before the main note.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// Modes of chordprep: the bar writer's pre-scan only measures, the writing
// pass stores the automatic accidental shifts.
constexpr int kChordMeasure = 0;
constexpr int kChordWrite = -1;

// Lays out the chord at main note ip of voice ivx with stem letter stem
// ('u' or 'l'): sets off the heads of seconds and arranges the accidentals.
// In measuring mode the result is the room the accidentals need to the left
// of the heads, in twentieths of a note-head width: 0 without accidentals,
// below 0 when none of them has to move, the largest manual shift when they
// are placed by hand.
int chordprep(const BarContext& ctx, int ivx, int ip, char stem, int mode);

// Step of the bar writer before a chord is written: chordprep in writing
// mode with the note's stem or beam direction.
void preparechordaccidentals(const BarContext& ctx, int ivx, int ip);

// Writes the chord notes of main note ip of voice ivx, whose duration class
// is dur, and hands them to the MIDI recorder.
void writechordnotes(const BarContext& ctx, int ivx, int ip, int dur);

}  // namespace qtv
