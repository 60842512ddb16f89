// Helpers the second-pass symbol readers share.
#pragma once

#include <string_view>

#include "../include/secondpasscontext.h"
#include "cursor.h"

namespace qtv {

Cursor spcursor(const SecondPassContext& ctx);
// Index of the voice's next note, where symbols written before a note store
// their flags.
int nextnote(const ScoreModel& sm, int ivx);
// A block list is full: the block is refused rather than anything overwritten.
[[noreturn]] void listfull(Io& io, std::string_view what);

// A plain "X" shift that met "|" or "/" before its note goes to the bar's end.
void movependingshift(const SecondPassContext& ctx);

// A comment line ("%" in column 1): skipped, and copied to the TeX output
// as a comment when it holds a bar number or similar.
void spcomment(const SecondPassContext& ctx);

// Notes and rests, and a stand-alone "." or "," (ch on the letter or mark).
void spnote(const SecondPassContext& ctx);
void sppairmark(const SecondPassContext& ctx);

// Bar-level symbols (second pass), each with ch on the symbol's letter.
void spmeter(const SecondPassContext& ctx);
void spclef(const SecondPassContext& ctx);
void spkey(const SecondPassContext& ctx);
void sprepeat(const SecondPassContext& ctx);
void spvolta(const SecondPassContext& ctx);
void spwidth(const SecondPassContext& ctx);
void spshift(const SecondPassContext& ctx);

}  // namespace qtv
