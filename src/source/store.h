// The source line store: loading, line fetch with macro playback, and the
// character fetches of the two passes.
#pragma once

#include <istream>
#include <string>

#include "../include/source.h"

namespace qtv {

// A stored line holds at most 128 characters; a longer one (trailing blanks
// aside) is refused with its line number, which also goes to the error
// file, so that nothing is cut off unseen. file names an include file.
void checklinelength(Io& io, const std::string& raw, int lineno, const std::string& file);

// Loads the source text into the store, at most 3999 lines of at most 128
// characters each (trailing blanks dropped, an empty line kept as one blank).
void loadsource(Io& io, SourceStore& st, std::istream& file);

// Copies stored line srcnext into the buffer and advances to the next line.
void readstoreline(SourceStore& st, Line& line);

// Keeps the store as loaded before its first change; restorepristine puts
// it back for a later first pass (nothing to do while it was never changed).
void keeppristine(SourceStore& st);
void restorepristine(SourceStore& st);

// Next line from macro playback or from the store; sets endflag when the
// store is used up (the buffer is then left unchanged).
void nextsrcline(SourceStore& st, MacroTables& mac, Line& line, bool& endflag);

// Character fetch of the first pass and of the second pass. Both count the
// lines they read outside macro playback, so that an error either pass finds
// names its line. A column of 128 means the line is used up.
// Within a line the fetch is one step of the column, done in place; only a
// used-up line (and a column no fetch can come from) goes out of line.
void nextcharline(SourceStore& st, MacroTables& mac, bool& endflag, Line& line, int& col, char& ch);
inline void nextcharof(SourceStore& st, MacroTables& mac, bool& endflag, Line& line, int& col, char& ch) {
    if (col >= 0 && col < Line::length) {
        ++col;
        ch = line(col);
        return;
    }
    nextcharline(st, mac, endflag, line, col, ch);
}
inline void nextchar1(SourceStore& st, Line& line, int& col, char& ch) {
    nextcharof(st, st.mac1, st.endflag1, line, col, ch);
}
inline void nextchar2(SourceStore& st, Line& line, int& col, char& ch) {
    nextcharof(st, st.mac2, st.endflag2, line, col, ch);
}

// Text of stored line k (1-based), without trailing blanks.
std::string storedline(const SourceStore& st, int k);

}  // namespace qtv
