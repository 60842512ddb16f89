// Where the second-pass driver meets the parts of the second pass that are
// connected to it one by one: the layout records of the first pass, the note
// reader, the bar typesetter and the postscript slur breaks. Each hook is the
// one place to change when its part is connected.
#pragma once

#include "../include/run.h"

namespace qtv {

// Takes the layout records of the first pass into run.ws.lay.
void loadlayoutrecords(Run& run);

// Reads the next input block into run.sm; false at the end of the source.
bool readnextblock(Run& run);

// The timeline, beams and notes of bar ibar of the block, of length barlength.
void typesetbar(Run& run, int ibar, int barlength);

// Closes (phase false) or reopens (phase true) the open postscript slurs at
// a line break, and inverts the phase.
void pslinebreak(Run& run, bool& phase);

struct BarView;

// What the bar typesetter left from the previous bar for the bar-start
// space check: overhangs, after-grace shortfalls and the last section.
void previousbar(Run& run, BarView& bar);

}  // namespace qtv
