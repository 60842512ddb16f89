// Beam grouping and beam output state of the bar being written.
#pragma once

#include <cstdint>
#include <vector>

#include "score.h"
#include "table.h"

namespace qtv {

constexpr int kBeamVoices = kMaxVoices;
constexpr int kMaxBeamsPerBar = kMaxNotes;  // beams of one voice in one bar: each has a note of its own
constexpr int kBeamNotes = kMaxNotes;  // notes of one voice in one bar
constexpr int kMaxBeamClear = kMaxNotes;  // clearance entries of one voice in one bar

// Stem lengths in levels used to place a beam.
constexpr double kBeamStem = 6.0;     // normal stem
constexpr double kBeamMinStem = 3.9;  // shortest stem allowed
constexpr double kBeamFitStem = 8.2;  // mean stem above which a beam is refitted
// The stem of a single note spans an octave, seven levels; "S" shortens it.
constexpr double kFullStem = 7.0;

// The non-rest notes of the beam being placed.
struct BeamNoteList {
    int n = 0;
    Table<int, kBeamNotes> ip;
    Table<double, kBeamNotes> x;  // xpos relative to the beam's first note
    Table<double, kBeamNotes> y;  // pitch level
    double sumx = 0.0;
    double sumy = 0.0;

    // Back to the empty list. Entries are only ever written at n, so those
    // above it hold their defaults already and only 1..n are cleared.
    void clear() {
        for (int i = 1; i <= n; ++i) {
            ip(i) = 0;
            x(i) = 0.0;
            y(i) = 0.0;
        }
        n = 0;
        sumx = 0.0;
        sumy = 0.0;
    }
    // Back to the empty list for a list that is rebuilt at once, leaving the
    // old entries in place: its readers read entries 1..n only.
    void restart() {
        n = 0;
        sumx = 0.0;
        sumy = 0.0;
    }
};

// The xtuplets of the beam being placed: notes from the one that opens each
// to the one that carries its total, the number to print (a doubled note
// counts twice), the number's offset from the xtuplet's first note in xpos
// units, and that first note.
struct BeamXtuplets {
    int n = 0;
    Table<int, kBeamNotes> notes;
    Table<int, kBeamNotes> number;
    Table<double, kBeamNotes> offset;
    Table<int, kBeamNotes> first;
    int started = 0;  // xtuplets of the beam whose writing has begun

    // Back to none, clearing only the entries written (1..n).
    void clear() {
        for (int i = 1; i <= n; ++i) {
            notes(i) = 0;
            number(i) = 0;
            offset(i) = 0.0;
            first(i) = 0;
        }
        n = 0;
        started = 0;
    }
};

// The voice's notes as the automatic beam finder walks them: an xtuplet is
// one entry under its last note, and a 64th is paired with a neighbour so
// that entries start on even times. Kept with the beam state so that its
// tables are not cleared for every voice of every bar: a search sets n to 0
// and writes every entry it reads.
struct BeamEntryList {
    int n = 0;
    Table<int, kBeamNotes> u;   // duration
    Table<int, kBeamNotes> t;   // start time in the bar
    Table<int, kBeamNotes> ip;  // first note of the entry
    Table<bool, kBeamNotes> beamable;
    Table<int, kBeamNotes> notestart;  // start time of each note, by note index
};

struct BeamState {
    // Per-voice beams of the bar, ordered by first note.
    Table<int, kBeamVoices> nbeams;
    Table2<int, kBeamVoices, kMaxBeamsPerBar> beamfirst;
    Table2<int, kBeamVoices, kMaxBeamsPerBar> beamlast;
    Table2<char, kBeamVoices, kMaxBeamsPerBar> beamdir;

    // The forced beams of the voice being grouped that lie in this bar, as
    // bar-relative start and end times: their slots are kept out of the
    // automatic beams.
    int nfbused = 0;
    List<int> fbusedstart;
    List<int> fbusedend;

    // The beam being written in each voice.
    Table<int, kBeamVoices> curbeam;

    // Factor turning a slope in levels per xpos unit into twice the slope
    // argument of the beam macros: the system's value, copied in by the bar
    // writer for every bar.
    double slopescale = 1.0;

    // Placement results per voice.
    Table<int, kBeamVoices> beamheight;
    Table<int, kBeamVoices> beamslope;
    Table<double, kBeamVoices> beamfitslope;  // least-squares slope before rounding
    // Kept per voice: a beam that starts on the rest of an xtuplet opens at
    // a later note, after other voices have placed their beams.
    LazyTable<BeamNoteList, kBeamVoices> list;
    LazyTable<BeamXtuplets, kBeamVoices> xtup;

    // Resumption points of a beam interrupted by "]-[".
    Table<int, kBeamVoices> nresume;
    Table<int, kBeamVoices> nresumeused;
    Table2<int, kBeamVoices, kBeamNotes> resumeheight;
    Table2<double, kBeamVoices, kBeamNotes> resumex;  // xpos from the beam's first note

    Table<bool, kBeamVoices> beamdrawn;
    Table<bool, kBeamVoices> flipend;
    int lastmult = 0;

    // Xtuplet flag and state of the voice (0 normal, 1 beam starts on a rest,
    // 2 that rest is written, 4 the group has shrunk to one note).
    Table<bool, kBeamVoices> xtupflag;
    Table<int, kBeamVoices> xtupstate;

    // A beam left open at a bar line by "]j" and continued by "[j".
    bool jbeamopen = false;
    int jbeamref = 0;
    int jbeamvoice = 0;

    // Clearance levels for the marks on beamed notes, in note order.
    Table<int, kBeamVoices> nbeamclear;
    Table2<int, kBeamVoices, kMaxBeamClear> beamclear;
    Table<bool, kBeamVoices> hasbeamclear;
    Table<int, kBeamVoices> ibeamclear;  // the readers' position in the list

    // A beam macro with five or more beams was written.
    bool manybeams = false;

    // Working list of the automatic beam finder.
    BeamEntryList entries;
    // Working list of the slopes a beam's median slope is taken from; it
    // keeps its room from beam to beam.
    std::vector<double> slopes;
};

}  // namespace qtv
