// The option grammar of a note or rest symbol, read the same way by both
// passes: the first pass checks it, the second records what it found.
#pragma once

#include "cursor.h"

namespace qtv {

// What one note or rest symbol says, in the order-free form the passes need.
struct NoteSymbol {
    // The fields are grouped by size, so that a fresh symbol (one per note
    // in both passes) is set up in a few wide stores.
    int ndigits = 0;    // digits read, counting from the value it started with
    int durdigit = -1;  // duration digit given with this note
    int octdigit = -1;  // octave digit given with this note
    int levshift = 0;   // octave shifts before the octave digit, in levels
    int octadj = 0;     // octave shifts after it, in octaves
    int acc = 0;        // 1 flat, 2 sharp, 3 natural
    int accvcode = 0;
    int acchcode = 0;
    int stemcode = 0;
    int restoffset = 0;
    int mbrn = 0;  // bars of a multibar rest
    int pair = 0;  // 1 after ".", 3 after ","

    double dotx = 0.0;
    double doty = 0.0;

    char letter = ' ';
    char stem = ' ';  // 'u', 'l' or blank
    bool rest = false;
    bool octshift = false;
    bool warned = false;

    bool dot = false;
    bool ddot = false;
    bool dotshift = false;

    bool accdouble = false;
    bool accseen = false;  // "f", "s", "n" or "A" so far
    bool opti = false;
    bool accvset = false;
    bool acchset = false;
    bool accAo = false;
    bool accA = false;

    bool opta = false;
    bool opte = false;
    bool optr = false;
    bool optc = false;
    bool stemshort = false;

    bool wholebar = false;
    bool blank = false;
    bool resto = false;
    bool restL = false;
    bool restoff = false;

    bool xtup = false;   // "x": an xtuplet starts at this note
    bool xtupD = false;  // "D" or "F": the note counts as two in its xtuplet
    bool xtupF = false;
};

// The first pass's checks of a multibar rest that need the block's state.
struct MultibarChecks {
    virtual ~MultibarChecks() = default;
    // At "m": the rest must start a bar and be the only one of its staff.
    virtual void start(Cursor& c) = 0;
    // After the number n: the same count on every staff.
    virtual void count(Cursor& c, int n) = 0;
};

// Reads the options that follow the letter (c.ch is the letter). Leaves c.ch
// on the blank, ".", "," or "x" that ended them. ndigits is 1 for the second
// note of a pair, so that its first digit is its octave digit. stemsticky is
// the pass's sticky stem-shortening switch. ivx and nn name the note in the
// second pass's internal errors.
void scannote(Cursor& c, NoteSymbol& n, int ndigits, bool& stemsticky, MultibarChecks* checks, int ivx,
              int nn);

}  // namespace qtv
