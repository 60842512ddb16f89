// The MusiXTeX macros of single notes and rests: note heads by duration
// with stems and dots, rests by duration with their lifts, and the
// automatic height of rests in staves with two voices.
#pragma once

#include <cstdint>
#include <string>

namespace qtv {

// Integer part of log2(n), with a small allowance against rounding.
int log2int(double n);
// A duration that is not a power of two is drawn with dots.
inline bool hasdots(int dur) { return dur <= 0 || (dur & (dur - 1)) != 0; }

// What the single-note writer needs of one note.
struct NoteInput {
    int dur = 0;     // time units
    int level = 0;   // pitch level
    int mid = 35;    // middle-line level of the staff at the note
    char stem = 'u';
    std::uint32_t flgbeam = 0;
    std::uint32_t flgacc = 0;
    std::uint32_t flgorn = 0;
};

// The macro of a single unbeamed note, e.g. "\qu c" or "\qlp{'b}".
std::string notemacro(int& lastoct, const NoteInput& n);

// The offset Q, in half-spaces from a rest's normal place, held in the
// rest's level code (100 + offset for an explicit one).
int restoffset(int code);

// The macro of a rest of dur time units with level code `code` and the
// rest's flgbeam word (blank and whole-bar options).
std::string restmacro(int dur, int code, std::uint32_t flgbeam);

// The automatic height of a rest in a two-voice staff: r is the position
// (half-spaces from the bottom line) of the rest's own voice, o that of
// the other voice's note sounding with it (or -50 x dir when there is no
// constraint), k = log2int(duration) + 1. Returns the new offset Q.
int autorestpos(bool uppervoice, int r, int o, int k);

}  // namespace qtv
