#include "barmidi.h"

#include "../language/model.h"
#include "../midi/recorder.h"
#include "barnotes.h"

namespace qtv {

namespace {

// The MIDI track of a voice, -1 when it has none.
int voicetrack(Run& run, int ivx) {
    int iv = staffof(run.io, run.sm, ivx);
    return miditrack(run.midi, iv, ivx > run.sm.nstaff ? 2 : 1);
}

}  // namespace

void midibarstartcall(Run& run) {
    midikeyinbar(run.io, run.midi);
    for (int iv = 1; iv <= run.sm.nstaff; ++iv)
        for (int j = 1; j <= run.sm.nvmx(iv); ++j) {
            int t = voicetrack(run, run.sm.ivmx(iv, j));
            if (t >= 0) midibarstart(run.midi, t);
        }
}

void midinotecall(Run& run, int ivx, int ip) {
    int t = voicetrack(run, ivx);
    if (t < 0) return;
    const ScoreModel& sm = run.sm;
    int k = readfield(sm.flgchd(ivx, ip), kTimeEntryField);
    double d = k >= 1 && k <= run.bs.ntimed ? run.bs.tdur(k) : sm.notedur(ivx, ip);
    int acc = readfield(sm.flgacc(ivx, ip), kAccCodeField);
    midinote(run.io, run.midi, t, sm.notelev(ivx, ip), acc, midinotekey(run, ivx, ip), d,
             isrest(sm, ivx, ip), false);
}

int midinotekey(Run& run, int ivx, int ip) {
    int k = readfield(run.sm.flgchd(ivx, ip), kTimeEntryField);
    double inbar = k >= 1 && k <= run.bs.ntimed ? run.bs.ttime(k) : 0.0;
    return midikeyat(run.midi, inbar, run.ws.keysig);
}

void midibarendcall(Run& run) {
    const BarSetup& su = run.bs.setup;
    if (su.mbrnbars > 1) midimultibarrest(run.io, run.midi, (su.mbrnbars - 1) * su.lenbar);
    midibarend(run.midi, su.lenbar);
    if (run.bs.setup.pickupbar) midiendpickup(run.io, run.midi, run.ws.mtrnum, run.ws.mtrden);
}

void miditienotecall(Run& run, int ivx) {
    if (voicetrack(run, ivx) >= 0) miditiecall(run.midi);
}

void miditiestartcall(Run& run, int ivx, int L, bool endedtoo) {
    int t = voicetrack(run, ivx);
    if (t >= 0) miditiestart(run.midi, t, L, endedtoo);
}

void miditieendcall(Run& run, int ivx, int L) {
    int t = voicetrack(run, ivx);
    if (t >= 0) miditieend(run.midi, t, L);
}

}  // namespace qtv
