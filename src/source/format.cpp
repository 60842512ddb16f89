#include "format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qtv {

namespace {

// The field of w asterisks that stands for a value that does not fit.
std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// Digits of |v| rounded to d decimals. The value is first taken to 15
// significant digits, so that a number read as 9.95 rounds as the decimal
// 9.95 and not as its slightly smaller binary neighbour.
std::string roundeddigits(double v, int d, bool& negative) {
    negative = std::signbit(v);
    // |v| to 15 significant digits, correctly rounded: d.dddddddddddddde+x.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14).ptr = '\0';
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

std::string fmti(long v, int w) {
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    const std::size_t len = static_cast<std::size_t>(end - buf);
    if (w <= 0) return std::string(buf, len);
    if (len > static_cast<std::size_t>(w)) return stars(w);
    std::string out(static_cast<std::size_t>(w), ' ');
    std::copy(buf, end, out.end() - static_cast<std::ptrdiff_t>(len));
    return out;
}

long nint(double v) { return std::lround(v); }

std::string fmtf(double v, int w, int d) {
    if (!std::isfinite(v)) return w > 0 ? stars(w) : "*";
    bool negative = false;
    const std::string digits = roundeddigits(v, d, negative);
    const std::size_t ipn = digits.size() - static_cast<std::size_t>(d);
    if (digits.find_first_not_of('0') == std::string::npos) negative = false;
    // F fields always show the decimal point; with no room for the zero
    // before it, that zero is dropped.
    std::size_t skip = 0;
    std::size_t len = (negative ? 1 : 0) + digits.size() + 1;
    if (w > 0 && len > static_cast<std::size_t>(w)) {
        if (ipn != 1 || digits[0] != '0' || d <= 0 || len - 1 > static_cast<std::size_t>(w)) return stars(w);
        skip = 1;
        --len;
    }
    std::string out(w > 0 ? static_cast<std::size_t>(w) : len, ' ');
    auto p = out.end() - static_cast<std::ptrdiff_t>(len);
    if (negative) *p++ = '-';
    p = std::copy(digits.begin() + static_cast<std::ptrdiff_t>(skip), digits.begin() + static_cast<std::ptrdiff_t>(ipn), p);
    *p++ = '.';
    std::copy(digits.begin() + static_cast<std::ptrdiff_t>(ipn), digits.end(), p);
    return out;
}

std::string fmtfmin(double v, int d) { return fmtf(v, 0, d); }

std::string fmte1(double v, int w, int d) {
    if (!std::isfinite(v)) return stars(w);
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
    if (static_cast<int>(s.size()) > w || ae > 999) return stars(w);
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}


}  // namespace qtv
