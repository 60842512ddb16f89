// The score header: staves, instruments, meter, pickup, key, pages, systems,
// size, indentation, instrument names, clefs, path, and the literal TeX block
// that precedes the numbers.
#pragma once

#include <string>
#include <vector>

#include "table.h"
#include "text.h"

namespace qtv {

constexpr int kMaxStaves = 14;
// Largest timing meter numerator: bar lengths stay well inside an integer.
constexpr int kMaxMeterNum = 999;
constexpr int kInstNameLen = 79;

struct Header {
    int nstaff = 0;
    // Number of instruments (always the positive count after reading).
    int noinst = 0;
    // Staves of each instrument, instrument 1 first.
    Table<int, kMaxStaves> nsperi;

    int mtrnum = 0;    // meter numerator used for timing
    int mtrden = 0;    // meter denominator used for timing (a duration digit)
    int mtrnumpr = 0;  // meter as printed
    int mtrdenpr = 0;
    double mtrnum0 = 0.0;  // pickup length in beats of the timing meter
    int keysig = 0;        // sharps, negative for flats
    int npages = 0;
    int nsyst = 0;
    int musicsize = 20;
    double indentfrac = 0.0;  // indentation of the first system (fraction of the line)

    // Derived from the meter: bar and pickup lengths in time units.
    int lenbar = 0;
    int lenpickup = 0;

    Table<Text<kInstNameLen>, kMaxStaves> instname;
    // Clef letter of each staff, staff 1 first ("brnamstf" or "0".."7").
    Table<char, kMaxStaves> cleflet;
    // Staff 1 has the treble clef letter "t".
    bool istreble = false;
    std::string pathname;

    // Lines between the two "---" lines (the literal TeX block), as stored.
    std::vector<std::string> texlines;
    bool hastexblock = false;

    // Lines of the header read (the header's own line counter), and the
    // store line index at which the first input block begins.
    int nhdrlines = 0;
    int blockstart = 1;
};

// Gives a pass's own state (the score model, the writer state) the header's
// meter and key, which that state then follows through the score's changes.
template <typename State>
void takemeterandkey(State& s, const Header& h) {
    s.mtrnum = h.mtrnum;
    s.mtrden = h.mtrden;
    s.mtrnumpr = h.mtrnumpr;
    s.mtrdenpr = h.mtrdenpr;
    s.keysig = h.keysig;
}

}  // namespace qtv
