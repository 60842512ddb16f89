// Fixed-length, blank-padded text fields (source lines, file names, the job
// name). Columns are 1-based; reading or writing outside the field stops the
// run with an internal error.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runstop.h"

namespace qtv {

template <int N>
class Text {
   public:
    static constexpr int length = N;

    Text() { chars_.fill(' '); }
    explicit Text(std::string_view s) { assign(s); }

    // Copies s, cut to N characters and blank-filled.
    void assign(std::string_view s) {
        chars_.fill(' ');
        for (std::size_t i = 0; i < s.size() && i < static_cast<std::size_t>(N); ++i) chars_[i] = s[i];
    }

    // Writes s at columns col.. in one piece; both ends are checked.
    void put(int col, std::string_view s) {
        if (s.empty()) return;
        slot(col);
        slot(col + static_cast<int>(s.size()) - 1);
        s.copy(chars_.data() + (col - 1), s.size());
    }

    char& operator()(int col) { return chars_[slot(col)]; }
    char operator()(int col) const { return chars_[slot(col)]; }

    // The whole field with its padding.
    std::string str() const { return std::string(chars_.data(), N); }
    // Columns a..b (1-based, inclusive); empty when b < a.
    std::string sub(int a, int b) const {
        if (b < a) return {};
        slot(a);
        slot(b);
        return std::string(chars_.data() + (a - 1), static_cast<std::size_t>(b - a + 1));
    }
    // Columns a..b in place, checked like sub; empty when b < a.
    std::string_view view(int a, int b) const {
        if (b < a) return {};
        const std::size_t first = slot(a);
        const std::size_t last = slot(b);
        return std::string_view(chars_.data() + first, last - first + 1);
    }
    // Length without trailing blanks.
    int used() const {
        int n = N;
        while (n > 0 && chars_[static_cast<std::size_t>(n - 1)] == ' ') --n;
        return n;
    }
    std::string trimmed() const { return sub(1, used()); }

    bool operator==(const Text&) const = default;

   private:
    static std::size_t slot(int col) {
        if (col < 1 || col > N)
            internalstop("text column " + std::to_string(col) + " outside 1.." + std::to_string(N));
        return static_cast<std::size_t>(col - 1);
    }
    std::array<char, N> chars_{};
};

// The 128-character line buffer every reader keeps.
using Line = Text<128>;

}  // namespace qtv
