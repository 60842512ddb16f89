// Literal TeX strings: a symbol that starts with one, two or three
// backslashes carries TeX text of the author's own. The number of leading
// backslashes is its type: type 1 goes with the next note, type 2 into the
// preamble, type 3 into the TeX output at once, ahead of the block's music.
#pragma once

#include "../include/firstpasscontext.h"
#include "../include/run.h"
#include "../include/secondpasscontext.h"
#include "cursor.h"

namespace qtv {

// What the first pass finds in a literal string.
enum class TexStrCheck { ok, fourbackslashes, toolong };

// Reads a literal string whose first backslash is in ch, up to the blank
// after its closing backslash; `type` gets the number of leading
// backslashes. The string is accepted while the leading backslashes plus the
// content after its first character stay within 128 characters and its
// stored form (a backslash and the content) fits 128 characters.
TexStrCheck checktexstr(Cursor& c, int& type);

// First pass: the string is checked, its faults are reported, and the
// literal-table entry a type-1 string will take is counted. ip is the note
// the string goes with.
void fptexstring(const FirstPassContext& ctx, int ip);

// Second pass: the string is read and filed by its type; a type-1 string
// goes with note ip of the current voice.
void sptexstring(const SecondPassContext& ctx, int ip);

}  // namespace qtv
