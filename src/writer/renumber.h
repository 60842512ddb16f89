// Keeps a block's notes addressed from the bar being written: the bar's
// first note of every voice gets index 1.
#pragma once

#include "../include/secondpasscontext.h"

namespace qtv {

// Notes that voice ivx has in the bars of the block before bar ibar's
// predecessor ends and ibar begins: the index shift of bar ibar.
int notesbefore(const ScoreModel& sm, int ivx, int ibar);

// Moves every voice's notes of bar ibar (>= 2) down to index 1, shifts the
// clef-change lists back by prevlen (the previous bar's length) and lowers
// the note indexes of the block lists to match.
void renumberbar(const SecondPassContext& ctx, int ibar, int prevlen);

}  // namespace qtv
