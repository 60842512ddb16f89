// The symbols that steer the layout and the output as a whole: forced line,
// page and movement breaks "L", page numbers "P", titles "T", headings, text
// lines and page dimensions "h", "l", "w", the counts and music size "S", the
// options "A" and the figure switch "F". Each reader starts with ch on the
// symbol's letter and leaves the column on the symbol's last character.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"

namespace qtv {

// First pass: checks, and records what the layout needs.
void fplinebreak(const FirstPassContext& ctx);
void fppagenumber(const FirstPassContext& ctx);
void fptitle(const FirstPassContext& ctx);
void fpdimension(const FirstPassContext& ctx);  // "h", "l" and "w"
void fpsizes(const FirstPassContext& ctx);
void fpoptions(const FirstPassContext& ctx);
void fpfigureswitch(const FirstPassContext& ctx);

// Second pass: the values the writers use, and the TeX lines these symbols
// write themselves.
void splinebreak(const SecondPassContext& ctx);
void sppagenumber(const SecondPassContext& ctx);
void sptitle(const SecondPassContext& ctx);
void spdimension(const SecondPassContext& ctx);  // "h", "l" and "w"
void spsizes(const SecondPassContext& ctx);
void spoptions(const SecondPassContext& ctx);

}  // namespace qtv
