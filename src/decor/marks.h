// Breath marks and caesuras, arpeggios, shifted dots and user shifts: the
// small marks the bar writer and the chord writer put at single notes.
#pragma once

#include <string>

#include "../include/barcontext.h"

namespace qtv {

// Dots of note ip of voice ivx: a shifted dot given in the source, and the
// automatic shift of dots on lines in the first voice of a two-voice staff.
void writedotshifts(const BarContext& ctx, int ivx, int ip);
// The dot of a chord note, entry k of the chord notes, drawn at level
// with the chord's duration dur.
void writechorddots(const BarContext& ctx, int ivx, int ip, int k, int level, int dur);
// A user shift in front of (before) or after note ip of voice ivx: the
// note is moved by the voice's next shift and moved back after it.
void writeuserspace(const BarContext& ctx, int ivx, int ip, bool before);
// An arpeggio mark on the main note ip of voice ivx.
void writemark(const BarContext& ctx, int ivx, int ip);
// An arpeggio mark on a note of voice ivx at note ip drawn at level: the
// first of two marks at one time waits, the second draws the line.
void writearp(const BarContext& ctx, int ivx, int ip, int level);
// A breath mark or caesura at note ip of voice ivx.
void writebcmark(const BarContext& ctx, int ivx, int ip);

// The pieces of TeX these marks are made of.
// The mark of the block's breath and caesura entry for note ip of voice ivx.
std::string putbc(const BarContext& ctx, int ivx, int ip);
// The dot macro redefined for the next note: shifts x1, x2 and dd 1 for a
// double dot.
std::string dotshift(double x1, double x2, int dd);
// A horizontal move of the pen by v points.
std::string usershift(double v);
// The arpeggio whose lower end lies at b (its level less the staff's
// middle line, plus 3) and which spans s levels, moved left by shift when
// one is given.
std::string arpeggiotext(int b, int s, const double* shift);

}  // namespace qtv
