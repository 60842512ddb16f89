#include "grace.h"

namespace qtv {

void writegracebefore(Run&, int, int) {}
void writegraceafter(Run&, int, int) {}
void writegraceslurstart(Run&, int, int) {}

}  // namespace qtv
