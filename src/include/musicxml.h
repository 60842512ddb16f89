// The MusicXML copy of the score: what the second pass records bar by bar
// while it writes the TeX, kept until the end of the pass, when it becomes
// the <job>.musicxml file. Times are exact fractions of time units (64 to a
// whole note), so that xtuplets keep their shares.
#pragma once

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace qtv {

// A fraction num/den in lowest terms, den > 0.
struct Ratio {
    std::int64_t num = 0;
    std::int64_t den = 1;

    Ratio() = default;
    Ratio(std::int64_t n, std::int64_t d = 1) : num(n), den(d) {  // NOLINT(google-explicit-constructor)
        if (den < 0) {
            num = -num;
            den = -den;
        }
        std::int64_t g = std::gcd(num < 0 ? -num : num, den);
        if (g > 1) {
            num /= g;
            den /= g;
        }
    }
    double value() const { return static_cast<double>(num) / static_cast<double>(den); }
    friend Ratio operator+(Ratio a, Ratio b) { return Ratio(a.num * b.den + b.num * a.den, a.den * b.den); }
    friend Ratio operator-(Ratio a, Ratio b) { return Ratio(a.num * b.den - b.num * a.den, a.den * b.den); }
    friend Ratio operator*(Ratio a, Ratio b) { return Ratio(a.num * b.num, a.den * b.den); }
    friend bool operator==(Ratio a, Ratio b) { return a.num == b.num && a.den == b.den; }
    friend bool operator<(Ratio a, Ratio b) { return a.num * b.den < b.num * a.den; }
};

// One head of a note or chord: its pitch level (29 = middle C), the
// semitones its sounding pitch lies above the natural note, the accidental
// written with it (0 none, 1 flat, 2 sharp, 3 natural, 5 double flat,
// 6 double sharp) and its tie ends.
struct MxHead {
    int level = 0;
    int alter = 0;
    int acc = 0;
    bool parentheses = false;  // the head stands in parentheses
    bool tiestart = false;
    bool tiestop = false;
};

// A grace note of a group before or after a main note.
struct MxGrace {
    MxHead head;
    int typeunits = 8;  // the written value in time units (8 an eighth)
    bool slash = false;
    bool up = true;                  // the stem goes up
    std::vector<std::string> beams;  // per beam level: begin, continue, end
    bool slurstart = false;          // the group's slur to its main note starts here
    bool slurstop = false;           // or, after the note, ends here
    int slurnumber = 0;
};

// A mark written as a <direction> before a note: a dynamic mark (its
// MusicXML element name), a text, or a hairpin end.
struct MxDirection {
    std::string dynamic;  // "mf", "pp", ... or empty
    std::string words;    // a text mark
    std::string wedge;    // "crescendo", "diminuendo" or "stop"
    bool segno = false;
    int wedgenumber = 1;
    bool below = true;
};

// One place of a figured-bass stack, from the top down as the TeX draws it.
struct MxFigure {
    std::string prefix;  // "sharp", "flat", "natural" or empty
    std::string number;  // the figure's digit, or empty
    // A continuation line at this place, holding the figure of the same
    // place before it: "start" on the held figure, "continue" and "stop"
    // on the places that carry its line on, empty for a line that holds
    // no figure.
    bool line = false;
    std::string extend;
};

// A stack of figures and how far into its note it stands.
struct MxFigureStack {
    std::vector<MxFigure> places;
    Ratio at;
};

struct MxNote {
    Ratio start;  // time units from the measure's start
    Ratio dur;
    bool rest = false;
    bool measurerest = false;  // a rest filling the whole bar
    bool hidden = false;       // a blank rest: takes time, prints nothing
    std::vector<MxHead> heads;  // the main note first, then its chord notes
    int typeunits = 0;  // written value in time units (a power of two); 0 when it has none
    int dots = 0;
    char stem = 0;      // 'u', 'd', or 0 for none
    std::vector<std::string> beams;  // per beam level
    // Xtuplet: the time modification of every note, and where the bracket
    // starts and stops.
    int actual = 0;
    int normal = 0;
    int normalunits = 0;  // value of the normal notes when it differs from the note's own
    bool tupletstart = false;
    bool tupletstop = false;
    bool tupletnumber = true;  // the number is shown
    std::vector<std::pair<int, bool>> slurs;  // (number, true for a start)
    std::vector<MxGrace> gracebefore;
    std::vector<MxGrace> graceafter;
    std::vector<std::string> ornaments;      // elements of <ornaments>
    std::vector<std::string> articulations;  // elements of <articulations>
    std::vector<std::string> otherornaments; // signs without a MusicXML element of their own
    bool wavystart = false;                  // a trill's wavy line starts at the note
    bool wavystop = false;                   // and ends here
    std::string fermata;                     // "upright", "inverted" or empty
    bool arpeggiate = false;
    std::vector<MxDirection> directions;
    std::vector<MxFigureStack> figures;  // figured bass at the note
    int clefbefore = 0;                // middle level of a clef change just before the note, 0 none
    int keybefore = 99;                // a key change just before the note, 99 none
    // A bar line inside the bar just before the note: repeats that close and
    // open there, or the style of a double bar.
    bool midbackward = false;
    bool midforward = false;
    std::string midstyle;
};

// The notes of one voice of one staff in one measure.
struct MxVoice {
    int staff = 1;  // staff within the part, 1 the top one
    int voice = 1;  // MusicXML voice number
    std::vector<MxNote> notes;
};

struct MxClef {
    int staff = 1;
    int midlevel = 35;
};

struct MxMeasure {
    std::string number;
    bool implicit = false;
    Ratio length;
    // Attributes at the measure's start; key 99 and time 0 when unchanged.
    bool divisions = false;
    int key = 99;
    int timenum = 0;
    int timeden = 0;
    int staves = 0;
    std::vector<MxClef> clefs;
    int multirest = 0;  // a multibar rest of that many measures starts here
    // Bar lines: the left one of the measure and its right one.
    bool repeatforward = false;
    bool repeatbackward = false;
    std::string rightstyle;  // bar style of the right bar line, empty for a plain one
    std::string endingstart;  // volta text starting at the left bar line
    std::string endingnumber;
    std::string endingstop;  // "stop" or "discontinue" at the right bar line
    std::string endingstopnumber;
    bool newsystem = false;
    bool newpage = false;
    std::vector<MxVoice> voices;
};

struct MxPart {
    std::string name;
    int firststaff = 1;  // the instrument's staves firststaff .. laststaff of the score
    int laststaff = 1;
    std::vector<MxMeasure> measures;
};

// What the bar-line writers know of the bar about to be written.
struct MxFrame {
    int shown = 0;  // the bar's number as the TeX shows it
    bool pickup = false;
    bool leftrepeat = false;
    bool rightrepeat = false;
    bool doublebar = false;
    bool heavydouble = false;
    bool voltastart = false;
    std::string voltatext;
    bool voltaend = false;
    bool voltabox = false;
    bool meterchange = false;
    int mtrnumpr = 0;
    int mtrdenpr = 0;
    bool systemstart = false;
    bool pagestart = false;
    int key = 0;  // the key at the bar's start
    bool keychange = false;
};

struct MusicXmlState {
    bool on = false;  // the run writes a MusicXML file
    std::string title;
    std::string composer;
    std::vector<MxPart> parts;
    MxFrame frame;  // of the bar being written
    // Per score staff: the clef in force (middle level), to see changes.
    std::vector<int> clefmid;
    int key = 99;
    int timenum = 0;
    int timeden = 0;
    bool voltaopen = false;
    std::string voltanumber;
    // Per voice index: the bar's accidental memory (level, semitones), and a
    // tie open into the next bar at a level with its alteration.
    std::vector<std::vector<std::pair<int, int>>> baracc;
    std::vector<std::vector<std::pair<int, int>>> tiecarry;
    // Slurs and ties open across bars, keyed by staff, voice number and ID.
    struct OpenSlur {
        int staff = 0;
        int voice = 0;
        int id = 0;
        int number = 0;  // MusicXML slur number
        bool tie = false;
        int level = 0;   // the tie's level, and where its start was written
        std::size_t part = 0, measure = 0, mvoice = 0, note = 0, head = 0;
    };
    std::vector<OpenSlur> openslurs;
    // Open hairpins per voice index: the direction that opened it, to be
    // told its kind when it closes (font hairpins give the kind only then).
    struct OpenWedge {
        int ivx = 0;
        std::size_t part = 0, measure = 0, mvoice = 0, note = 0, dir = 0;
    };
    std::vector<OpenWedge> openwedges;
    int endsym = 'E';  // the last block's end symbol, for the last bar line
};

}  // namespace qtv
