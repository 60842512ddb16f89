// The standard report of a source error: message, line, bar, the line with
// markers at the column, on the console and in the log, and the line number
// in the error file "qtvaerr.dat".
#pragma once

#include <string>
#include <string_view>

#include "../include/source.h"

namespace qtv {

// Where the line being read stands: its line number in the file it came
// from, and that file's path when it is an include file (empty for the
// score itself).
struct SourcePlace {
    int line = 0;
    std::string includepath;
    bool included() const { return !includepath.empty(); }
};

// The place of store line `storeline` (the first pass's nlineread).
SourcePlace srcplace(const SourceStore& st, int storeline);

void srcerror(Io& io, const SourceStore& st, const Line& line, int column, int bar,
              std::string_view message);

// Writes the error file: the number right-justified in 6 characters. Says
// whether the file was written, since front ends read it for the result.
bool writeerrfile(Io& io, int lineno);

// The line that reports an error file that could not be written.
void errfilefailed(Io& io);

// srcerror followed by the error stop.
[[noreturn]] void srcstop(Io& io, const SourceStore& st, const Line& line, int column, int bar,
                          std::string_view message);

}  // namespace qtv
