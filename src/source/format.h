// Number formatting of every writer: right-aligned integer fields (Iw) and
// real fields with d decimals (Fw.d), rounding halves away from zero, the
// leading zero dropped when the field has no room for it, asterisks when the
// value does not fit.
#pragma once

#include <cmath>
#include <string>

namespace qtv {

// Integer right-aligned in w characters; w = 0 gives the minimal width.
std::string fmti(long v, int w);

// Real rounded to d decimals, right-aligned in w characters; w = 0 gives the
// minimal width (no leading zero is dropped then).
std::string fmtf(double v, int w, int d);

// Real rounded to d decimals in its shortest form ("0.5" kept, "-1.25").
std::string fmtfmin(double v, int d);

// Real in exponent form with one digit before the point and d decimals,
// right-aligned in w characters ("  1.235E+05"; a three-digit exponent drops
// the "E").
std::string fmte1(double v, int w, int d);

// The character of the single digit k (0..9).
constexpr char digit(int k) { return static_cast<char>('0' + k); }

// Rounding to the nearest integer, halves away from zero. Below 2^52 the
// value is truncated and the exact remainder decides; larger values are
// whole numbers already.
inline long nint(double v) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    if (v > -kWhole && v < kWhole) {
        const long i = static_cast<long>(v);
        const double frac = v - static_cast<double>(i);
        return frac >= 0.5 ? i + 1 : frac <= -0.5 ? i - 1 : i;
    }
    return std::lround(v);
}

}  // namespace qtv
