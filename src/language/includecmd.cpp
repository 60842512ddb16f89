/*
 * Takes the text after the cursor as a file name, has that file spliced in, and ends the line.
 */
#include "includecmd.h"

#include "../source/include.h"

namespace qtv {

void fpincludecommand(Run& run) {
    FirstPassTables& fp = run.fp;
    const std::string name = fp.col < Line::length ? fp.line.sub(fp.col + 1, Line::length) : std::string();
    includefile(run.io, run.src, false, name);
    fp.col = Line::length;
}

}  // namespace qtv
