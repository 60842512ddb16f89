// The title block at the top of a page: instrument, title and composer
// spread by glue, or the same macro with empty texts.
#pragma once

#include <string>

#include "../include/secondpasscontext.h"

namespace qtv {

// Writes the title line(s) of the current page and clears the pending title.
void puttitles(const SecondPassContext& ctx);

// Appends x with one decimal in the narrowest of F2.1, F3.1 and F4.1, and
// in as many characters as it needs from 99.95 on.
void appendf1(double x, std::string& text);

}  // namespace qtv
