#include "slurs.h"

namespace qtv {

void writeslurs(Run&, int, int) {}

void pslinebreak(Run&, bool& phase) { phase = !phase; }

}  // namespace qtv
