/*
 * Gathers the state of the second pass into one bar setup, lays out the bar from it, then writes
 * the bar. The setup is kept in the shared bar state, so laybarnotes must run before writebarnotes
 * for the same bar.
 */
#include "barentry.h"

#include "makeabar.h"
#include "timeline.h"

namespace qtv {

BarSetup barsetupof(const WriterState& ws, const ScoreModel& sm, const MidiState& midi, int ibar, int barlength) {
    BarSetup su;
    su.ibar = ibar;
    su.lenbar = barlength;
    su.lenregular = ws.lenbar;
    bool pickupblock = sm.firstblock && ws.lenpickup > 0;
    su.lenpickup = pickupblock ? ws.lenpickup : 0;
    su.pickupbar = pickupblock && ibar == 1;
    // Testing the block limit first keeps ipbarend from being read for a bar beyond the last one a
    // block can hold.
    su.lastinblock = ibar == kMaxBlockBars || sm.ipbarend(1, ibar + 1) == 0;
    su.beamgroups = ws.beamgroupcount;
    su.beamgroupcode = ws.beamgroupcode;
    su.flatexp = ws.flatexp;
    su.flatscale = ws.flatscale;
    su.unitpt = ws.unitpt;
    su.headwidthpt = ws.lay.headwidthpt;
    for (int iv = 1; iv <= kBarVoices; ++iv) su.staffsep(iv) = ws.staffsep(iv);
    su.midion = midi.midion;
    su.mbrnbars = sm.mbrbar == ibar ? sm.mbrnbars : 0;
    su.mbrextra = ws.mbrextra;
    return su;
}

void laybarnotes(const BarContext& ctx, int ibar, int barlength) {
    ctx.bs.setup = barsetupof(ctx.ws, ctx.sm, ctx.midi, ibar, barlength);
    // Beam slopes are computed with this scale, so it must be set before the bar is written.
    ctx.bm.slopescale = ctx.ws.slopescale;
    bartimeline(ctx);
}

void writebarnotes(const BarContext& ctx) {
    makeabar(ctx);
    // The multibar rest's extra space is used once.
    ctx.ws.mbrextra = ctx.bs.setup.mbrextra;
}

void typesetbarnotes(const BarContext& ctx, int ibar, int barlength) {
    laybarnotes(ctx, ibar, barlength);
    writebarnotes(ctx);
}

}  // namespace qtv
