/*
 * Builds the meter line as text and writes it to the TeX body, where an empty text stands for no
 * line at all.
 */
#include "meterclef.h"

#include <string>

#include "../source/format.h"

namespace qtv {

std::string meterline(int n, int d) {
    const std::string head = "\\generalmeter";
    if (d == 0) return {};
    // A negative numerator selects the \meterfracS form and loses its sign: -3 and 4 give
    // \meterfracS{3}{4}.
    if (n < 0) return head + "{\\meterfracS{" + fmti(-n, 1) + "}{" + fmti(d, 1) + "}}%";
    if (n >= 1)
        return head + "{\\meterfrac{" + fmti(n, n <= 9 ? 1 : 2) + "}{" + fmti(d, d <= 9 ? 1 : 2) + "}}%";
    // A zero numerator selects a meter symbol by the denominator.
    if (d >= 1 && d <= 4) return head + "{\\meterN" + fmti(d, 1) + "}%";
    if (d == 5) return head + "\\allabreve%";
    if (d == 6) return head + "\\meterC%";
    if (d == 7) return head + "\\meterIIIS%";
    return {};
}

void writemeter(TexOut& tex, int n, int d) {
    std::string line = meterline(n, d);
    if (!line.empty()) tex.writeline(line);
}

}  // namespace qtv
