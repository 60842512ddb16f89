// Reads a MusicXML file back, independently of the writer: with pugixml it
// walks each part's measures, keeping the position in every measure through
// the notes, chords, backups and forwards, and the divisions in force, and
// gives the sounding notes in the form the TeX decoder gives them, so that
// both can be compared with each other and with the MIDI file.
#pragma once

#include <string>
#include <vector>

#include "scores/texdecode.h"

namespace mxread {

struct Read {
    texdecode::Decoded notes;  // the sounding notes (no rests, no grace notes)
    bool wellformed = false;
    std::string error;
    bool fractionalticks = false;  // a note starts or lasts a fraction of a MIDI tick
    bool blankrests = false;       // a rest that prints nothing (print-object="no")
};

// Score staves are numbered as the compiler numbers them: the bottom staff
// of the last part is staff 1. Voices 1 to 4 of a staff count as its first
// voice and 5 to 8... as laid out by the writer: (voice - 1) % 4 + 1.
Read readmusicxml(const std::string& text);

// The differences between the notes of a MusicXML file and those decoded
// from the TeX: staff, voice, start, value, level and pitch; empty when they
// agree.
std::vector<std::string> comparewritten(const texdecode::Decoded& xml, const texdecode::Decoded& tex);

}  // namespace mxread
