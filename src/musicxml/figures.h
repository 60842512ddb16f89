// The figures of a figured-bass stack as MusicXML places them, and the
// continuation lines that join the stacks of a bass.
#pragma once

#include <string>
#include <vector>

#include "../include/musicxml.h"

namespace qtv {

// The places of a stack given by its source text, one per item the TeX
// draws: a digit is a figure; "#", "-", "n" before a character are the
// small accidental in front of it, before a blank (or at the end) one
// standing alone that ends the stack; "0" and the length after it (and an
// optional ":") a continuation line; "_" and any other character an empty
// place.
std::vector<MxFigure> figureplaces(const std::string& text);

// Joins each continuation line of a part's bass to the figure it holds:
// the figure at the same place of the stack before, through any lines
// between them. The stacks come in the order they sound.
void figurelines(const std::vector<std::vector<MxFigure>*>& stacks);

}  // namespace qtv
