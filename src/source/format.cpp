#include "format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qtv {

namespace {

std::string fitfield(const std::string& s, int w) {
    if (w <= 0) return s;
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Digits of |v| rounded to d decimals. The value is first taken to 15
// significant digits, so that a number read as 9.95 rounds as the decimal
// 9.95 and not as its slightly smaller binary neighbour.
std::string roundeddigits(double v, int d, bool& negative) {
    negative = std::signbit(v);
    double a = std::fabs(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", a);
    std::string s(buf);
    std::size_t epos = s.find('e');
    std::string mant = s.substr(0, 1) + s.substr(2, epos - 2);  // 15 digits
    int exp10 = std::stoi(s.substr(epos + 1));
    // Integer and fraction digits of mant x 10^(exp10 - 14).
    std::string ip, fp;
    int pointat = exp10 + 1;  // digits before the decimal point
    if (pointat <= 0) {
        ip = "0";
        fp = std::string(static_cast<std::size_t>(-pointat), '0') + mant;
    } else if (pointat >= static_cast<int>(mant.size())) {
        ip = mant + std::string(static_cast<std::size_t>(pointat) - mant.size(), '0');
    } else {
        ip = mant.substr(0, static_cast<std::size_t>(pointat));
        fp = mant.substr(static_cast<std::size_t>(pointat));
    }
    fp += std::string(static_cast<std::size_t>(d) + 1, '0');
    bool up = fp[static_cast<std::size_t>(d)] >= '5';
    std::string digits = ip + fp.substr(0, static_cast<std::size_t>(d));
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    // Drop leading zeros of the integer part but keep one.
    std::size_t nz = 0;
    while (nz + 1 + static_cast<std::size_t>(d) < digits.size() && digits[nz] == '0') ++nz;
    return digits.substr(nz);
}

}  // namespace

std::string fmti(long v, int w) { return fitfield(std::to_string(v), w); }

long nint(double v) { return std::lround(v); }

std::string fmtf(double v, int w, int d) {
    if (!std::isfinite(v)) return w > 0 ? std::string(static_cast<std::size_t>(w), '*') : "*";
    bool negative = false;
    std::string digits = roundeddigits(v, d, negative);
    std::string ip = digits.substr(0, digits.size() - static_cast<std::size_t>(d));
    std::string fp = digits.substr(digits.size() - static_cast<std::size_t>(d));
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (zero) negative = false;
    std::string sign = negative ? "-" : "";
    std::string body = ip;
    body += "." + fp;  // F fields always show the decimal point
    std::string full = sign + body;
    if (w <= 0 || static_cast<int>(full.size()) <= w) return fitfield(full, w);
    // No room for the zero before the decimal point: drop it.
    if (ip == "0" && d > 0) return fitfield(sign + "." + fp, w);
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
