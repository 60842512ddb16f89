// Ornaments and trills on notes and chord notes.
#pragma once

#include <cstdint>
#include <string>

#include "../include/barcontext.h"

namespace qtv {

// What the ornament writer needs of the note or chord note it decorates.
struct OrnamentNote {
    int ivx = 0;
    int ip = 0;
    int level = 0;       // the note's or chord note's level
    int mid = 35;        // middle-line level of the staff at the note
    int dur = 0;         // duration in time units
    double stem = 0.0;   // stem length in levels; 0 from 64 units on
    bool stemup = false; // stem, or beam, direction
    bool chord = false;  // the note belongs to a chord
};

// The note's stem inputs, level, middle line and duration for the main
// note ip of voice ivx drawn with duration dur.
OrnamentNote ornamentnote(const BarContext& ctx, int ivx, int ip, int dur);

// The TeX of the ornaments of word (bits 0-21 but the segno), highest bit
// first, each as its macro and the level at which it stands; every bit
// written is cleared from word. Bit 22 takes the level from the voice's
// beam clearance list, bit 25 the user shifts of the shifted-ornament list.
std::string writeorn(const BarContext& ctx, std::uint32_t& word, const OrnamentNote& n);

// The trill (bit b, 7 or 15) of note ip of voice ivx at the level text lev,
// with the length of its trill entry; appended to out.
void dotrill(const BarContext& ctx, int ivx, int ip, int b, const std::string& lev, std::string& out);

// The ornaments of main note ip of voice ivx, drawn with duration dur. A
// whole-bar rest centred at the bar's end gets its fermata there instead.
void writeornaments(const BarContext& ctx, int ivx, int ip, int dur, bool centredrest);

// The ornaments of chord note k of main note ip of voice ivx.
void writechordornaments(const BarContext& ctx, int ivx, int ip, int k, int dur);

}  // namespace qtv
