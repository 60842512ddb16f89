// The TeX of one bar: one note group per spacing section, each staff and
// voice in turn with their separators, then what belongs at the bar's end
// (trailing grace groups, multibar rests, centred whole-bar rests).
#pragma once

#include <string>

#include "../include/barcontext.h"

namespace qtv {

// Writes the bar prepared by bartimeline. The driver fills ctx.bs.setup
// and calls bartimeline first.
void makeabar(const BarContext& ctx);

// The factor of "\pnotes{...}", always four characters.
std::string pnotesvalue(double v);

// The argument of "\stemlength{...}" for a shortening code 0..7.
std::string stemlengthtext(int code);

// A centred whole-bar rest's macro: plain lifted whole rests take their
// centred form ("\liftpause" becomes "\liftpausc").
std::string centredrest(std::string macro);

}  // namespace qtv
