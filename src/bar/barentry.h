// The second-pass driver's entry into the bar typesetter: one bar of the
// current block, from its timeline to its TeX.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// The bar setup of bar ibar of the block (of length barlength) from the
// second pass's state: system spacing, staff separators, beam grouping,
// pickup and multibar rest.
BarSetup barsetupof(const WriterState& ws, const ScoreModel& sm, const MidiState& midi, int ibar, int barlength);

// The two steps of typesetbarnotes: the bar's setup, timeline and beams,
// then its TeX.
void laybarnotes(const BarContext& ctx, int ibar, int barlength);
void writebarnotes(const BarContext& ctx);

// Builds the timeline and beams of bar ibar and writes its TeX. The bar's
// notes must already be numbered from 1 in every voice.
void typesetbarnotes(const BarContext& ctx, int ibar, int barlength);

}  // namespace qtv
