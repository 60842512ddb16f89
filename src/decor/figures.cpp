#include "figures.h"

namespace qtv {

void writefigures(Run&, int, double) {}

}  // namespace qtv
