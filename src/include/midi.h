// MIDI commands, the event buffers of the second pass and the track assignment.
#pragma once

#include <cstdint>

#include "table.h"
#include "text.h"

namespace qtv {

constexpr int kMidiLastTrack = 14;  // tracks 0..14: channel tracks, then the conductor
constexpr int kMidiStaves = 14;
constexpr int kMidiChordNotes = 20;
constexpr int kMidiMacros = 20;
constexpr int kMidiTicksPerUnit = 15;  // 240 ticks per quarter note

// The MIDI channel of each track; channel 9 (percussion) is never used.
inline int midichan(int track) {
    static constexpr int chans[kMidiLastTrack + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    if (track < 0 || track > kMidiLastTrack) tableindexstop(track, 0, kMidiLastTrack);
    return chans[track];
}

// Byte sections of every track as written to the file, (section, track):
// each MidiMacro play adds two, so the list grows with the plays.
struct MidiSections {
    int& operator()(long s, long t) { return rows(s)(t); }
    const int& operator()(long s, long t) const { return rows(s)(t); }
    // Makes room for sections 1..n.
    void grow(long n) { rows.grow(n); }
    List<Range<int, 0, kMidiLastTrack>> rows;
};

struct MidiState {
    MidiState() {
        midisecbeg.grow(1);
        midisecend.grow(1);
        midinst.fill(6);
        midivel.fill(127);
        midibal.fill(64);
        for (int t = 0; t <= kMidiLastTrack; ++t) midisecbeg(1, t) = 1;
    }

    // Per-staff settings of the MIDI commands; the last value given wins.
    Table<int, kMidiStaves> midinst;   // program number as written (source number - 1)
    Table<int, kMidiStaves> midivel;   // note-on velocity
    Table<int, kMidiStaves> midibal;   // pan
    Table<int, kMidiStaves> miditrans; // semitones, a multiple of 12
    Table<bool, kMidiStaves> twovoice; // the staff has a track for a second voice
    Table2<int, kMidiStaves, 2> staftrk;  // (staff, voice) -> track

    // Per-track recording state, tracks 0..14. The byte buffers grow with
    // the music; a list may hold more than nmidi bytes after a tie merge.
    ListRange<std::int16_t, 0, kMidiLastTrack> imidi;  // (track, position)
    Range<int, 0, kMidiLastTrack> nmidi;
    Range<bool, 0, kMidiLastTrack> restpend;
    Range<double, 0, kMidiLastTrack> restdur;  // time units
    Range<int, 0, kMidiLastTrack> trkvel;
    Range<int, 0, kMidiLastTrack> trkbal;
    Range<int, 0, kMidiLastTrack> trktrans;
    // Accidentals met in the current bar, and those carried over the bar
    // line; the lists grow with the levels a bar gives accidentals to.
    Range<int, 0, kMidiLastTrack> nbaracc;
    ListRange<int, 0, kMidiLastTrack> baracclev;
    ListRange<int, 0, kMidiLastTrack> baraccsemi;
    Range<int, 0, kMidiLastTrack> ncarracc;
    ListRange<int, 0, kMidiLastTrack> carracclev;
    ListRange<int, 0, kMidiLastTrack> carraccsemi;
    ListRange<bool, 0, kMidiLastTrack> carraccused;  // used by the note being recorded
    // Ties: level of a pending tie start, level of the note that ends it.
    Range<int, 0, kMidiLastTrack> tielev;
    Range<int, 0, kMidiLastTrack> tieendlev;
    Range<bool, 0, kMidiLastTrack> tiepend;
    Range<int, 0, kMidiLastTrack> tiepos;
    Range<int, 0, kMidiLastTrack> tienote;
    // Rounding corrections of septuplet eighths (69 ticks) and sixteenths (34).
    Range<int, 0, kMidiLastTrack> sept8cnt;
    Range<int, 0, kMidiLastTrack> sept16cnt;
    MidiSections midisecbeg;
    MidiSections midisecend;

    // Whole-piece recording state.
    bool midion = false;
    int nmidtrk = 0;       // channel tracks; also the index of the conductor track
    int miditime = 0;      // conductor clock in ticks at the current bar start
    int lastcondtime = 0;  // ticks of the last conductor event
    int midigap = 10;      // ticks by which every note is shortened
    int ngapitems = 0;     // "g" items read, in both passes
    int nchordmid = 0;
    Table<int, kMidiChordNotes> chordmidi;
    bool chordcollect = false;
    bool relacc = false;   // accidentals are relative to the key signature
    bool tiecont = false;  // the note ending a tie also starts the next
    bool temposet = false;
    int nmidsec = 1;
    int nbarsrec = 0;      // bars recorded so far

    // A key change read in the block being written takes effect where it
    // stands: keybar counts every bar recorded, keyinbar is its place in
    // that bar (time units). Until its bar is reached (keypending) and
    // before keytick (ticks, once its event is recorded) notes sound in
    // keyold.
    bool keypending = false;
    int keyold = 0;
    int keynew = 0;
    int keybar = 0;
    double keyinbar = 0.0;
    double keytick = -1.0;

    // MidiMacros: recording flag, current ID, time (start while recording,
    // length afterwards; 0 = never recorded) and byte ranges per track.
    bool mmacrec = false;
    int mmacid = 0;
    Table<int, kMidiMacros> mmactime;
    Table2<int, kMidiMacros, kMidiLastTrack, 1, 0> mmacstart;
    Table2<int, kMidiMacros, kMidiLastTrack, 1, 0> mmacend;
};

}  // namespace qtv
