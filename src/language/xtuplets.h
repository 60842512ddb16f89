// Xtuplets: the option "x" on a note and the notes that follow it, which
// share the duration given on the first note.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"
#include "cursor.h"
#include "notesymbol.h"

namespace qtv {

// First pass: c.ch is the "x" of the first note, entry ip. Checks the
// xtuplet's options and reads its later notes, each a new entry of no
// duration; the last one gets dur, the duration of the whole xtuplet.
void fpxtuplet(const FirstPassContext& ctx, Cursor& c, const NoteSymbol& first, int ip, int dur);

// Second pass: the same, recording the xtuplet's fields on its first note
// (entry ip) and its later notes in the score model.
void spxtuplet(const SecondPassContext& ctx, Cursor& c, int ip, int dur);

}  // namespace qtv
