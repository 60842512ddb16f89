#include "ornaments.h"

namespace qtv {

void writeornaments(Run&, int, int) {}

}  // namespace qtv
