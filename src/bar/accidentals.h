// Accidental macros of main notes and chord notes: the name by code, the big
// and cautionary forms, and a horizontal offset wrapped around the macro.
#pragma once

#include <cstdint>
#include <string>

#include "../include/barcontext.h"

namespace qtv {

// Horizontal accidental shift fields hold 107 + 20 x the shift in note-head
// widths; 0 means none.
constexpr int kAccShiftZero = 107;

// Macro name of an accidental code (1 flat, 2 sharp, 3 natural, 5 double
// flat, 6 double sharp); empty for any other code.
std::string accname(int code);

// Appends one accidental macro to out. shift is in twentieths of a note-head
// width (negative to the left; -107 counts as none), voffset the vertical
// offset code (offset + 32, 0 for none), accword the accidental code in bits
// 0-2 with the big form in bit 3, level and mid the note's level and the
// staff's middle line; cflag asks for the cautionary form. The pitch code
// goes through lastoct like every other pitch of the note group.
void accmacro(Io& io, int& lastoct, int shift, int voffset, std::string& out, std::uint32_t accword, int level,
              int mid, bool cflag);

// The accidental of main note ip of voice ivx, appended to the output line.
void writemainaccidental(const BarContext& ctx, int ivx, int ip);

}  // namespace qtv
