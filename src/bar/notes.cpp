#include "notes.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "../include/score.h"
#include "texline.h"

namespace qtv {

namespace {

// The dot part of a dotted note or beamed note: "m", "pp" or "p".
std::string dottext(std::uint32_t flgbeam, std::uint32_t flgorn) {
    if (bittest(flgorn, kOrnRParenBit)) return "m";
    if (bittest(flgbeam, kDoubleDotBit)) return "pp";
    return "p";
}

// The macro of an undotted note of d units without its stem letter, and
// whether a stem letter follows; empty for a duration without one.
std::string_view plainhead(int d, bool& stem) {
    stem = d < 64;
    switch (d) {
        case 1: return "\\cccc";
        case 2: return "\\ccc";
        case 4: return "\\cc";
        case 8: return "\\c";
        case 16: return "\\q";
        case 32: return "\\h";
        case 64: return "\\wh";
        case 128: return "\\breve";
        default: return {};
    }
}

std::string dottednote(int d, char s, const std::string& t, const std::string& p) {
    std::string_view head = d >= 192 ? "\\breve"
                            : d >= 96 ? "\\wh"
                            : d >= 48 ? "\\h"
                            : d >= 24 ? "\\q"
                            : d >= 12 ? "\\c"
                            : d >= 6  ? "\\cc"
                                      : "\\ccc";
    std::string m(head);
    if (d < 96) m += s;
    m += t;
    m += p;
    return m;
}

// "p" for a dotted rest, "pp" when the duration passes 1.5 times its
// power of two.
std::string restdots(int d) {
    if (!hasdots(d)) return {};
    std::string s = "p";
    if (d > 1.5 * std::pow(2.0, log2int(d))) s += "p";
    return s;
}

std::string shortrest(int d, int q) {
    std::string r = d > 14 ? "\\qp" : d > 7 ? "\\ds" : d > 3 ? "\\qs" : d > 1 ? "\\hs" : "\\qqs";
    r += restdots(d);
    if (q == 0) return r;
    if (hasdots(d)) r = "\\hbox{" + r + "}";
    return std::string(q > 0 ? "\\raise" : "\\lower") + std::to_string(std::abs(q)) + "\\internote" + r;
}

std::string liftedlongrest(int d) {
    switch (d) {
        case 32: return "\\lifthpause";
        case 48: return "\\lifthpausep";
        case 56: return "\\lifthpausepp";
        case 64: return "\\liftpause";
        case 96: return "\\liftpausep";
        case 112: return "\\liftpausepp";
        case 128: return "\\liftPAuse";
        default: return "\\liftPAusep";
    }
}

std::string longrest(int d, int q, bool wholebar) {
    if (q == 0) {
        std::string r = d <= 56 ? "\\hpause" : d <= 112 ? (d == 64 && wholebar ? "\\pausc" : "\\pause") : "\\PAuse";
        return r + restdots(d);
    }
    // The lift is given in whole spaces, truncated toward zero.
    int s = q / 2;
    return liftedlongrest(d) + (s >= 0 && s <= 9 ? std::to_string(s) : "{" + std::to_string(s) + "}");
}

}  // namespace

int log2int(double n) {
    // Durations are whole numbers: their highest bit is the answer. Up to
    // 4096 no number comes within the allowance of the next power of two,
    // so this is what the logarithm gives.
    if (n >= 1.0 && n < 4096.0 && n == std::floor(n)) return std::bit_width(static_cast<unsigned>(n)) - 1;
    return static_cast<int>(std::log2(n) + 0.0001);
}

std::string notemacro(int& lastoct, const NoteInput& n) {
    int level = n.level;
    if (bittest(n.flgacc, kShowLowerBit))
        --level;
    else if (bittest(n.flgacc, kShowHigherBit))
        ++level;
    bool stem = false;
    std::string_view head = hasdots(n.dur) ? std::string_view() : plainhead(n.dur, stem);
    if (!head.empty()) {
        // Built in one string: the macro, the stem letter and the pitch.
        std::string m(head);
        if (stem) m += n.stem;
        appendpaddednote(m, lastoct, level, n.mid);
        return m;
    }
    std::string p = paddednote(lastoct, level, n.mid);
    std::string t = dottext(n.flgbeam, n.flgorn);
    std::string macro = dottednote(n.dur, n.stem, t, p);
    // The "m" dot form names the pitch a second time.
    if (t == "m") macro += p.size() == 2 && p[0] == ' ' ? "{" + p.substr(1) + "}" : p;
    return macro;
}

int restoffset(int code) { return (((code + 20) % 100) + 100) % 100 - 20; }

std::string restmacro(int dur, int code, std::uint32_t flgbeam) {
    if (bittest(flgbeam, kBlankRestBit)) return "\\sk";
    bool wholebar = bittest(flgbeam, kWholeBarRestBit);
    int d = wholebar ? 64 : dur;
    int q = restoffset(code);
    return d <= 28 ? shortrest(d, q) : longrest(d, q, wholebar);
}

int autorestpos(bool uppervoice, int r, int o, int k) {
    static constexpr int upperdepth[8] = {0, 0, 0, 2, 1, 4, 5, 4};
    static constexpr int lowerheight[8] = {9, 7, 5, 5, 7, 5, 6, 6};
    int ki = k < 1 ? 1 : k > 8 ? 8 : k;
    if (uppervoice) {
        int d = upperdepth[ki - 1];
        int pos = r - d;
        if (ki == 5 && r >= 9) --pos;
        if (pos < o - d + 3) pos = o - d + 3;
        if (pos + d < 10 && pos % 2 != 0) --pos;
        return pos;
    }
    int d = lowerheight[ki - 1];
    int pos = r - d;
    if (ki == 5 && r < 1) pos += 2;
    if (pos > o - d - 3) pos = o - d - 3;
    if (pos + d >= 0 && pos % 2 != 0) --pos;
    return pos;
}

}  // namespace qtv
