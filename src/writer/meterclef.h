// The meter line.
#pragma once

#include <string>

#include "../include/secondpasscontext.h"

namespace qtv {

// The "\generalmeter" line of numerator n and denominator d; empty when
// nothing is to be written.
std::string meterline(int n, int d);

// Writes the meter line into the TeX body (nothing when there is none).
void writemeter(TexOut& tex, int n, int d);

}  // namespace qtv
