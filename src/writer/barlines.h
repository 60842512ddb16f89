// What stands at a bar line: the bar-number comment, the corrections at the
// start of a bar, special bar lines, repeats and voltas, the bar line inside
// a system with its key and meter changes, and the end of the piece.
#pragma once

#include <string>

#include "../include/secondpasscontext.h"
#include "barview.h"

namespace qtv {

// Group code and group count of the default beam grouping of meter n/d.
struct BeamGrouping {
    int code = 1;
    int count = 1;
};
BeamGrouping defaultbeamgroup(int n, int d);
// Recomputes the grouping from the timing meter of the pass.
void regroupbeams(WriterState& ws);

// The flattened space of an effective duration d in the current system.
double flatspace(const WriterState& ws, double d);

// "% Bar count" and the shown bar number.
void writebarcount(const SecondPassContext& ctx, int shown);

// The hard space a bar-start check asks for, with the points per unit and
// the spacing of the system the previous bar lies in; false when the notes
// have room enough.
bool barstarthard(const WriterState& ws, const BarStartNeed& need, HardEntry& e);

// The bar-start steps, in their order.
void mbrmacrochange(const SecondPassContext& ctx, const BarView& bar);
void barstartspace(const SecondPassContext& ctx, BarView& bar);
void barstartclefs(const SecondPassContext& ctx, BarView& bar);

// Takes a pending end symbol of the previous block into the bar's flags.
// At a system start the symbol stays pending for the line break.
void applyendsym(const SecondPassContext& ctx, BarView& bar, bool sysstart);

// The macros that set the kind of the coming bar line, then the voltas.
void specialbarlines(const SecondPassContext& ctx, const BarView& bar, bool sysstart);
void voltas(const SecondPassContext& ctx, const BarView& bar);

// The bar line of a bar that does not start a system.
void barlineinsystem(const SecondPassContext& ctx, const BarView& bar);

// The left repeat of a bar that starts a system, after the line start.
void leftrepeatatstart(const SecondPassContext& ctx, const BarView& bar, bool sysstart);

// The last bar line of the piece, by the last block's end symbol.
void piecend(const SecondPassContext& ctx);

// The key signature argument: a minus sign when negative, then the number
// of accidentals as one digit.
std::string keyarg(int k);

}  // namespace qtv
