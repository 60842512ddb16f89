// The include command of an input block ("AR" followed by a file name): the
// first pass splices the named file's lines into the source where reading
// stands, so both passes read them next.
#pragma once

#include "../include/run.h"

namespace qtv {

// First pass, with the column on the command's last letter: the rest of the
// line is the file name; reading goes on with the first included line.
void fpincludecommand(Run& run);

}  // namespace qtv
