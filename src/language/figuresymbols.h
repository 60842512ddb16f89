// Figured-bass figures: a symbol of figure characters (a digit or one of
// "#-nx_" first), optionally with a vertical offset after "+"; a figure
// that starts with "x" floats a given time after the start of its note.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// First pass: checks the figure (ch on its first character). Between the
// notes of an xtuplet only the first note may carry one, and it may not
// float; firstxtupnote tells whether the figure follows the first note.
void fpfigure(const FirstPassContext& ctx, bool inxtup = false, bool firstxtupnote = false);
// Second pass: appends the figure of voice 1 to the block's list; other
// voices skip it (ch on its first character).
void spfigure(const SecondPassContext& ctx);

}  // namespace qtv
