// The MIDI file: the recorded track bytes wrapped into a standard MIDI file
// of format 1 with a conductor track and one track per staff voice.
#pragma once

#include <string>

#include "../include/job.h"
#include "../include/midi.h"
#include "../include/header.h"
#include "../include/source.h"

namespace qtv {

// The staves of each instrument and the instrument names, as the header
// gives them.
struct MidiInstruments {
    int nstaff = 1;
    int noinst = 1;
    Table<int, kMidiStaves> nsperi;          // staves of each instrument
    Table<std::string, kMidiStaves> instname;  // without trailing blanks
};

// The bytes of the whole file.
std::string midibytes(Io& io, const MidiState& m, const Job& job, const MidiInstruments& inst);

// Writes <job>.mid under a temporary name; the driver renames it into place
// together with the .tex.
void writemidi(Io& io, const MidiState& m, const Job& job, const MidiInstruments& inst);

// The end of a run with MIDI output: announces the file and writes it.
void writemidifile(Io& io, const MidiState& m, const Job& job, const MidiInstruments& inst);

// The staves and instrument names of the header.
MidiInstruments midiinstruments(const Header& hdr);

// Driver call of a run with MIDI output (midion), after the second pass.
void writemidifile(Io& io, const MidiState& m, const Job& job, const Header& hdr);

}  // namespace qtv
