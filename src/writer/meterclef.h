// The meter line, the clef lines of an instrument, and the clef-change text
// inside a note group.
#pragma once

#include <string>

#include "../include/run.h"

namespace qtv {

// The "\generalmeter" line of numerator n and denominator d; empty when
// nothing is to be written.
std::string meterline(int n, int d);

// Writes the meter line into the TeX body (nothing when there is none).
void writemeter(TexOut& tex, int n, int d);

// Records clef code `code` for `staff` and, in output mode, writes the
// "\setclef" line of the instrument that owns the staff.
void wsclef(Run& run, int staff, int code);

// The clef macro of a change inside a note group, 10 characters.
std::string clefchange(int code);

}  // namespace qtv
