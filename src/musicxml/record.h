// Records the score for the MusicXML copy while the second pass writes it:
// the parts at the start, then every bar from the score model as the bar
// writer has laid it out (its timeline and its beams), before its TeX.
#pragma once

#include "../include/barcontext.h"
#include "../include/musicxml.h"

namespace qtv {

// Fresh copy with one part per instrument of the header (the top
// instrument first); the run's switch and the title stay.
void mxstart(MusicXmlState& mx, const WriterState& ws);

// What the bar-line writers know of the next bar.
void mxframe(MusicXmlState& mx, const MxFrame& frame);

// Records the bar whose timeline and beams have just been built.
void mxrecordbar(MusicXmlState& mx, const BarContext& ctx);

// After the last bar: the piece's last bar line from the end symbol of its
// last block ('E' none, 'r', 'd', 'b', 'z') and an open volta closed.
void mxfinish(MusicXmlState& mx, char endsym);

// The MusicXML clef (sign and line) for the middle-line level of a clef.
struct MxClefSign {
    char sign = 'G';
    int line = 2;
};
MxClefSign clefsign(int midlevel);

// Semitones by which the key (sharps, or minus flats) raises the natural
// note of a level.
int keyalter(int level, int key);

}  // namespace qtv
