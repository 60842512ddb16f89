// The standard report of a source error: message, line, bar, the line with
// markers at the column, on the console and in the log, and the line number
// in the error file "qtvaerr.dat". Each report also puts one line on
// standard error in the form editors read, "file:line:column: error: message"
// (the file the line came from, an include file's own line numbers).
#pragma once

#include <string_view>

#include "../include/source.h"

namespace qtv {

// The report of a fault the run stops after.
void srcerror(Io& io, const SourceStore& st, const Line& line, int column, int bar,
              std::string_view message);

// The same report of a fault the run goes on after: "warning:" for editors.
void srcwarning(Io& io, const SourceStore& st, const Line& line, int column, int bar,
                std::string_view message);

// A stop that no error line explained: "file: error: message", with the last
// message line of the console ("qtv" for the file before a source is found).
void reportstop(Io& io, const SourceStore& st);

// Writes the error file: the number right-justified in 6 characters. Says
// whether the file was written, since front ends read it for the result.
bool writeerrfile(Io& io, int lineno);

// The line that reports an error file that could not be written.
void errfilefailed(Io& io);

// srcerror followed by the error stop.
[[noreturn]] void srcstop(Io& io, const SourceStore& st, const Line& line, int column, int bar,
                          std::string_view message);

}  // namespace qtv
