// The first-pass block parser's note tables and working state. The parser
// fills them for one input block; the first-pass driver reads the bar counts
// and the per-bar note durations from them to measure each bar.
#pragma once

#include <cstdint>

#include "flagword.h"
#include "score.h"
#include "table.h"
#include "text.h"

namespace qtv {

constexpr int kFpVoices = 14;
constexpr int kFpMaxNotes = 200;
constexpr int kFpNotes = 201;  // 200 notes and one spare entry
constexpr int kFpBars = 15;
constexpr int kMaxPieceBars = 4000;

// fpflag keeps the xtuplet bits where the second pass's flgacc has them, so
// that one xtuplet share rule reads both.
constexpr int kFpXtupDFBit = kXtupDBit;
constexpr int kFpXtupDotBit = kXtupDotBit;

struct FirstPassTables {
    // Per-voice note tables of the block.
    Table<int, kFpVoices> nnl;       // note entries read so far
    Table<int, kFpVoices> itsofar;   // time since the block start
    Table<int, kFpVoices> nbarv;     // bars completed in the voice
    Table2<int, kFpVoices, kFpBars> nib;              // index of the last note of each bar
    FilledTable2<int, kFpVoices, kFpNotes> nodur;           // duration in time units
    FilledTable2<bool, kFpVoices, kFpNotes> isrest;         // the entry is a rest
    FilledTable2<std::uint32_t, kFpVoices, kFpNotes> fpflag;  // xtuplet form bits
    FilledTable2<bool, kFpVoices, kFpNotes> wholebar;      // whole-bar rest ("rp", or a bare "r" after one)

    // Voices of the block.
    int ivx = 1;
    int iv = 1;
    int nv = 1;  // voice indices in use (staves plus second voices)
    // Voices that may hold entries since the last block reset: the most nv
    // has been. A voice is written only while its index is at most nv.
    int nvfilled = kFpVoices;
    Table<int, kFpVoices> nvmx;
    Table2<int, kFpVoices, 2> ivmx;

    // Bars of the block and of the piece. The driver keeps ibarcnt (bars of
    // the earlier blocks) here so the parser can name the current bar.
    int nbarblock = 0;
    int ibarcnt = 0;
    int baroffset = 0;  // subtracted from bar counts to show bar numbers
    int nblock = 0;     // input blocks completed
    bool firstblock = true;
    bool mtrchg = false;  // the block holds a meter change

    // Meter in force (timing and printed), changed by "m".
    int mtrnum = 4;
    int mtrden = 4;
    int mtrnumpr = 4;
    int mtrdenpr = 4;

    // Bar lengths in force; a pickup shortens the first bar of the first block.
    int lenbar = 64;
    int lenpickup = 0;
    int lenbarsav = 64;

    // Multibar rest: the count held between staves (0 = none), whether staff 1
    // started one in this block, its bar within the block and its length.
    int mbrest = 0;
    bool mbrstaff1 = false;
    int mbrbar = 0;
    int mbrnbars = 0;

    // Per bar of the piece: minimum space ("W", -1.0 = none) and fixed extra
    // space in points ("X").
    LazyTable<double, kMaxPieceBars> barminspace;
    LazyTable<double, kMaxPieceBars> barfixspace;

    // Key changes of the piece and the start key with its offset.
    int nkeych = 0;
    List<int> kchbar;
    List<bool> kchinbar;
    List<int> kchkey;
    int startkey = 0;
    int keyoffset = 0;

    // Counts that fill the second pass's block lists: shifted dots and user
    // shifts per voice, point shifts of the block; a plain "X" waiting for
    // its note, and an "X:" with a number whose group starts at the next note.
    Table<int, kFpVoices> ndotsh;
    Table<int, kFpVoices> nushift;
    int npshift = 0;
    bool pshiftpending = false;
    bool grpstartpending = false;

    // Entries the block's literal TeX strings of type 1 will take, and the
    // voice and note of the latest one (strings of one note share it).
    int nlit = 0;
    int litlastv = 0;
    int litlastip = 0;

    // Per staff: entries of the block's clef-change list; voltas with text.
    Table<int, kFpVoices> nclef;
    int nvolta = 0;

    // Switches.
    bool clefpending = false;
    bool grpshift = false;
    bool voltaseen = false;
    bool keychseen = false;
    bool ornrepeat = false;
    bool segnoseen = false;  // the block has its one segno
    bool stemsticky = false;
    bool infbeam = false;
    // Figures are looked for until "F" turns the switch off; a figure in the
    // first voice while it is on makes the layout keep room for figures.
    bool figureswitch = true;
    bool hasfigures = false;

    // State of the note symbol being read.
    int idurcode = 4;  // duration digit in force
    int pairstate = 0;
    int ndigits = 0;
    bool octshift = false;

    // The parser's line buffer, column and current character.
    Line line;
    int col = 128;
    char ch = ' ';
    char lastnonblank = '/';  // nothing read yet: a source without blocks simply ends
    bool endofsource = false;
    // Source line of the block's first symbol, 0 until one is read.
    int blockline = 0;
    // A note sounds its length less the MIDI gap, and the MIDI file cannot
    // hold a note shorter than the gap. Such notes are found here and, once
    // the pass knows that MIDI is asked for, refused at their place. Notes
    // before the first "g" item are written with the gap the pass ends
    // with, so the shortest of them is kept; after it, the first note
    // shorter than the gap in force. col 0: none.
    struct NotePlace {
        Line line;
        int col = 0;
        int bar = 0;
        int nlineread = 0;
        int ninclines = 0;
        int incstartline = 0;
        int ticks = 0;
        int gap = 0;
    };
    bool gapseen = false;
    NotePlace shortest;   // before the first "g"
    NotePlace shortnote;  // after it

    // As built with the run: no first pass has started on the tables yet.
    bool fresh = true;

    FirstPassTables() {
        barminspace.fill(-1.0);
        barfixspace.fill(0.0);
    }
};

}  // namespace qtv
