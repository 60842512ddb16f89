// The number readers of the header and of the music.
#pragma once

#include "../include/source.h"

namespace qtv {

// Converts a number token of the header or the music ("12", "3.5", "-2",
// ".5"); false when it is not a number or longer than 9 characters.
bool convertnumber(std::string_view token, double& value);

// One number of the header; comment lines ("%" in column 1) are skipped when
// a new line must be read, and counted in linecount. start, when given,
// receives the column of the number's first character.
double readhdrnum(Io& io, SourceStore& st, Line& line, int& col, int& linecount, int* start = nullptr);

// A decimal number (no sign) whose first character ch, in column col, has
// already been fetched. Leaves col and ch on the first character after it;
// a number that runs to the end of the line leaves col on the line's last
// column and ch blank, the line end that ends it. bar is the bar shown if
// the token cannot be converted.
double readnumber(Io& io, SourceStore& st, Line& line, int& col, char& ch, int bar);

// The two integers of a meter field, compact ("34", "o4", "-24", "122") or
// with slashes ("3/4"); col points at the character before the field.
void readmeterpair(const Line& line, int& col, int& m1, int& m2);

}  // namespace qtv
