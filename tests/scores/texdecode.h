// Reads a written score back the way a musician reads the printed page and
// compares it with what the MIDI file plays. The decoder walks the note
// groups of the TeX body: pitch letters with their octave marks and the
// octave state that restarts in every voice of every group, note, rest,
// beam and chord-note macros for the values, accidental macros, the key
// signature and the accidentals met earlier in the bar for the sounding
// pitch, and the bar comments, multibar rests and centred rests for the
// bars. It knows nothing of the compiler: only the TeX text.
#pragma once

#include <string>
#include <vector>

namespace texdecode {

// One written note that sounds (rests and grace notes do not).
struct WrittenNote {
    int staff = 1;
    int voice = 1;       // 1, or 2 after \nextvoice
    int bar = 0;         // as in the "% Bar count" comment before it
    double start = 0.0;  // time units (64 to a whole note) from the piece's start
    double dur = 0.0;    // time units
    int level = 0;       // diatonic step, 29 = middle C
    int acc = 0;         // accidental written with it: 1 flat, 2 sharp, 3 natural, 5 double flat, 6 double sharp
    int pitch = 0;       // MIDI note number it reads as
    bool chord = false;  // a chord note, sounding with the main note after it
    bool slurstart = false;  // a slur or tie mark starts at it
    bool slurend = false;    // a slur or tie mark ends at it
};

struct Decoded {
    std::vector<WrittenNote> notes;  // in the order of the TeX text
    int nstaff = 0;                  // staves met in the note groups
    std::vector<bool> twovoices;     // per staff (index 0 = staff 1): a second voice was met
    std::vector<std::string> problems;  // what the decoder could not read
};

// Decodes a written .tex.
Decoded decodetex(const std::string& tex);

// A note as the MIDI file plays it.
struct SoundingNote {
    int track = 0;  // channel track, 0 first (the file's second chunk)
    int tick = 0;
    int dur = 0;    // from note-on to note-off
    int pitch = 0;
};

// The notes of a MIDI file from its midicsv listing.
std::vector<SoundingNote> midinotes(const std::vector<std::string>& csv);

// The differences between the written and the sounding notes, one line
// each; empty when they agree. Staves map to tracks as the MIDI writer
// numbers them (the last staff first, a second voice before its first);
// every note sounds gap ticks less than its value. Two notes joined by a
// slur or tie mark, on one level, the second without an accidental and
// starting where the first ends, may sound as one note.
std::vector<std::string> compare(const Decoded& written, const std::vector<SoundingNote>& sounding, int gap = 10);

}  // namespace texdecode
