// The bar typesetter's working state: what the second-pass driver hands to
// a bar, the time-ordered note list with its spacing sections, and the
// per-voice state of the bar writer.
#pragma once

#include <string>

#include "table.h"
#include "text.h"

namespace qtv {

// The time-ordered list of a bar keeps its index in 8 bits of each note's
// flag word, so a bar holds at most this many entries.
constexpr int kMaxTimed = 255;
constexpr int kBarVoices = 14;
constexpr int kBarNoteSlots = 201;

// What the second-pass driver tells the bar writer about the bar it is
// about to write. It fills this before calling the timeline and makeabar.
struct BarSetup {
    int ibar = 1;            // bar within the input block, 1..15
    int lenbar = 64;         // length of this bar (the pickup length for the pickup bar)
    int lenregular = 64;     // regular bar length
    int lenpickup = 0;       // pickup length when this block holds the pickup bar, else 0
    bool pickupbar = false;  // this bar is the pickup bar
    bool lastinblock = false;
    int beamgroups = 2;      // beam groups of the meter
    int beamgroupcode = 1;   // their length: 1 a half, 2 a dotted half, 3 a dotted quarter
    // Spacing of the current system.
    double flatexp = 0.0;
    double flatscale = 1.0;
    double unitpt = 1.0;      // points per spacing unit
    double headwidthpt = 6.0; // note-head width in points
    Table<char, kBarVoices> staffsep;  // "|" or "&" after each staff
    bool midion = false;
    // Multibar rest starting in this bar: its number of bars (0 when none)
    // and the extra space in front of it.
    int mbrnbars = 0;
    double mbrextra = 0.0;
};

// An extra skip in front of the notes at one time of the bar: its width in
// points and the space (spacing units) it was measured against.
struct ExtraSkip {
    double time = 0.0;
    double width = 0.0;
    double space = 0.0;
};

// One end of an arpeggio met in the bar, waiting for the note it joins:
// the note, its level, the middle line of its staff and its time in the
// bar (-1 once the arpeggio is written).
struct ArpeggioEnd {
    int ivx = 0;
    int ip = 0;
    int level = 0;
    int mid = 0;
    double time = 0.0;
};

struct BarState {
    BarSetup setup;

    // The octave of the last pitch letter written, and the note macro
    // being built by the note, rest and beam writers.
    int lastoct = 0;
    std::string notestr;

    // Time-ordered list of the bar's notes.
    int ntimed = 0;
    Table<int, kMaxTimed> tvoice;
    Table<int, kMaxTimed> tnote;
    Table<double, kMaxTimed> ttime;
    Table<double, kMaxTimed> tdur;
    Table<double, kMaxTimed> dtcol;

    // Spacing sections: runs of columns with one step and one ratio.
    int nsect = 0;
    Table<int, kMaxTimed> secfirst;
    Table<int, kMaxTimed> seclast;
    Table<double, kMaxTimed> secstart;
    Table<double, kMaxTimed> secstep;
    Table<double, kMaxTimed> secratio;
    Table<double, kMaxTimed> secwidth;  // one column's width in spacing units

    // Per voice: notes in the bar, and the left edge of each note's column
    // in spacing units, xpos(ip, ivx).
    Table<int, kBarVoices> nnotesbar;
    // Per voice: its notes in the time-ordered list (a first note that
    // fills the bar ends the voice's list), and the next of them to write.
    Table<int, kBarVoices> nlisted;
    Table<int, kBarVoices> nextwrite;
    Table2<double, kBarNoteSlots, kBarVoices> xpos;
    double barstart = 0.0;  // bar start in block time

    // Start times of the bar's xtuplets.
    int nxtup = 0;
    Table<double, kMaxTimed> xtupstart;

    // Per voice state of the bar writer.
    Table<bool, kBarVoices> inbeam;  // a beam is being written
    Table<bool, kBarVoices> wholerest;
    Table<std::string, kBarVoices> wholerestmacro;
    Table<bool, kBarVoices> wholerestfermata;
    Table<bool, kBarVoices> stemlenset;  // previous note changed the stem length
    // Points by which a mid-bar clef is moved left of its note (set by the
    // extra-space scan of the section; 0 when it needs no room).
    Table<double, kBarVoices> clefshift;

    // Left for the bar-start space check of the next bar.
    bool overhangflag = false;
    Table<double, kBarVoices> rightover;
    double gracetailpt = 0.0;
    double gracetailunits = 0.0;
    // Per voice, the after-grace shortfall of its last note: the width in
    // points the group needs (0 when it fits) and the space in units it had.
    Table<double, kBarVoices> graceshortpt;
    Table<double, kBarVoices> graceshortunits;
    // Width in points of the after-grace group being written.
    double aftgracewidth = 0.0;

    // The "\pnotes" text of the last section written and its column width:
    // consecutive sections mostly share their width, and the text is then
    // taken as it stands.
    double pnoteswidth = -1.0;
    std::string pnotestext;

    // Arpeggio ends met in the bar whose partner has not come yet.
    List<ArpeggioEnd> arpends;

    // Extra skips of the bar, by time, and each voice's next one to write.
    List<ExtraSkip> extraskip;
    Table<int, kBarVoices> askpointer;
    // Left shift in points of each grace group of the block, set by the
    // extra-space scan for the grace writer.
    List<double> graceshift;

    // Automatic height of rests in two-voice staves (toggled by "AK").
    bool autorest = false;
    // Accidental widths in note-head widths: the normal one ("Ab" sets it to
    // the big one) and the big one ("As" makes it too wide ever to fit).
    double accnorm = 0.7;
    double accwidth = 0.9;
    // "Ad": dots in two-voice staves are placed automatically.
    bool autodots = false;

    // A heading ("h") and a text line ("l") read in the block, written at
    // the next bar of the top staff and then cleared.
    bool headingpending = false;
    int headingpos = 16;
    int headingoffset = 0;  // the signed number after "h"
    Text<80> headingtext;
    bool textlinepending = false;
    Text<80> textline;
};

}  // namespace qtv
