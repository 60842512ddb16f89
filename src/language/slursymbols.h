// The slur and tie marks "(", ")", "{", "}", "s" and "t" with their IDs and
// options: their checks in the first pass and the slur-list entries the
// note reader records for them in the second.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// First pass. Called with the column on the slur letter (run.fp.col,
// run.fp.ch); returns with the column on the blank that ends the mark.
// Between the notes of an xtuplet the horizontal-shift message has its own
// wording. Every error ends the run.
void fpslur(const FirstPassContext& ctx, bool inxtup = false);

// Second pass, the same calling convention on run.sm.col and run.sm.ch.
void spslur(const SecondPassContext& ctx);

// Called by the note reader once a note or rest has been read: start marks
// written before it ("(", "{") take its level.
void spslurnote(const SecondPassContext& ctx);

// Called by the chord reader for a chord note of the current note: start
// marks written between the main note and the chord note belong to the
// chord note, so they move back onto the main note and take the chord
// note's level.
void spslurchordnote(const SecondPassContext& ctx, int level);

}  // namespace qtv
