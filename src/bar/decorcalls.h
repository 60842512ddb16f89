// Call points from the bar writer into the decoration writers (slurs,
// grace notes, ornaments, dynamics, figures, chords, marks) and the MIDI
// recorder. The bar writer calls each only when the note carries what it
// writes.
#pragma once

#include "../include/run.h"

namespace qtv {

// MIDI: per-voice state cleared at the bar start, and one note recorded.
void midibarstartcall(Run& run);
void midinotecall(Run& run, int ivx, int ip);
void midibarendcall(Run& run);
// The key note ip of voice ivx (and its chord notes) sound in: a key change
// later in the bar or the block has not come yet.
int midinotekey(Run& run, int ivx, int ip);

// Decorations in front of and after note ip of voice ivx; each appends to
// the output line.
void writeslurs(Run& run, int ivx, int ip);
void writegracebefore(Run& run, int ivx, int ip);
void writegraceafter(Run& run, int ivx, int ip);
void writegraceslurstart(Run& run, int ivx, int ip);
void writedynamics(Run& run, int ivx, int ip);
void preparechordaccidentals(Run& run, int ivx, int ip);
void writechordnotes(Run& run, int ivx, int ip, int dur);
void writeornaments(Run& run, int ivx, int ip);
void writeaccidentaloffset(Run& run, int ivx, int ip);
void writedotshifts(Run& run, int ivx, int ip);
void writeuserspace(Run& run, int ivx, int ip, bool before);
void writemark(Run& run, int ivx, int ip);
void writebcmark(Run& run, int ivx, int ip);
// A clef change inside the bar: at the start of its section the staff's
// clef is stored (and its "\setclef" line written); at the note the clef
// macro is appended.
void storeclefchange(Run& run, int ivx, int ip);
void writeclefchange(Run& run, int ivx, int ip);
void writeliteral(Run& run, int ivx, int ip);
void writefigures(Run& run, int ivx, double upto);

// The extra-space pre-scan of a section: records extra skips in front of
// crowded notes.
void prescansection(Run& run, int ib);

}  // namespace qtv
