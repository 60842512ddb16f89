// The MIDI command "I" of the music: per-staff instruments, velocities, pans
// and transpositions, tempo, pauses, the note gap and MidiMacros.
#pragma once

#include "../include/midi.h"
#include "../include/source.h"

namespace qtv {

// What the block parser knows where the command stands.
struct MidiCmdPlace {
    int nstaff = 1;
    int bar = 0;     // bar number shown in error reports
    int lenbar = 64; // current bar length in time units
    int mtrden = 4;  // current meter denominator
};

// Reads the command whose "I" stands at col (ch holds it). With checkonly
// (first pass) only the syntax is checked and the staff settings are kept;
// otherwise the events are recorded too. Returns with col and ch on the
// blank that ends the command.
void midicmd(Io& io, SourceStore& st, MidiState& m, Line& line, int& col, char& ch, const MidiCmdPlace& place,
             bool checkonly);

// First pass: checks the command and turns MIDI output on.
void checkmidicmd(Io& io, SourceStore& st, MidiState& m, Line& line, int& col, char& ch, int nstaff, int bar);

// Second pass: stores the settings and records the events.
void readmidicmd(Io& io, SourceStore& st, MidiState& m, Line& line, int& col, char& ch, const MidiCmdPlace& place);

}  // namespace qtv
