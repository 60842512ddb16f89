#include "chords.h"

namespace qtv {

void preparechordaccidentals(Run&, int, int) {}
void writechordnotes(Run&, int, int, int) {}

}  // namespace qtv
