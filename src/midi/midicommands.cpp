#include "midicommands.h"

#include <algorithm>
#include <string_view>

#include "../source/format.h"
#include "../source/numbers.h"
#include "../source/srcerror.h"
#include "../source/store.h"
#include "recorder.h"

namespace qtv {

namespace {

// The 2-letter instrument names and the program numbers (1-based) they stand for.
constexpr std::string_view kInstNames = "XXpiXrhXhaXmaXorXguXabXvlXvaXvcXcbXtrXtbXtuXfrXsoXalXteXbsXobXbaXclXflXreXctXvo";
constexpr int kInstNumbers[26] = {1,  5,  7,  13, 20, 25, 33, 41, 42, 43, 44, 57, 58,
                                  59, 61, 65, 66, 67, 68, 69, 71, 72, 74, 75, 8,  55};

// The slowest tempo whose microseconds per quarter fit the event's 3 bytes.
constexpr int kMinTempo = 4;
// The longest pause: its bar of n/16 must fit the meter event's byte.
constexpr int kMaxPause = 255;

bool isin(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Program number of a 2-letter name, 0 when the name is unknown.
int instnumber(char y, char z) {
    for (int k = 1; k <= 26; ++k) {
        const auto at = static_cast<std::size_t>(3 * k);
        if (kInstNames[at - 1] == y && kInstNames[at] == z) return kInstNumbers[k - 1];
    }
    return 0;
}

// One reading of a command: the source position and what the command sets.
struct MidiReader {
    Io& io;
    SourceStore& st;
    MidiState& m;
    Line& line;
    int& col;
    char& ch;
    const MidiCmdPlace& place;
    bool checkonly;

    // Set when the last fetch found the line used up.
    bool lineend = false;

    void next() {
        // The line end is the blank that ends the command; the next line is
        // the block parser's to read.
        lineend = col == Line::length;
        if (lineend) {
            ch = ' ';
            return;
        }
        if (checkonly)
            nextchar1(st, line, col, ch);
        else
            nextchar2(st, line, col, ch);
    }
    [[noreturn]] void fail(int column, std::string_view message) {
        srcstop(io, st, line, column, place.bar, message);
    }
    // The next character must belong to set.
    void expect(std::string_view set, std::string_view message) {
        next();
        if (!isin(ch, set)) fail(col, message);
    }
    // The number starting at ch, rounded; col is left on its last character.
    int number() {
        const double v = readnumber(io, st, line, col, ch, place.bar);
        // A number that runs to the line end already stands on its last
        // character.
        const bool toend = col == Line::length && ch == ' ' && line(col) != ' ';
        if (!toend) --col;
        ch = line(col);
        return static_cast<int>(nint(v));
    }
    // After a per-staff number a ":" may separate it from the next one.
    void separator() {
        if (col < Line::length && line(col + 1) == ':') {
            ++col;
            ch = ':';
        }
    }

    void tempo();
    void pause();
    void instruments();
    void staffvalues(Table<int, kMidiStaves>& values, std::string_view nonumber, std::string_view range);
    void transpositions();
    void gap();
    void macro(int mcol);
    void macrorecord();
    void macroplay();
    void macroend(int mcol);
    void flush(int t, bool settime);
    void run();
};

void MidiReader::tempo() {
    expect("0123456789", "Expected a number here for the midi tempo!");
    const int v = number();
    if (v < kMinTempo) fail(col, "Midi tempo must be at least 4!");
    if (checkonly) return;
    midievent(io, m, 't', v, 0);
    m.temposet = true;
}

// A pause of n sixteenths: a bar of n/16 in which every track rests, then
// the meter in force again.
void MidiReader::pause() {
    expect("0123456789.", "Expected a number here for the pause!");
    const int n = number();
    if (n > kMaxPause) fail(col, "Midi pause cannot exceed 255 sixteenths!");
    if (checkonly) return;
    midievent(io, m, 'm', n, 16);
    for (int t = 0; t < m.nmidtrk; ++t) midinote(io, m, t, 0, 0, 0, 4.0 * n, true, false);
    m.miditime += 60 * n;
    midimeter(io, m, meterbeats(place.lenbar, place.mtrden), place.mtrden);
}

void MidiReader::instruments() {
    for (int s = 1; s <= place.nstaff; ++s) {
        next();
        if (static_cast<unsigned char>(ch) > 96) {
            const char y = ch;
            next();
            const int k = instnumber(y, ch);
            if (k == 0) fail(col, "Unrecognized 2-letter midi instrument name!");
            m.midinst(s) = k - 1;
            continue;
        }
        if (!isin(ch, "123456789")) fail(col, "Expected a midi instrument number here!");
        const int v = number();
        if (v < 1 || v > 128) fail(col, "Midi instrument number must be in range 1-128!");
        m.midinst(s) = v - 1;
        separator();
    }
}

void MidiReader::staffvalues(Table<int, kMidiStaves>& values, std::string_view nonumber, std::string_view range) {
    for (int s = 1; s <= place.nstaff; ++s) {
        expect("123456789", nonumber);
        const int v = number();
        if (v < 1 || v > 128) fail(col, range);
        values(s) = v - 1;
        separator();
    }
}

void MidiReader::transpositions() {
    for (int s = 1; s <= place.nstaff; ++s) {
        expect("+-", "Expected \"+\" or \"-\" for midi transposition here!");
        const int sign = ch == '-' ? -1 : 1;
        expect("0123456789", "Expected a number here!");
        const int v = sign * number();
        if (v % 12 != 0) fail(std::min(col + 1, Line::length), "Midi transposition limited to multiples of 12!");
        m.miditrans(s) = v;
    }
}

void MidiReader::gap() {
    expect("0123456789", "Expected an integer here for the midi gap!");
    m.midigap = number();
    ++m.ngapitems;
}

// Brings track t up to the current time, so that a macro's borders fall at
// the same moment in every track.
void MidiReader::flush(int t, bool settime) {
    if (t < m.nmidtrk) {
        if (!m.restpend(t)) return;
        midinote(io, m, t, 30, 0, 0, m.restdur(t), false, true);
        m.restdur(t) = 0.0;
        m.restpend(t) = false;
        return;
    }
    if (m.lastcondtime >= m.miditime) return;
    midinote(io, m, t, 30, 0, 0, (m.miditime - m.lastcondtime) / 15.0, false, true);
    if (settime) m.lastcondtime = m.miditime;
}

void MidiReader::macrorecord() {
    if (m.mmacrec) fail(col, "You tried to record a MidiMacro while already recording!");
    m.mmacrec = true;
    expect("123456789", "Expected MidiMacro ID number here!");
    const int id = number();
    if (checkonly) return;
    if (id > kMidiMacros) fail(col, "MidiMacro ID cannot exceed 20!");
    m.mmacid = id;
    m.mmactime(id) = m.miditime;
    for (int t = 0; t <= m.nmidtrk; ++t) {
        flush(t, true);
        m.mmacstart(id, t) = m.nmidi(t) + 1;
    }
}

// Playing a macro inserts its recorded bytes as a section of every track.
void MidiReader::macroplay() {
    expect("123456789", "Expected MidiMacro ID number here!");
    if (m.mmacrec) fail(col, "You tried to play a MidiMacro before ending recording!");
    const int id = number();
    if (checkonly) return;
    if (id > kMidiMacros) fail(col, "MidiMacro ID cannot exceed 20!");
    m.mmacid = id;
    if (m.mmactime(id) == 0) fail(col, "Cannot play a MIDI macro before recording it!");
    m.midisecbeg.grow(m.nmidsec + 2);
    m.midisecend.grow(m.nmidsec + 2);
    for (int t = 0; t <= m.nmidtrk; ++t) {
        flush(t, false);
        const int s = m.nmidsec;
        const int p = m.nmidi(t);
        m.midisecend(s, t) = p;
        m.midisecbeg(s + 1, t) = m.mmacstart(id, t);
        m.midisecend(s + 1, t) = m.mmacend(id, t);
        m.midisecbeg(s + 2, t) = p + 1;
    }
    m.nmidsec += 2;
    m.miditime += m.mmactime(id);
    m.lastcondtime = m.miditime;
}

void MidiReader::macroend(int mcol) {
    if (!m.mmacrec) fail(mcol, "You tried to end a MidiMacro before starting one!");
    m.mmacrec = false;
    if (!lineend) --col;
    if (checkonly) return;
    const int id = m.mmacid;
    m.mmactime(id) = m.miditime - m.mmactime(id);
    for (int t = 0; t <= m.nmidtrk; ++t) {
        flush(t, true);
        m.mmacend(id, t) = m.nmidi(t);
    }
}

void MidiReader::macro(int mcol) {
    next();
    if (ch == 'R') {
        macrorecord();
    } else if (ch == 'P') {
        macroplay();
    } else if (isin(ch, "123456789")) {
        fail(col, "Illegal character in MidiMacro sub-command!");
    } else {
        macroend(mcol);
    }
}

void MidiReader::run() {
    for (;;) {
        next();
        switch (ch) {
            case ' ':
                if (!checkonly && !m.temposet) {
                    midievent(io, m, 't', 96, 0);
                    m.temposet = true;
                }
                return;
            case 't': tempo(); break;
            case 'p': pause(); break;
            case 'i': instruments(); break;
            case 'v':
                staffvalues(m.midivel, "Expected a midi velocity number here!", "Midi velocity must be in range 1-128!");
                break;
            case 'b':
                staffvalues(m.midibal, "Expected a balance number here!", "Midi balance must be in range 1-128!");
                break;
            case 'T': transpositions(); break;
            case 'g': gap(); break;
            case 'M': macro(col); break;
            default: fail(col, "Illegal character in MIDI input data!");
        }
    }
}

}  // namespace

void midicmd(Io& io, SourceStore& st, MidiState& m, Line& line, int& col, char& ch, const MidiCmdPlace& place,
             bool checkonly) {
    MidiReader r{io, st, m, line, col, ch, place, checkonly};
    r.run();
}

void checkmidicmd(Io& io, SourceStore& st, MidiState& m, Line& line, int& col, char& ch, int nstaff, int bar) {
    m.midion = true;
    MidiCmdPlace place;
    place.nstaff = nstaff;
    place.bar = bar;
    midicmd(io, st, m, line, col, ch, place, true);
}

void readmidicmd(Io& io, SourceStore& st, MidiState& m, Line& line, int& col, char& ch, const MidiCmdPlace& place) {
    // With the MIDI output off (the runs of the optimisation) no note is
    // recorded, so the command is only read: a macro recorded over no time
    // could not be played.
    midicmd(io, st, m, line, col, ch, place, !m.midion);
}

}  // namespace qtv
