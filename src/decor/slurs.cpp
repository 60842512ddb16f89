#include "slurs.h"

namespace qtv {

void writeslurs(Run&, int, int) {}

}  // namespace qtv
