// Helpers of the MIDI tests: a recording state with its console, byte
// strings written as hex, and the independent reader midicsv.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "include/midi.h"
#include "include/source.h"

namespace miditest {

// Bytes written as "00 90 3C 7F".
std::vector<int> hex(const std::string& text);

// Bytes of track t as recorded, positions 1 to nmidi.
std::vector<int> recorded(const qtv::MidiState& m, int t);

// The events of a MIDI file as midicsv lists them, one per line.
std::vector<std::string> midicsv(const std::filesystem::path& file);

// One note-on or note-off event as midicsv lists it; time and note keep the
// blank midicsv writes after each comma.
struct CsvNote {
    std::string track;
    bool on = false;
    std::string time, note;
};
// The note events of a MIDI file, in midicsv's order.
std::vector<CsvNote> midicsvnotes(const std::filesystem::path& file);

// A recording state with a console to read back.
struct Recorder {
    qtv::Io io;
    std::ostringstream out;
    qtv::MidiState m;
    explicit Recorder(int nstaff = 1);
    std::vector<std::string> console() const;
};

}  // namespace miditest
