// Include files: the global file "qtv.mod" of the QTVMODDIR directory and the
// files named in the source. Their lines are spliced into the line store
// where reading stands, so both passes read them as part of the score.
#pragma once

#include <string>

#include "../include/source.h"

namespace qtv {

// Inserts the lines of the global include file (global true; name unused) or
// of the named file (the rest of the include command's line) before line
// srcnext of the store, and counts them for error reports.
void includefile(Io& io, SourceStore& st, bool global, const std::string& name);

// The file a stored line came from and its line number in that file.
struct SourcePlace {
    std::string file;
    int line = 0;
    bool included = false;  // the line came from an include file
};
SourcePlace lineorigin(const SourceStore& st, int k);

}  // namespace qtv
