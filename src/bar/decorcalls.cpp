// The decoration writers and the MIDI recorder are connected here; until
// they are, the notes they decorate are written plain.
#include "decorcalls.h"

namespace qtv {

void midibarstart(Run&) {}
void midinotecall(Run&, int, int) {}
void midibarend(Run&) {}
void writeslurs(Run&, int, int) {}
void writegracebefore(Run&, int, int) {}
void writegraceafter(Run&, int, int) {}
void writegraceslurstart(Run&, int, int) {}
void writedynamics(Run&, int, int) {}
void preparechordaccidentals(Run&, int, int) {}
void writechordnotes(Run&, int, int, int) {}
void writeornaments(Run&, int, int) {}
void writeaccidentaloffset(Run&, int, int) {}
void writedotshifts(Run&, int, int) {}
void writeuserspace(Run&, int, int, bool) {}
void writemark(Run&, int, int) {}
void writebcmark(Run&, int, int) {}
void writeclefchange(Run&, int, int) {}
void writeliteral(Run&, int, int) {}
void writefigures(Run&, int, double) {}
void prescansection(Run&, int) {}

}  // namespace qtv
