// The ornament symbol "o" (one letter, its continuation, shifts and the
// repeat mark ":"), the breath and caesura marks "ob" and "oc", and the
// arpeggio mark "?": each decorates the note just read, or the chord note
// read after it.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// First pass: checks the symbol (ch on the "o"). Between the notes of an
// xtuplet fermata and segno are refused.
void fpornament(const FirstPassContext& ctx, bool inxtup = false);
// Second pass: sets the ornament's bit on the note or chord note, and
// appends its trill, shift or breath entry (ch on the "o").
void spornament(const SecondPassContext& ctx);

// The arpeggio mark, both passes (ch on the "?"). Between the notes of an
// xtuplet its messages have the short form.
void fparpeggio(const FirstPassContext& ctx, bool inxtup = false);
void sparpeggio(const SecondPassContext& ctx);

}  // namespace qtv
