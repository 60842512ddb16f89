#include "numbers.h"

#include <cctype>
#include <string>

#include "messages.h"
#include "srcerror.h"
#include "store.h"

namespace qtv {

namespace {

bool inset(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The character where a number should start, reported at its place.
[[noreturn]] void notanumber(Io& io, const SourceStore& st, const Line& line, int col, int bar, char c) {
    srcstop(io, st, line, col, bar, std::string("Found \"") + c + "\" instead of number");
}

[[noreturn]] void badtoken(Io& io, const SourceStore& st, const Line& line, int col, int bar) {
    srcstop(io, st, line, col, bar, "This number cannot be read (at most 9 characters, with a digit)");
}

}  // namespace

bool convertnumber(std::string_view t, double& value) {
    if (t.empty() || t.size() > 9) return false;
    std::size_t i = 0;
    bool neg = false;
    if (t[0] == '-') {
        neg = true;
        i = 1;
    }
    double v = 0;
    int digits = 0;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits)
        v = v * 10 + (t[i] - '0');
    if (i < t.size() && t[i] == '.') {
        double scale = 0.1;
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits) {
            v += (t[i] - '0') * scale;
            scale /= 10;
        }
    }
    if (i != t.size() || digits == 0) return false;
    value = neg ? -v : v;
    return true;
}

double readhdrnum(Io& io, SourceStore& st, Line& line, int& col, int& linecount, int* start) {
    int s = 0;
    while (s == 0) {
        if (col == 128) {
            do {
                if (st.srcnext > st.nsrclines) {
                    logmsg(io, "Input file ended before the header was complete");
                    abortrun();
                }
                readstoreline(st, line);
                ++linecount;
            } while (line(1) == '%');
            col = 0;
        }
        for (int k = col + 1; k <= 127; ++k) {
            if (line(k) != ' ') {
                s = k;
                break;
            }
        }
        if (s == 0) col = 128;
    }
    const std::string_view set = "0123456789.-";
    if (!inset(line(s), set)) {
        st.nlineread = linecount;
        notanumber(io, st, line, s, 0, line(s));
    }
    if (start) *start = s;
    col = s;
    char ch = line(s);
    while (inset(ch, set) && col < 128) nextchar2(st, line, col, ch);
    int e = inset(ch, set) ? col : col - 1;
    double v = 0;
    if (!convertnumber(line.sub(s, e), v)) {
        st.nlineread = linecount;
        badtoken(io, st, line, s, 0);
    }
    return v;
}

double readnumber(Io& io, SourceStore& st, Line& line, int& col, char& ch, int bar) {
    const std::string_view set = "0123456789.";
    int s = col;
    int e = 0;
    while (inset(ch, set)) {
        if (col == Line::length) {
            // A token never continues onto the next line: the line end
            // reads as the blank after it.
            e = col;
            ch = ' ';
            break;
        }
        nextchar2(st, line, col, ch);
    }
    if (e == 0) e = col - 1;
    if (e < s) notanumber(io, st, line, col, bar, ch);
    if (e > s && line(s) == '.' && line(e) == '.') {
        --e;
        col = e + 1;
        ch = '.';
    }
    double v = 0;
    if (!convertnumber(line.sub(s, e), v)) badtoken(io, st, line, s, bar);
    return v;
}

namespace {

// The character in a column of the line; past its end the line reads as
// blanks, so that a meter field cut off by the line end cannot run past it.
char columnchar(const Line& line, int col) { return col >= 1 && col <= 128 ? line(col) : ' '; }

bool isdigitchar(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// One compact meter number: "o" is 1, "1" and a digit make 10 and more. The
// column never passes 128, where the line is used up.
int compactnumber(const Line& line, int& col, bool allowminus) {
    char c = columnchar(line, col + 1);
    int v = 0;
    if (allowminus && c == '-' && isdigitchar(columnchar(line, col + 2))) {
        col += 2;
        v = -(line(col) - '0');
    } else if (c == 'o') {
        col += 1;
        v = 1;
    } else if (isdigitchar(c)) {
        col += 1;
        v = c - '0';
        if (c == '1' && isdigitchar(columnchar(line, col + 1))) {
            col += 1;
            v = 10 + (line(col) - '0');
        }
    } else {
        col += 1;
    }
    if (col > 128) col = 128;
    return v;
}

// Integer from column a up to (not including) the column where it ends.
int slashnumber(const Line& line, int& col, bool stopatblank) {
    std::string t;
    while (col + 1 <= 128) {
        char c = line(col + 1);
        if (c == '/' || (stopatblank && c == ' ')) break;
        t += c;
        ++col;
    }
    ++col;  // the character that ended the number
    if (col > 128) col = 128;
    try {
        std::size_t used = 0;
        int v = std::stoi(t, &used);
        return v;
    } catch (...) {
        return 0;
    }
}

}  // namespace

void readmeterpair(const Line& line, int& col, int& m1, int& m2) {
    bool slash = false;
    for (int k = col + 1; k <= col + 3 && k <= 128; ++k)
        if (line(k) == '/') slash = true;
    if (!slash) {
        m1 = compactnumber(line, col, true);
        m2 = compactnumber(line, col, false);
        return;
    }
    m1 = slashnumber(line, col, false);
    m2 = slashnumber(line, col, true);
}

}  // namespace qtv
