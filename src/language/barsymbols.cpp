/*
 * Reads the "K" and "X" symbols through a cursor that stands on their letter. Both numbers of "K"
 * go through one helper; for "X" a loop hands letters and the number to helpers that fill one
 * ShiftSymbol and refuse repeats.
 */
#include "barsymbols.h"

namespace qtv {

namespace {

// The sign is applied last, so the 0.1 acts on the magnitude: "-2.95" gives 3.05, cut to 3, hence
// -3.
int signedint(Cursor& c) {
    const char sign = c.ch;
    c.next();
    double v = c.number();
    int q = static_cast<int>(v + 0.1);
    return sign == '-' ? -q : q;
}

void shiftletter(Cursor& c, bool& seen) {
    if (seen) c.fail(c.col, "Only one allowed per symbol!");
    seen = true;
    c.next();
}

void shiftnumber(Cursor& c, ShiftSymbol& x) {
    if (x.hasnumber) c.fail(c.col, "Only one allowed per symbol!");
    double sign = 1.0;
    if (inset(c.ch, "+-")) {
        if (!inset(c.peek(), ".0123456789")) c.fail(c.col + 1, "Expected a number here!");
        sign = c.ch == '-' ? -1.0 : 1.0;
        c.next();
    }
    // "-1.5p" ends with amount -1.5 and points set; a second number would then be refused by
    // hasnumber.
    x.amount = sign * c.number();
    x.hasnumber = true;
    if (c.ch == 'p') {
        x.points = true;
        c.next();
    }
}

}  // namespace

void readkeysymbol(Cursor& c, int& p, int& q) {
    c.next();
    if (!inset(c.ch, "+-")) c.fail(c.col, "\"K\" (transpose or key change) must be followed by \"+,-\"!");
    p = signedint(c);
    if (!inset(c.ch, "+-")) c.fail(c.col, "1st number after \"K\" must be followed by \"+,-\"!");
    q = signedint(c);
}

ShiftSymbol readshiftsymbol(Cursor& c) {
    ShiftSymbol x;
    c.next();
    while (c.ch != ' ') {
        switch (c.ch) {
            case 'P': shiftletter(c, x.P); break;
            case 'B': shiftletter(c, x.B); break;
            case 'S': shiftletter(c, x.S); break;
            case ':': shiftletter(c, x.colon); break;
            default:
                if (!inset(c.ch, "+-.0123456789")) c.fail(c.col, "Not allowed in \"X\" symbol!");
                shiftnumber(c, x);
        }
    }
    return x;
}

}  // namespace qtv
