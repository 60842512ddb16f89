// Helpers the second-pass symbol readers share.
#pragma once

#include <string_view>

#include "../include/run.h"
#include "cursor.h"

namespace qtv {

Cursor spcursor(Run& run);
// Index of the voice's next note, where symbols written before a note store
// their flags.
int nextnote(const ScoreModel& sm, int ivx);
// A block list is full: the block is refused rather than anything overwritten.
[[noreturn]] void listfull(Io& io, std::string_view what);

// A plain "X" shift that met "|" or "/" before its note goes to the bar's end.
void movependingshift(Run& run);

// A comment line ("%" in column 1): skipped, and copied to the TeX output
// as a comment when it holds a bar number or similar.
void spcomment(Run& run);

// Notes and rests, and a stand-alone "." or "," (ch on the letter or mark).
void spnote(Run& run);
void sppairmark(Run& run);

// Bar-level symbols (second pass), each with ch on the symbol's letter.
void spmeter(Run& run);
void spclef(Run& run);
void spkey(Run& run);
void sprepeat(Run& run);
void spvolta(Run& run);
void spwidth(Run& run);
void spshift(Run& run);

}  // namespace qtv
