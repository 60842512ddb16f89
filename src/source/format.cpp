#include "format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace qtv {

namespace {

// The field of w asterisks that stands for a value that does not fit.
std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

using U128 = unsigned __int128;

// 10^0 .. 10^22 in T; every one is exact both as a 128-bit integer and as
// a double.
template <typename T>
constexpr std::array<T, 23> powersof10() {
    std::array<T, 23> p{};
    T x = 1;
    for (T& e : p) {
        e = x;
        x *= 10;
    }
    return p;
}

// The powers the exact path multiplies by.
constexpr std::array<U128, 23> kPow10 = powersof10<U128>();

// |a| for 1e-7 <= a < 1e15 rounded to 15 significant digits, ties to even,
// as the integer n of 15 digits and the decimal exponent of its first digit;
// exact integer arithmetic on a = m / 2^shift. False outside that range.
bool sigdigitsexact(double a, std::uint64_t& n, int& exp10) {
    if (!(a >= 1e-7 && a < 1e15)) return false;
    // A normal double: a = m / 2^shift with the 53-bit significand m, and
    // 2^(52 - shift) <= a < 2^(53 - shift).
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);  // 3 .. 75 in this range
    // floor((52 - shift) log10 2) is within one of the exponent sought.
    int e = ((52 - shift) * 78913) >> 18;
    for (int tries = 0; tries < 3; ++tries) {
        const int k = 14 - e;
        if (k < 0 || k > 22) return false;
        const U128 p = static_cast<U128>(m) * kPow10[static_cast<std::size_t>(k)];
        U128 q = p >> shift;
        const U128 rem = p - (q << shift);
        const U128 half = static_cast<U128>(1) << (shift - 1);
        if (rem > half || (rem == half && (q & 1) != 0)) ++q;
        if (q < kPow10[14]) {
            --e;
            continue;
        }
        if (q > kPow10[14] * 10) {
            ++e;
            continue;
        }
        // Rounded up to 10^15: the first digit moves one place up.
        if (q == kPow10[14] * 10) {
            q = kPow10[14];
            ++e;
        }
        n = static_cast<std::uint64_t>(q);
        exp10 = e;
        return true;
    }
    return false;
}

// The 15 significant digits of a >= 0, correctly rounded, with the exponent
// of the first (0 for a zero).
int sigdigits(double a, char (&mant)[15]) {
    std::uint64_t n = 0;
    int exp10 = 0;
    if (sigdigitsexact(a, n, exp10)) {
        // Two digits at a time, in 32-bit halves of seven and eight digits.
        auto pairs = [&mant](std::uint32_t x, int last, int first) {
            int i = last;
            for (; i > first; i -= 2) {
                const std::uint32_t r = x % 100;
                x /= 100;
                mant[i] = digit(static_cast<int>(r % 10));
                mant[i - 1] = digit(static_cast<int>(r / 10));
            }
            if (i == first) mant[i] = digit(static_cast<int>(x));
        };
        pairs(static_cast<std::uint32_t>(n % 100000000), 14, 7);
        pairs(static_cast<std::uint32_t>(n / 100000000), 6, 0);
        return exp10;
    }
    // Elsewhere the general conversion, written d.dddddddddddddde+x.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14).ptr = '\0';
    mant[0] = buf[0];
    std::memcpy(mant + 1, buf + 2, 14);
    return std::atoi(std::strchr(buf, 'e') + 1);
}

// Digits of |v| rounded to d decimals. The value is first taken to 15
// significant digits, so that a number read as 9.95 rounds as the decimal
// 9.95 and not as its slightly smaller binary neighbour.
std::string roundeddigits(double v, int d, bool& negative) {
    negative = std::signbit(v);
    char mant[15];
    const int exp10 = sigdigits(std::fabs(v), mant);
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

// 10^e as a double: the powers 10^0 .. 10^22 are exact doubles and come from
// a table (pow gives the same exact values); others go through pow.
double pow10of(int e) {
    static constexpr std::array<double, 23> kExact = powersof10<double>();
    return e >= 0 && e <= 22 ? kExact[static_cast<std::size_t>(e)] : std::pow(10.0, e);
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

// Digits of |v| rounded to d decimals as roundeddigits gives them, for the
// usual case: the 15 significant digits n come from the exact path and the
// rounded value fits 19 digits. They are written to the end of buf (at least
// d + 1 of them, the leading zeros of the integer part dropped but one) and
// their count returned; 0 leaves the case to roundeddigits.
std::size_t roundeddigitsfast(double v, int d, char (&buf)[24]) {
    std::uint64_t n = 0;
    int exp10 = 0;
    if (d < 0 || d > 9 || !sigdigitsexact(std::fabs(v), n, exp10)) return 0;
    // |v| = n * 10^(exp10 - 14); scaled by 10^d it is n / 10^q, rounded half up
    // at the first digit dropped.
    const int q = 14 - exp10 - d;
    std::uint64_t r = 0;
    if (q > 15) {
        r = 0;
    } else if (q >= 1) {
        const auto p = static_cast<std::uint64_t>(kPow10[static_cast<std::size_t>(q)]);
        r = (n + p / 10 * 5) / p;
    } else if (q >= -4) {
        r = n * static_cast<std::uint64_t>(kPow10[static_cast<std::size_t>(-q)]);
    } else {
        return 0;
    }
    char* end = buf + sizeof buf;
    char* p = std::to_chars(buf, end, r).ptr;
    const auto len = static_cast<std::size_t>(p - buf);
    const std::size_t want = std::max(len, static_cast<std::size_t>(d) + 1);
    std::memmove(end - len, buf, len);
    std::fill(end - want, end - len, '0');
    return want;
}

std::string fmtf(double v, int w, int d) {
    if (!std::isfinite(v)) return w > 0 ? stars(w) : "*";
    bool negative = std::signbit(v);
    char buf[24];
    const std::size_t fast = roundeddigitsfast(v, d, buf);
    const std::string slow = fast > 0 ? std::string() : roundeddigits(v, d, negative);
    const std::string_view digits = fast > 0 ? std::string_view(buf + sizeof buf - fast, fast) : std::string_view(slow);
    const std::size_t ipn = digits.size() - static_cast<std::size_t>(d);
    if (digits.find_first_not_of('0') == std::string_view::npos) negative = false;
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
    std::string mant = fmtf(a / pow10of(exp10), 0, d);
    // Keep one digit before the point when rounding or the logarithm is off.
    if (mant.rfind("10.", 0) == 0) {
        ++exp10;
        mant = fmtf(a / pow10of(exp10), 0, d);
    } else if (a > 0.0 && mant.rfind("0.", 0) == 0) {
        --exp10;
        mant = fmtf(a / pow10of(exp10), 0, d);
    }
    if (a == 0.0) exp10 = 0;
    const int ae = std::abs(exp10);
    if (ae > 999) return stars(w);
    // The exponent: "E", its sign and two digits at least; a third digit
    // takes the place of the "E".
    char expo[5];
    char* e = expo;
    if (ae <= 99) *e++ = 'E';
    *e++ = exp10 < 0 ? '-' : '+';
    e = std::to_chars(e, expo + sizeof expo, ae).ptr;
    if (ae < 10) {
        e[0] = e[-1];
        e[-1] = '0';
        ++e;
    }
    const bool minus = std::signbit(v) && a > 0.0;
    const std::size_t elen = static_cast<std::size_t>(e - expo);
    const std::size_t len = (minus ? 1 : 0) + mant.size() + elen;
    if (static_cast<int>(len) > w) return stars(w);
    std::string out(static_cast<std::size_t>(w), ' ');
    auto p = out.end() - static_cast<std::ptrdiff_t>(len);
    if (minus) *p++ = '-';
    p = std::copy(mant.begin(), mant.end(), p);
    std::copy(expo, e, p);
    return out;
}

}  // namespace qtv
