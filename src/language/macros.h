// Macros: a stretch of source text recorded under a number from 1 to 20 and
// played back later as if it stood at the place of the playback. "MR" n
// records and reads the text as music, "MS" n stores it unread, "MP" n plays
// it, and an "M" followed by a blank ends the recorded text. Each pass keeps
// its own recordings.
#pragma once

#include <string_view>

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// Position (1-based) of the first occurrence of s in t that does not stand
// inside a literal TeX string; 0 when there is none.
int findoutside(std::string_view t, std::string_view s);

// Start of each pass: the pass's macro tables are emptied and its recorder
// installed in the character fetch.
void startmacros1(const FirstPassContext& ctx);
void startmacros2(const SecondPassContext& ctx);

// The "M" symbol, ch on the "M": checked and acted on in the first pass,
// acted on in the second.
void fpmacro(const FirstPassContext& ctx);
void spmacro(const SecondPassContext& ctx);

}  // namespace qtv
