/*
 * Numbers, blank skipping and fault reports work on the line, column and character that the cursor
 * holds by reference, so reading here also moves the owner's position. The pass flag selects the
 * end-of-source test. It also decides whether fail() reports a source error or stops as an
 * internal one.
 */
#include "cursor.h"

#include <algorithm>

#include "../include/runstop.h"
#include "../source/messages.h"
#include "../source/numbers.h"
#include "../source/srcerror.h"
#include "../source/store.h"

namespace qtv {

bool inset(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

std::string asciiline(char c) {
    // Going through unsigned char keeps codes above 127 positive where char is signed: byte 0xE9
    // gives 233, not -23.
    return "ASCII code: " + std::to_string(static_cast<int>(static_cast<unsigned char>(c)));
}

void Cursor::skipblanks(std::string_view endmsg) {
    const Line start = line;
    const int startcol = col;
    do {
        next();
        if (pass1 ? st.endflag1 : st.endflag2) {
            // Fetching may have replaced the line, so the copy is put back before the search runs
            // left from the starting column to the last symbol.
            line = start;
            int k = std::min(startcol, Line::length);
            while (k > 1 && start(k) == ' ') --k;
            fail(std::min(k + 1, Line::length), endmsg);
        }
    } while (ch == ' ');
}

double Cursor::number() {
    double v = readnumber(io, st, line, col, ch, bar);
    if (lastnonblank && col > 1 && line(col - 1) != ' ') *lastnonblank = line(col - 1);
    return v;
}

double Cursor::signednumber() {
    if (ch == '-') {
        next();
        return -number();
    }
    return number();
}

void Cursor::fail(int column, std::string_view msg) const {
    if (!pass1) internalstop(std::string(msg));
    srcstop(io, st, line, column, bar, msg);
}

void Cursor::warn(int column, std::string_view msg) const { srcwarning(io, st, line, column, bar, msg); }

void Cursor::report(int column, std::string_view msg) const { srcerror(io, st, line, column, bar, msg); }

void Cursor::illegal(int column, std::string_view msg) const {
    srcerror(io, st, line, column, bar, msg);
    conmsg(io, asciiline(line(column)));
    abortrun();
}

}  // namespace qtv
