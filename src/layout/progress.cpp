#include "progress.h"

#include <cmath>

#include "../source/format.h"
#include "../source/messages.h"

namespace qtv {

namespace {

void both(Io& io, const std::string& text) {
    conpart(io, text);
    logpart(io, text);
}

}  // namespace

void bardisplay(Io& io, int& col, int b) {
    // One more than the number of digits of b (and 1 for bar 0), counted
    // without a logarithm for the bar numbers there are.
    int d = 1;
    if (b < 0) {
        d = static_cast<int>(std::log10(b + 0.5) + 2.0);
    } else if (b > 0) {
        for (int rest = b; rest > 0; rest /= 10) ++d;
    }
    if (col + d + 5 < 80) {
        col += d + 5;
    } else {
        both(io, "\n");
        col = d + 5;
    }
    std::string text = "  Bar";
    text += fmti(b, d);
    both(io, text);
}

void mbrdisplay(Io& io, int& col, int first, int last) {
    both(io, "\n Multibar rest, bars" + fmti(first, 4) + "-" + fmti(last, 4));
    col = 0;
}

}  // namespace qtv
