// Packed flag words: one 32-bit word per note or list entry, holding single
// bits and small unsigned fields. Each word's bits and fields are named once,
// beside the word, in the header that holds it; code reads and writes them
// only through these helpers and setbits (language/model.h), which warns when
// a value is too wide for its field.
#pragma once

#include <cstdint>

namespace qtv {

// A field of a packed word: width bits from bit shift upwards. Fields are
// named constants; one that does not lie inside the word does not compile.
struct BitField {
    int shift;
    int width;
    consteval BitField(int s, int w) : shift(s), width(w) {
        if (s < 0 || w < 1 || s + w > 32) throw "a bit field must lie inside its 32-bit word";
    }
};

constexpr std::uint32_t bitmask(int s) { return std::uint32_t{1} << s; }
constexpr std::uint32_t fieldmask(BitField f) {
    return static_cast<std::uint32_t>(((std::uint64_t{1} << f.width) - 1) << f.shift);
}

constexpr bool bittest(std::uint32_t word, int s) { return ((word >> s) & 1u) != 0; }
constexpr void bitset(std::uint32_t& word, int s) { word |= bitmask(s); }
constexpr void bitclear(std::uint32_t& word, int s) { word &= ~bitmask(s); }

// Bits s .. s+n-1 of word as an unsigned value.
constexpr std::uint32_t readbits(std::uint32_t word, int n, int s) {
    return static_cast<std::uint32_t>((word >> s) & ((std::uint64_t{1} << n) - 1));
}
constexpr std::uint32_t readbits(std::uint32_t word, BitField f) { return readbits(word, f.width, f.shift); }
// The same as an int, for fields that hold an index, a level or a code.
constexpr int readfield(std::uint32_t word, BitField f) { return static_cast<int>(readbits(word, f)); }

}  // namespace qtv
