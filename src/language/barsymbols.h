// The grammar of the "K" and "X" symbols, read the same way by both passes.
#pragma once

#include "cursor.h"

namespace qtv {

// "K" (c.ch on it), a signed p and a signed q; q is the integer part of its
// value plus 0.1. Leaves c.ch after q.
void readkeysymbol(Cursor& c, int& p, int& q);

struct ShiftSymbol {
    bool P = false;
    bool B = false;
    bool S = false;
    bool colon = false;
    bool hasnumber = false;
    bool points = false;  // the number is in points ("p"), not note-head widths
    double amount = 0.0;
};

// "X" (c.ch on it) up to the blank that ends it.
ShiftSymbol readshiftsymbol(Cursor& c);

}  // namespace qtv
