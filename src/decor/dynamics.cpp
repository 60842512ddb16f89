#include "dynamics.h"

namespace qtv {

void writedynamics(Run&, int, int) {}

}  // namespace qtv
