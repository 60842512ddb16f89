// Beam output: the placement of a beam (reference level and slope), the
// MusiXTeX beam macros at its start, at each change of the number of beams
// and at its end, and each beamed note as a note hanging on the beam.
#pragma once

#include <string>

#include "beams.h"

namespace qtv {

// Appends a beam macro: backslash, kind ('i' open, 't' terminate level m,
// 'n' set m beams from here, 'r' level m for this note only), m letters
// "b", the direction letter and the reference number (ref mod 12).
void beammacro(BeamState& bm, std::string& notestr, int m, char kind, char dir, int ref);

// Places the current beam of voice ivx: beamheight, beamslope, the note
// list and the heights at which an interrupted beam resumes.
void beamgeom(Run& run, const BarClock& clk, int ivx);

// Least-squares slope and height, used when the median slope leaves the
// stems too long.
void beamrefit(Run& run, int ivx, int dir);

// An interruption "]-[" splits one drawn beam: the note before it goes on
// and the note after it resumes, both inside the voice's current beam. The
// marks of a forced beam that is not drawn (its notes do not match the bar,
// as when it runs over a bar line) have nothing to act on.
bool beamgoeson(const BeamState& bm, const ScoreModel& sm, int ivx, int ip);
bool beamresumes(const BeamState& bm, const ScoreModel& sm, int ivx, int ip);

// The four beam writers. Each leaves its text in notestr; lastoct is the
// voice's octave state for pitch codes.
// At the note that opens the voice's current beam or resumes it after "]-[".
void beamstart(Run& run, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);
// The first note of a beam of two or more notes.
void beamn1(Run& run, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);
// A note strictly inside a beam.
void beammid(Run& run, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);
// The last note of a beam, or the note after which it is interrupted.
void beamend(Run& run, const BarClock& clk, int ivx, int ip, int& lastoct, std::string& notestr);

// The number of xtuplet k of the voice's current beam at its first note
// ip, and the bracket of a group drawn without beam, put at the front of
// notestr. Numbers and brackets are not written yet: this is where their
// writer joins the beam start.
void xtupletmark(Run& run, const BarClock& clk, int ivx, int ip, int k, std::string& notestr);

// Resets the per-voice beam writing state at the start of a bar.
void startbeambar(BeamState& bm);

}  // namespace qtv
