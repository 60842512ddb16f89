// Grace notes: the groups written in front of a main note and after it.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// The grace groups written in front of note ip of voice ivx: a "W" group
// of the previous note, then the note's own groups, each with the slur to
// the note when it has one. The groups' left shifts come from the bar's
// extra-space scan.
void writegracebefore(const BarContext& ctx, int ivx, int ip);
// The "A" or "W" groups of note ip written after it (right after the note,
// or at the bar's end); missing is the message of the stop when the note
// has none.
void writegraceafter(const BarContext& ctx, int ivx, int ip, const char* missing);
// The start, on note ip, of the slur to its "A" or "W" group: takes a free
// slur number and keeps it on the note for the group.
void writegraceslurstart(const BarContext& ctx, int ivx, int ip);

}  // namespace qtv
