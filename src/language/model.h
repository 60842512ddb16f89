// Operations on the score model shared by the note reader and the writers:
// packed bit fields, durations, pitch levels, clefs, and the per-block resets.
#pragma once

#include <cstdint>
#include <utility>

#include "../include/header.h"
#include "../include/score.h"
#include "../include/source.h"

namespace qtv {

// Stores v in bits s .. s+n-1 of word. A value too wide for the field warns
// and stores only its low n bits, so the neighbouring fields stay intact.
void setbitswarning(Io& io);  // the warning of a value too wide
inline void setbits(Io& io, std::uint32_t& word, int n, int s, long v) {
    const std::uint64_t mask = (std::uint64_t{1} << n) - 1;
    if (v < 0 || static_cast<std::uint64_t>(v) > mask) setbitswarning(io);
    const std::uint32_t field = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & mask);
    const std::uint32_t place = static_cast<std::uint32_t>(mask << s);
    word = (word & ~place) | (field << s);
}
inline void setbits(Io& io, std::uint32_t& word, BitField f, long v) { setbits(io, word, f.width, f.shift, v); }

// Note ip of voice ivx is a rest.
inline bool isrest(const ScoreModel& sm, int ivx, int ip) { return bittest(sm.flgrest(ivx, ip), kRestBit); }
// The staff that holds voice ivx: the voice itself for a first voice, else
// the staff whose second voice it is. None stops the run.
int secondvoicestaff(Io& io, const ScoreModel& sm, int ivx);
inline int staffof(Io& io, const ScoreModel& sm, int ivx) {
    if (ivx >= 1 && ivx <= sm.nstaff) return ivx;
    return secondvoicestaff(io, sm, ivx);
}
// Runs f(iv, ivx) for every staff of the block and each of its voices, in
// staff order.
template <typename F>
void eachvoice(const ScoreModel& sm, F f) {
    for (int iv = 1; iv <= sm.nstaff; ++iv)
        for (int j = 1; j <= sm.nvmx(iv); ++j) f(iv, sm.ivmx(iv, j));
}

// The first pass's value of a duration digit: stops the run with
// "You entered an invalid note-length value:" when it is unknown.
[[noreturn]] void badduration1(Io& io, int digit);
inline int durvalue1(Io& io, int digit) {
    int v = durtable(digit);
    if (v == 0) badduration1(io, digit);
    return v;
}
// The second pass's value, dotted when dot is 'd'; an unknown digit stops the
// run with "You entered an invalid note value".
int durvalue(Io& io, int digit, char dot);
// The duration digit drawn for a whole-bar rest of lenbar units.
int wholebardigit(int lenbar);

// Pitch level of a note letter in an octave, with the transposition.
int levelof(char letter, int octave, int itransp);
// Level by the octave rule: the nearest level to levprev (within three
// steps) when no octave digit is given.
int nearestlevel(char letter, int levprev, int itransp);

// Clef number written to the TeX output, and the level of the middle line.
int clefnumber(char c);
int clefmidlevel(char c);
// Middle-line level of staff iv at a note starting at time t of the bar;
// the search of the clef changes is out of line.
int clefchangemid(Io& io, const ScoreModel& sm, int iv, double t);
inline int ncmid(Io& io, const ScoreModel& sm, int iv, double t) {
    if (sm.nclefch(iv) == 1) return sm.clefchmid.first(iv);
    return clefchangemid(io, sm, iv, t);
}

// Per-staff reset at the start of a block: one voice, empty tables, and the
// clef list holding the clef in force (the header's clef in the first block,
// otherwise the staff's last clef of the block before).
void resetstaff(ScoreModel& sm, const Header& hdr, int iv);
// Resets of a voice index: counts and the six flag words of all entries.
void resetvoice(ScoreModel& sm, int ivx);
// Empties the block-wide lists (slurs still open stay in the slur list).
void resetblocklists(ScoreModel& sm);

// A key change or a volta written after the last note of a block stands on
// the entry after that note; the next block's first note takes it, since the
// bar line after the block is the one before that note.
struct BlockEndMarks {
    Table<bool, kMaxStaves> keychange;  // per staff, in its first voice
    std::uint32_t volta = 0;            // the volta bits of voice 1
    Text<kVoltaTextLen> voltatext;      // the text of a volta that starts there
};
BlockEndMarks blockendmarks(const ScoreModel& sm);
// Puts the marks on the first entries of the block just reset.
void putblockendmarks(ScoreModel& sm, const BlockEndMarks& m);

// One more user shift of the voice; returns its index in ushift.
int newusershift(ScoreModel& sm, int ivx);
// Makes room for n forced beams of the voice.
void growforcedbeams(ScoreModel& sm, int ivx, int n);

// Keeps the slur-list entries i for which keep(i) holds, in order. The
// lists are closed up in place: an entry moves only to an index at or
// before its own, after keep has read it.
template <typename F>
void keepslurentries(ScoreModel& sm, F keep) {
    int kept = 0;
    for (int i = 1; i <= sm.nslurent; ++i) {
        if (!keep(i)) continue;
        if (++kept == i) continue;
        sm.slurent(kept) = sm.slurent(i);
        sm.slurpos(kept) = sm.slurpos(i);
        sm.slurshape(kept) = sm.slurshape(i);
        sm.slurtie(kept) = sm.slurtie(i);
    }
    sm.slurent.resize(kept);
    sm.slurpos.resize(kept);
    sm.slurshape.resize(kept);
    sm.slurtie.resize(kept);
    sm.nslurent = kept;
}
// Appends an empty chord note, grace group or grace note to the block's
// lists and returns its index.
int addchordnote(ScoreModel& sm);
int addgracegroup(ScoreModel& sm);
// The first grace group of note ip of voice ivx that stands in front of the
// note (after false) or follows it (after true); 0 when there is none.
int gracegroup(const ScoreModel& sm, int ivx, int ip, bool after);
// Empties the ornament, dynamics and figure lists of the block.
void clearornamentlists(ScoreModel& sm);
// Appends an entry to one of those lists and returns its index; the new
// entry is empty but for the values given.
int addtrill(ScoreModel& sm, int ivx, int ip, double len);
int adddynamic(ScoreModel& sm);
int adddyntext(ScoreModel& sm);
int addornshift(ScoreModel& sm);
int addbreath(ScoreModel& sm);
int addarpshift(ScoreModel& sm, int ivx, int ip, double shift);
int addfigure(ScoreModel& sm);
int addgracenote(ScoreModel& sm);
// Values the second pass sets once before its first block.
void startscore(ScoreModel& sm, const Header& hdr);

// Octave rule at the end of a voice: updates levlast of staff iv.
void endvoiceoctave(ScoreModel& sm, int iv, bool secondvoice);

// Bar accounting after a note (or a whole xtuplet) of duration dur of voice
// ivx whose last entry is nn(ivx).
void baraccount(ScoreModel& sm, int ivx, int dur);

}  // namespace qtv
