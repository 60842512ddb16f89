// The character cursor both passes read symbols with: the pass's character
// fetch, a look at the characters ahead, numbers, and the report of a fault.
#pragma once

#include <string>
#include <string_view>

#include "../include/source.h"
#include "../source/store.h"

namespace qtv {

struct Cursor {
    Io& io;
    SourceStore& st;
    Line& line;
    int& col;
    char& ch;
    bool pass1;
    int bar = 0;                    // bar shown in first-pass reports
    char* lastnonblank = nullptr;   // first pass: the last non-blank character read

    // Next character (first-pass or second-pass fetch). Past the end of the
    // store every character reads as a blank, so that a symbol ending in the
    // last column of the last line ends there.
    void next() {
        if (pass1) {
            nextchar1(st, line, col, ch);
            if (st.endflag1) ch = ' ';
            if (lastnonblank && ch != ' ') *lastnonblank = ch;
        } else {
            nextchar2(st, line, col, ch);
            if (st.endflag2) ch = ' ';
        }
    }
    // On a blank between symbols: moves over the blanks that follow it on
    // the line, up to the last one before the next character that is not a
    // blank (or to the line end), so that the next fetch reads that
    // character or the next line as reading blank by blank would.
    void passblanks() {
        if (ch != ' ' || col < 1 || col >= Line::length) return;
        const std::string_view rest = line.view(col + 1, Line::length);
        const std::size_t k = rest.find_first_not_of(' ');
        col = k == std::string_view::npos ? Line::length : col + static_cast<int>(k);
    }
    // The character k columns ahead on the line, blank past its end.
    char peek(int k = 1) const { return col + k <= Line::length ? line(col + k) : ' '; }
    // A decimal number starting at ch; ch is left on the character after it.
    double number();
    // A number that may start with "-".
    double signednumber();
    // On to the next non-blank character of a group that must be complete
    // within its block; the end of the source gives endmsg just after the
    // last symbol read.
    void skipblanks(std::string_view endmsg);

    // First pass: the source error report at column, then the stop. Second
    // pass: the same fault can only be an internal error.
    [[noreturn]] void fail(int column, std::string_view msg) const;
    // First pass: the source error report of a fault the run goes on after.
    void warn(int column, std::string_view msg) const;
    // First pass: the source error report without the stop, for a fault the
    // caller explains further and then stops the run for.
    void report(int column, std::string_view msg) const;
    // "Illegal character!" with the character's code, and the stop.
    [[noreturn]] void illegal(int column, std::string_view msg) const;
};

bool inset(char c, std::string_view set);
std::string asciiline(char c);

}  // namespace qtv
