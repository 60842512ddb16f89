#include "prescan.h"

namespace qtv {

void prescansection(Run&, int) {}

}  // namespace qtv
