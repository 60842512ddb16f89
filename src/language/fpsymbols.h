// Helpers the first-pass symbol readers share: the cursor over the parser's
// line, the bar shown in reports, and where the voice stands in its bar.
#pragma once

#include <string_view>

#include "../include/run.h"
#include "cursor.h"

namespace qtv {

// Bar number shown in first-pass reports for the current voice.
int fpshownbar(const Run& run);
int fpshownbar(const FirstPassTables& fp);
// The bar of the piece in which the current symbol stands.
int fpcurrentbar(const Run& run);
// The bar lines of the first block are offset by the pickup.
int pickupoffset(const FirstPassTables& fp);
// Time t of a voice is at a bar line.
bool atbarline(const FirstPassTables& fp, int t);
// The current voice's time is at a bar line.
bool fpatbarline(const Run& run);
Cursor fpcursor(Run& run);
// Empties the note tables of one voice.
void clearvoice(FirstPassTables& fp, int ivx);
// One more user shift in the current voice.
void fpaddusershift(Run& run);
// A plain "X" shift that meets "|" or "/" before its note becomes a user
// shift at the end of the bar.
void fpsettlepointshift(Run& run);

// A symbol whose feature this version does not have: the report, and the stop.
[[noreturn]] void fpunavailable(Run& run, std::string_view what);

// Notes and rests, and a stand-alone "." or "," (ch on the letter or mark).
void fpnote(Run& run);
void fppairmark(Run& run);

// Bar-level symbols (first pass), each with ch on the symbol's letter.
void fpmeter(Run& run);
void fpclef(Run& run);
void fpkey(Run& run);
void fprepeat(Run& run);
void fpvolta(Run& run);
void fpwidth(Run& run);
void fpshift(Run& run);

}  // namespace qtv
