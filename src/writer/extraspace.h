// The extra space of a system: its real points per spacing unit once the
// system is complete, and the settled values of its placeholders.
#pragma once

#include "../include/writer.h"

namespace qtv {

// Points per spacing unit of the system just completed, from its records and
// the extra space collected while it was written.
double pointsperunit(const WriterState& ws, double indent);

// Turns the system's pending "\ask" and "\xardspace" entries into their
// final values with P points per unit, and empties the system's lists.
void settlesystem(WriterState& ws, double P);

}  // namespace qtv
