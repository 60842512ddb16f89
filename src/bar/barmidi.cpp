/*
 * Passes the bar writer's notes, ties and bar limits to the MIDI recorder. Note and tie calls
 * first map the voice to its track and record nothing when it has none. Start times and durations
 * come from the bar's timeline, which must therefore be built before notes are recorded.
 */
#include "barmidi.h"

#include "../language/model.h"
#include "../midi/recorder.h"
#include "barnotes.h"

namespace qtv {

namespace {

// The MIDI track of a voice, -1 when it has none.
int voicetrack(const BarContext& ctx, int ivx) {
    int iv = staffof(ctx.io, ctx.sm, ivx);
    // Voices numbered above nstaff are the second voices of their staves: with 3 staves, voice 4
    // passes 2 here.
    return miditrack(ctx.midi, iv, ivx > ctx.sm.nstaff ? 2 : 1);
}

}  // namespace

void midibarstartcall(const BarContext& ctx) {
    midikeyinbar(ctx.io, ctx.midi);
    for (int iv = 1; iv <= ctx.sm.nstaff; ++iv)
        for (int j = 1; j <= ctx.sm.nvmx(iv); ++j) {
            int t = voicetrack(ctx, ctx.sm.ivmx(iv, j));
            if (t >= 0) midibarstart(ctx.midi, t);
        }
}

void midinotecall(const BarContext& ctx, int ivx, int ip) {
    int t = voicetrack(ctx, ivx);
    if (t < 0) return;
    const ScoreModel& sm = ctx.sm;
    int k = readfield(sm.flgchd(ivx, ip), kTimeEntryField);
    // A note without a valid timeline entry falls back on its nominal duration.
    double d = k >= 1 && k <= ctx.bs.ntimed ? ctx.bs.tdur(k) : sm.notedur(ivx, ip);
    int acc = readfield(sm.flgacc(ivx, ip), kAccCodeField);
    midinote(ctx.io, ctx.midi, t, sm.notelev(ivx, ip), acc, midinotekey(ctx, ivx, ip), d,
             isrest(sm, ivx, ip), false);
}

int midinotekey(const BarContext& ctx, int ivx, int ip) {
    int k = readfield(ctx.sm.flgchd(ivx, ip), kTimeEntryField);
    // Without a timeline entry the key at the start of the bar is taken.
    double inbar = k >= 1 && k <= ctx.bs.ntimed ? ctx.bs.ttime(k) : 0.0;
    return midikeyat(ctx.midi, inbar, ctx.ws.keysig);
}

void midibarendcall(const BarContext& ctx) {
    const BarSetup& su = ctx.bs.setup;
    // The midibarend call below accounts for one bar itself, so a rest of 8 bars of length 64 adds
    // 7 x 64 = 448 here.
    if (su.mbrnbars > 1) midimultibarrest(ctx.io, ctx.midi, (su.mbrnbars - 1) * su.lenbar);
    midibarend(ctx.midi, su.lenbar);
    if (ctx.bs.setup.pickupbar) midiendpickup(ctx.io, ctx.midi, ctx.ws.mtrnum, ctx.ws.mtrden);
}

void miditienotecall(const BarContext& ctx, int ivx) {
    if (voicetrack(ctx, ivx) >= 0) miditiecall(ctx.midi);
}

void miditiestartcall(const BarContext& ctx, int ivx, int L, bool endedtoo) {
    int t = voicetrack(ctx, ivx);
    if (t >= 0) miditiestart(ctx.midi, t, L, endedtoo);
}

void miditieendcall(const BarContext& ctx, int ivx, int L) {
    int t = voicetrack(ctx, ivx);
    if (t >= 0) miditieend(ctx.midi, t, L);
}

}  // namespace qtv
