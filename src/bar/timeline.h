// The note timeline of a bar: all voices' notes merged in time order, each
// with its sounding duration, cut into spacing sections (runs of columns
// with one step and one spacing ratio), and each note's horizontal place.
#pragma once

#include "../include/barcontext.h"
#include "beams.h"

namespace qtv {

// The bar's timeline as the beam grouping and the beam writers read it:
// each note's start, sounding duration and place, found through the list
// index kept in its flag word. The clock refers to the bar's context, which
// it must not outlive; one made from a temporary context does not compile.
class TimelineClock : public BarClock {
   public:
    explicit TimelineClock(const BarContext& ctx) : ctx_(ctx) {}
    explicit TimelineClock(BarContext&&) = delete;
    int nnotes(int ivx) const override;
    double start(int ivx, int ip) const override;
    double sound(int ivx, int ip) const override;
    double xpos(int ivx, int ip) const override;
    double colwidth(int ivx, int ip) const override;

   private:
    int entry(int ivx, int ip) const;
    const BarContext& ctx_;
};

// Sounding duration of note ip of voice ivx in the bar: its own duration,
// or its share of the xtuplet it belongs to.
double fnote(const BarContext& ctx, int ivx, int ip);

// Width of one column of a section in spacing units on the current system.
double columnwidth(const BarSetup& setup, double step, double ratio);

// Builds the list, the sections and the positions for the bar described
// by ctx.bs.setup, gives xtuplets their automatic beams and groups the
// voices' beams.
void bartimeline(const BarContext& ctx);

// The steps of bartimeline, in order.
void buildtimelist(const BarContext& ctx);
void cutsections(const BarContext& ctx);
void placecolumns(const BarContext& ctx);

}  // namespace qtv
