// MIDI commands, the event buffers of the second pass and the track assignment.
#pragma once

#include "table.h"
#include "text.h"

namespace qtv {

struct MidiState {};

}  // namespace qtv
