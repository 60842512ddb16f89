#include "marks.h"

namespace qtv {

void writedotshifts(Run&, int, int) {}
void writeuserspace(Run&, int, int, bool) {}
void writemark(Run&, int, int) {}
void writebcmark(Run&, int, int) {}

}  // namespace qtv
