// Console and log output. Console lines are written in the free layout, which
// starts every line with one blank; the log receives the text verbatim.
#pragma once

#include <string_view>
#include <vector>

#include "../include/source.h"

namespace qtv {

// One line to the console (free layout) and to the log (verbatim).
void logmsg(Io& io, std::string_view text);
// One line to the console alone, in the free layout; a line with text is
// remembered as the last message.
void conmsg(Io& io, std::string_view text);
// One line to the console exactly as given (a formatted write).
void conraw(Io& io, std::string_view text);
// One line to the log alone, exactly as given.
void lograw(Io& io, std::string_view text);
// Text to the console without ending the line.
void conpart(Io& io, std::string_view text);
void logpart(Io& io, std::string_view text);
// Copies to the log the console-only lines written since the log was last
// written: at a stop they are the message that ended the run.
void logunlogged(Io& io);
// One line to standard error, exactly as given.
void errline(Io& io, std::string_view text);

// Writes the recorded events again, through the same sink and in order.
void replay(Io& io, const std::vector<IoEvent>& events);

// Ends the run with exit status 1.
[[noreturn]] void abortrun();

// Length of the first n characters of text without trailing blanks.
int trimlen(std::string_view text, int n);

}  // namespace qtv
