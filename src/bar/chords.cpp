#include "chords.h"

namespace qtv {

void preparechordaccidentals(Run&, int, int) {}
void writechordnotes(Run&, int, int, int) {}
void writeaccidentaloffset(Run&, int, int) {}

}  // namespace qtv
