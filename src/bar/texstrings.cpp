#include "texstrings.h"

namespace qtv {

void writeliteral(Run&, int, int) {}

}  // namespace qtv
