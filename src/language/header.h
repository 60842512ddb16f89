// The header reader: the literal TeX block, the twelve numbers, the
// instrument names, the clef line and the path.
#pragma once

#include "../include/header.h"
#include "../include/source.h"

namespace qtv {

// Reads and checks the header from the current position of the line store
// (normally line 1) and leaves the store on the first line of the first
// input block. Any fault is reported and ends the run.
void readheader(Io& io, SourceStore& st, Header& hdr);

}  // namespace qtv
