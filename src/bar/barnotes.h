// The single-note and rest writer on the score model: the note or rest of
// the current list entry into ctx.bs.notestr, and the automatic rest
// height of two-voice staves.
#pragma once

#include <string>

#include "../include/barcontext.h"
#include "../language/model.h"
#include "beams.h"

namespace qtv {

// Middle-line level of staff iv at note ip of voice ivx (by its time in
// the bar's list).
int notemid(const BarContext& ctx, int iv, int ivx, int ip);


// Position of a note in half-spaces above the bottom staff line.
int staffpos(const BarContext& ctx, int iv, int ivx, int ip);

// Middle-line level of the staff of voice ivx at note ip, by the note's start
// on the bar's clock.
inline int midat(const BarContext& ctx, const BarClock& clk, int ivx, int ip) {
    return midlineat(ctx, clk, staffof(ctx.io, ctx.sm, ivx), ivx, ip);
}

// The macro of note or rest ip of voice ivx drawn on its own with duration
// dur: its stem and middle line from the bar's clock.
std::string singlenote(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int dur, int& lastoct);

// Writes the macro of the single note or rest ip of voice ivx, with its own
// duration, into ctx.bs.notestr.
void writesinglenote(const BarContext& ctx, int ivx, int ip);

// Deepens the system's figure drop so that the figures under note ip
// of the first voice clear the note head, or the stem end of a stem that
// goes down.
void notefiguredepth(const BarContext& ctx, const BarClock& clk, int ivx, int ip);

// Moves a rest of a two-voice staff clear of the other voice, when the
// automatic rest height is on; changes the rest's level code.
void autoresthgt(const BarContext& ctx, int iv, int ivx, int ip);

}  // namespace qtv
