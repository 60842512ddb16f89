// Beam grouping: which notes of a bar are joined by beams, each beam's
// direction and each note's number of beams, and the stem direction of
// single notes.
#pragma once

#include "../include/barcontext.h"

namespace qtv {

// What grouping and the beam writers need from the bar's time-ordered note
// list: the voice's note count in the bar, each note's start and sounding
// duration in bar time, and its horizontal position. The timeline provides
// it; tests provide plain tables.
class BarClock {
   public:
    virtual ~BarClock() = default;
    virtual int nnotes(int ivx) const = 0;
    virtual double start(int ivx, int ip) const = 0;
    virtual double sound(int ivx, int ip) const = 0;
    virtual double xpos(int ivx, int ip) const = 0;
    // Width in xpos units of one column of the spacing section that holds
    // the note.
    virtual double colwidth(int ivx, int ip) const = 0;
};

// Slots per beam group of a group code (1 a half note, 2 a dotted half,
// 3 a dotted quarter); one slot is a 32nd.
int beamslotsofcode(int groupcode);

// Stem letter ('u' or 'l') for a level, or a mean level, against the middle
// line mid; on the line the stem goes down unless the bass middle-line option
// turns it up in a bass staff.
char stemdirlev(double level, int mid, bool midlinedown);

// Middle-line level of staff iv at note ip of voice ivx, by the note's start
// on the bar's clock. A staff whose clef stays through the block has one
// middle line, and the note's start need not be looked up.
int clefchangemidat(const BarContext& ctx, const BarClock& clk, int iv, int ivx, int ip);
inline int midlineat(const BarContext& ctx, const BarClock& clk, int iv, int ivx, int ip) {
    if (ctx.sm.nclefch(iv) == 1) return ctx.sm.clefchmid.first(iv);
    return clefchangemidat(ctx, clk, iv, ivx, ip);
}

// Stem letter of a single note.
char stemdir(const BarContext& ctx, const BarClock& clk, int ivx, int ip);
// The same for a note of staff iv whose middle line mid is known.
char stemdiron(const BarContext& ctx, int iv, int ivx, int ip, int mid);

// Records beam ib of voice ivx over notes first..last, keeping the voice's
// beams ordered, sets the beam fields of its notes and chooses its direction.
// ifb is the forced beam it comes from (0 for an automatic beam).
void beamplan(const BarContext& ctx, const BarClock& clk, int ivx, int ib, int first, int last, int ifb);

// The forced beams of voice ivx that start in the bar beginning at block
// time barstart; they are recorded and removed from the voice's list.
void forcedbeams(const BarContext& ctx, const BarClock& clk, int ivx, double barstart);

// Automatic beams of voice ivx from the beat patterns of the meter.
void findbeam(const BarContext& ctx, const BarClock& clk, int ivx, int beamgroups, int beamslots);

// Both steps for one voice: forced beams first, then automatic ones.
void beamvoice(const BarContext& ctx, const BarClock& clk, int ivx, double barstart, int beamgroups,
               int groupcode);

// Beam field of a note (8 + number of beams; below 8 no beam) and the
// number of beams it stands for.
inline int beamfield(const ScoreModel& sm, int ivx, int ip) { return readfield(sm.flgstem(ivx, ip), kBeamField); }
inline int beammult(const ScoreModel& sm, int ivx, int ip) { return beamfield(sm, ivx, ip) - 8; }

}  // namespace qtv
