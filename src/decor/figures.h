// Figured bass: the figures of the block's first voice, written as stacks
// of figures, accidentals and continuation lines while the bar writer
// walks that voice.
#pragma once

#include <string>
#include <vector>

#include "../include/barcontext.h"

namespace qtv {

// Writes the pending figures of the block, in order, while the next one is
// due: its time in the bar lies before upto. The pen stands at time t of a
// section whose columns are step apart; a figure away from t is moved there
// by its distance in note spacings.
void writefigures(const BarContext& ctx, double upto, double t, double step);

// The TeX of one figure stack, x note spacings before the pen (negative:
// after it), lifted by voff. Each piece is one element of the result.
std::vector<std::string> figurepieces(const Text<10>& text, double voff, double x);

}  // namespace qtv
