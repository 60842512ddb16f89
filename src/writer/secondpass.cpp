#include "secondpass.h"

namespace qtv {

// The note reader and the writers are called from here as they are built.
void secondpass(Run& /*run*/, bool /*outputmode*/) {}

}  // namespace qtv
