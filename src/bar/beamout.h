// Beam output: the placement of a beam (reference level and slope), the
// MusiXTeX beam macros at its start, at each change of the number of beams
// and at its end, and each beamed note as a note hanging on the beam.
#pragma once

#include <cstdint>
#include <string>

#include "beams.h"

namespace qtv {

// The level at which a note is written: the chord layout may have moved
// its stem one step.
inline int shownlevel(const ScoreModel& sm, int ivx, int ip) {
    std::uint32_t fa = sm.flgacc(ivx, ip);
    int lev = sm.notelev(ivx, ip);
    if (bittest(fa, kShowLowerBit)) return lev - 1;
    if (bittest(fa, kShowHigherBit)) return lev + 1;
    return lev;
}

// Appends a beam macro: backslash, kind ('i' open, 't' terminate level m,
// 'n' set m beams from here, 'r' level m for this note only), m letters
// "b", the direction letter and the reference number (ref mod 12).
void beammacro(BeamState& bm, std::string& notestr, int m, char kind, char dir, int ref);

// Places the current beam of voice ivx: beamheight, beamslope, the note
// list and the heights at which an interrupted beam resumes.
void beamgeom(const BarContext& ctx, const BarClock& clk, int ivx);

// Least-squares slope and height, used when the median slope leaves the
// stems too long.
void beamrefit(const BarContext& ctx, int ivx, int dir);

// An interruption "]-[" splits one drawn beam: the note before it goes on
// and the note after it resumes, both inside the voice's current beam. The
// marks of a forced beam that is not drawn (its notes do not match the bar,
// as when it runs over a bar line) have nothing to act on.
// Most notes carry neither mark, so the mark is tested here and the place
// in the beam out of line.
bool beamgoesonat(const BeamState& bm, int ivx, int ip);
bool beamresumesat(const BeamState& bm, int ivx, int ip);
inline bool beamgoeson(const BeamState& bm, const ScoreModel& sm, int ivx, int ip) {
    return bittest(sm.flgacc(ivx, ip), kFbInterruptBit) && beamgoesonat(bm, ivx, ip);
}
inline bool beamresumes(const BeamState& bm, const ScoreModel& sm, int ivx, int ip) {
    return bittest(sm.flgacc(ivx, ip), kFbResumeBit) && beamresumesat(bm, ivx, ip);
}

// The four beam writers. Each leaves its text in notestr; lastoct is the
// voice's octave state for pitch codes.
// At the note that opens the voice's current beam or resumes it after "]-[".
void beamstart(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);
// The first note of a beam of two or more notes.
void beamn1(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);
// A note strictly inside a beam.
void beammid(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);
// The last note of a beam, or the note after which it is interrupted.
void beamend(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);

// Effective level of a note for placing an xtuplet's number: a note's own
// level; a rest's position code turned into a level beside the middle line
// mid, moved by its multiplicity mult towards side.
double restlevel(int level, bool rest, int side, int mid, int mult);

// An xtuplet number's offset from the group's first note, in xpos units.
std::string xtupoffset(double v);

// Where the number of an xtuplet goes: the note-head side side0 (-1 under
// an up beam), the side chosen (+1 above), whether it sits by the beam
// (onbeam), the middle note's level, the number, its offset and where the
// xtuplet starts in its beam.
struct XtupNumber {
    int side0 = 1;
    int side = 1;
    int onbeam = 0;
    int mid = 35;
    double middle = 0.0;
    int mult = 0;
    int number = 0;
    double offset = 0.0;
    double start = 0.0;  // the xtuplet's first note from the beam's first note, xpos units
};

// The number of xtuplet k of the voice's current beam at its first note ip,
// put into notestr; at the beam's start (atstart) a group drawn without
// beam also gets its bracket.
void xtupletmark(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int k, bool atstart, int& lastoct,
                 std::string& notestr);

// Appends the number macro ("\xnum" or "\xnumt") and returns the
// number's level; with the number suppressed only the level.
int putxnum(const BarContext& ctx, int ivx, int ip, const XtupNumber& x, int& lastoct, std::string& notestr);

// Appends the bracket ("\ovbkt" above, "\unbkt" below) of an unbeamed
// xtuplet whose number stands at level.
void xtupbracket(const BarContext& ctx, const BarClock& clk, int ivx, int ip, int k, const XtupNumber& x, int level,
                 int& lastoct, std::string& notestr);

// Resets the per-voice beam writing state at the start of a bar.
void startbeambar(BeamState& bm);

}  // namespace qtv
