#include "format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qtv {

namespace {

// Pads s on the left to w characters, or fills the field with asterisks
// when s does not fit.
std::string fitfield(std::string s, int w) {
    if (w <= 0) return s;
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
    return s;
}

// Digits of |v| rounded to d decimals. The value is first taken to 15
// significant digits, so that a number read as 9.95 rounds as the decimal
// 9.95 and not as its slightly smaller binary neighbour.
std::string roundeddigits(double v, int d, bool& negative) {
    negative = std::signbit(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    const char* e = std::strchr(buf, 'e');
    // The 15 significant digits and the exponent of the first.
    char mant[15];
    mant[0] = buf[0];
    std::memcpy(mant + 1, buf + 2, 14);
    const int exp10 = std::atoi(e + 1);
    // The digits as written out: a zero and the leading zeros of a value
    // below one, the significant digits, then zeros; ipn of them before the
    // decimal point.
    const int pointat = exp10 + 1;
    const std::size_t ipn = pointat <= 0 ? 1 : static_cast<std::size_t>(pointat);
    const std::size_t off = pointat <= 0 ? static_cast<std::size_t>(1 - pointat) : 0;
    auto digit = [&](std::size_t i) { return i >= off && i - off < 15 ? mant[i - off] : '0'; };
    const std::size_t n = ipn + static_cast<std::size_t>(d);
    std::string digits(n, '0');
    for (std::size_t i = off; i < n && i - off < 15; ++i) digits[i] = mant[i - off];
    if (digit(n) >= '5') {
        std::size_t i = n;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i > 0) ++digits[i - 1];
        else digits.insert(digits.begin(), '1');
    }
    // Drop leading zeros of the integer part but keep one.
    std::size_t nz = 0;
    while (nz + 1 + static_cast<std::size_t>(d) < digits.size() && digits[nz] == '0') ++nz;
    digits.erase(0, nz);
    return digits;
}

}  // namespace

std::string fmti(long v, int w) { return fitfield(std::to_string(v), w); }

long nint(double v) { return std::lround(v); }

std::string fmtf(double v, int w, int d) {
    if (!std::isfinite(v)) return w > 0 ? std::string(static_cast<std::size_t>(w), '*') : "*";
    bool negative = false;
    std::string digits = roundeddigits(v, d, negative);
    const std::size_t ipn = digits.size() - static_cast<std::size_t>(d);
    if (digits.find_first_not_of('0') == std::string::npos) negative = false;
    // F fields always show the decimal point.
    std::string full;
    full.reserve(digits.size() + 2);
    if (negative) full += '-';
    full.append(digits, 0, ipn);
    full += '.';
    full.append(digits, ipn, std::string::npos);
    if (w <= 0 || static_cast<int>(full.size()) <= w) return fitfield(std::move(full), w);
    // No room for the zero before the decimal point: drop it.
    if (ipn == 1 && digits[0] == '0' && d > 0) {
        full.erase(negative ? 1 : 0, 1);
        return fitfield(std::move(full), w);
    }
    return std::string(static_cast<std::size_t>(w), '*');
}

std::string fmtfmin(double v, int d) { return fmtf(v, 0, d); }

std::string fmte1(double v, int w, int d) {
    if (!std::isfinite(v)) return std::string(static_cast<std::size_t>(w), '*');
    int exp10 = 0;
    double a = std::fabs(v);
    if (a > 0.0) exp10 = static_cast<int>(std::floor(std::log10(a)));
    std::string mant = fmtf(a / std::pow(10.0, exp10), 0, d);
    // Keep one digit before the point when rounding or the logarithm is off.
    if (mant.rfind("10.", 0) == 0) {
        ++exp10;
        mant = fmtf(a / std::pow(10.0, exp10), 0, d);
    } else if (a > 0.0 && mant.rfind("0.", 0) == 0) {
        --exp10;
        mant = fmtf(a / std::pow(10.0, exp10), 0, d);
    }
    if (a == 0.0) exp10 = 0;
    int ae = std::abs(exp10);
    std::string expo = ae <= 99 ? std::string("E") + (exp10 < 0 ? "-" : "+") + (ae < 10 ? "0" : "") +
                                      std::to_string(ae)
                                : std::string(exp10 < 0 ? "-" : "+") + std::to_string(ae);
    std::string s = (std::signbit(v) && a > 0.0 ? "-" : "") + mant + expo;
    if (static_cast<int>(s.size()) > w || ae > 999) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}


}  // namespace qtv
