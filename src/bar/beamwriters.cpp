/*
 * Joins the bar's shared context to the beam code by wrapping it in a short-lived timeline clock
 * for each call that needs note times, so the grouping and macro code depends only on the clock
 * interface.
 */
#include "beamwriters.h"

#include "../language/model.h"
#include "barnotes.h"
#include "beamout.h"
#include "beams.h"
#include "timeline.h"

namespace qtv {

void groupbeams(const BarContext& ctx, int ivx) {
    TimelineClock clk(ctx);
    // Forced beams leave the voice's list as they are recorded, so a second call for the same bar
    // would not find them again.
    beamvoice(ctx, clk, ivx, ctx.bs.barstart, ctx.bs.setup.beamgroups, ctx.bs.setup.beamgroupcode);
}

int nbeamsof(const BarContext& ctx, int ivx) { return ctx.bm.nbeams(ivx); }
int beamfirstof(const BarContext& ctx, int ivx, int ib) { return ctx.bm.beamfirst(ivx, ib); }
int beamlastof(const BarContext& ctx, int ivx, int ib) { return ctx.bm.beamlast(ivx, ib); }

// The staff argument is ignored; the voice and note alone decide the result.
char stemdirof(const BarContext& ctx, int, int ivx, int ip) {
    TimelineClock clk(ctx);
    return stemdir(ctx, clk, ivx, ip);
}

void startbeams(const BarContext& ctx) { startbeambar(ctx.bm); }

namespace {

using BeamWriter = void (*)(const BarContext&, const BarClock&, int, int, int&, std::string&);

// Runs a beam writer on the bar's timeline; its text goes to ctx.bs.notestr.
void ontimeline(const BarContext& ctx, BeamWriter writer, int ivx, int ip) {
    TimelineClock clk(ctx);
    // The octave state goes by reference and is shared with the chord-note writer, so calls must
    // follow the order of the output text.
    writer(ctx, clk, ivx, ip, ctx.bs.lastoct, ctx.bs.notestr);
}

}  // namespace

void writebeamstart(const BarContext& ctx, int ivx, int ip) { ontimeline(ctx, beamstart, ivx, ip); }
void writebeamfirst(const BarContext& ctx, int ivx, int ip) { ontimeline(ctx, beamn1, ivx, ip); }
void writebeammiddle(const BarContext& ctx, int ivx, int ip) { ontimeline(ctx, beammid, ivx, ip); }
void writebeamend(const BarContext& ctx, int ivx, int ip) { ontimeline(ctx, beamend, ivx, ip); }

}  // namespace qtv
