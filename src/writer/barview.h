// What the bar-line and system-break writers read about one bar: the marks
// on the bar's first note of voice 1, the clef changes at its start, and
// what the previous bar left behind. The driver fills it from the score
// model and the bar writer before the bar's steps run.
#pragma once

#include <string>
#include <vector>

#include "../include/bar.h"
#include "../include/table.h"
#include "../include/writer.h"

namespace qtv {

// An end mark of a slur in the block's slur list.
struct SlurEndMark {
    int staff = 0;
    bool secondvoice = false;
    int id = 0;
    int level = 0;
};

struct BarView {
    int barno = 0;         // the bar's number in the piece, the pickup bar 0
    int barinblock = 1;    // 1 for the block's first bar
    bool firstofpiece = false;

    // Bar-line marks of voice 1's first note.
    bool leftrepeat = false;
    bool rightrepeat = false;
    bool doublebar = false;
    bool heavydouble = false;
    bool lineend = false;
    bool barb = false;
    bool voltastart = false;
    bool voltaend = false;
    bool voltabox = false;
    bool keychange = false;
    bool clefatstart = false;

    // Clef changes at the bar start: per staff, the staff's first voice
    // changes clef at its first note, and the code of the new clef.
    Table<bool, kMaxStaves> clefhere;
    Table<int, kMaxStaves> clefcode;

    // The block's multibar rest: it starts in this bar, or the previous bar
    // was one.
    bool mbrhere = false;
    bool aftermbr = false;

    // Volta texts of the block, in the order the voltas start.
    std::vector<std::string> voltatext;

    // The key before the block's key change, and whether a meter change is
    // pending at this bar (the new key and meter are in the writer state).
    int keysigold = 0;
    bool meterchange = false;  // a meter change is pending at this bar

    // The top-slur state and the block's slur end marks, for the bar-number
    // raise at a line start.
    int topslurlev = 0;
    int topslurid = 0;
    std::vector<SlurEndMark> slurends;
    int topmidlevel = 35;  // middle-line level of the top staff at the bar
    bool topsecondvoice = false;  // the top staff has two voices

    // Left by the previous bar: note heads and after-grace groups sticking
    // out past its last notes, and its last spacing section.
    bool overhangflag = false;
    Table<int, kMaxStaves> nvmx;           // voices of each staff, 1 or 2
    Table2<int, kMaxStaves, 2> ivmx;       // voice index of voice 1 or 2 of a staff
    Table<double, kMaxStaves> rightover;   // per voice, note-head widths
    Table<double, kMaxStaves> lasttdur;    // per voice, duration of its last note
    double gracetailpt = 0.0;
    double gracetailunits = 0.0;
    double secstep = 0.0;
    double secratio = 1.0;
};

// Fills what the bar typesetter left from the previous bar for the bar-start
// space check: overhangs, after-grace shortfalls and the last section.
void previousbar(const BarState& bs, BarView& bar);

}  // namespace qtv
