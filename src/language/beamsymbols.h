// The forced-beam symbols "[" (with its options), "]", "]j", "][" and "]-[":
// their checks in the first pass and what the note reader records for them
// in the second.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// First pass. Called with the column on the "[" or "]" that starts the
// symbol (run.fp.col, run.fp.ch); returns with the column on the blank that
// ends it. Every error ends the run.
void fpbeamstart(const FirstPassContext& ctx);
void fpbeamend(const FirstPassContext& ctx);

// Second pass, the same calling convention on run.sm.col and run.sm.ch.
void spbeamstart(const SecondPassContext& ctx);
void spbeamend(const SecondPassContext& ctx);

// Repetition of a forced beam ("[:"): called by the note reader for the
// current voice just before a note (or an xtuplet) is read, which may open
// the next beam of the repetition, and just after its time has been added,
// which may close it.
void spbeamrepeatbefore(const SecondPassContext& ctx);
void spbeamrepeatafter(const SecondPassContext& ctx);

// Forgets the open "[j" and the repetitions; the second-pass driver calls it
// when it resets the block state.
void resetbeamreader(ScoreModel& sm);

}  // namespace qtv
