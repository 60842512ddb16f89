// Slurs and ties: the slur-font and postscript marks that start or end at a
// note, with their TeX slur numbers, directions, heights and offsets.
#pragma once

#include <string>

#include "../include/barcontext.h"

namespace qtv {

// Slur and tie marks that start or end at note ip of voice ivx: pairs each
// end with its start, takes and releases the TeX slur numbers, appends the
// macros to the bar's output line, removes the finished pairs from the slur
// list, and passes ties on to the MIDI recorder.
void writeslurs(const BarContext& ctx, int ivx, int ip);

// The highest free slot of the twelve TeX slur numbers, which is the lowest
// free number; with all twelve in use the run stops.
int freeslurslot(const BarContext& ctx);

// "u" or "d": the side of a slur on a single note at level against the
// middle line mid.
char slurupdown(int level, int mid, bool midlinedown);

// Narrowest field width for x written with one decimal (".8", "-.8", "1.6").
int fwidth1(double x);

// The TeX slur number of slot k: a digit, or "{10}" and "{11}".
std::string slurnumber(int k);

}  // namespace qtv
