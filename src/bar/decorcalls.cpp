// The decoration writers and the MIDI recorder are connected here; until
// a decoration writer is, the notes it decorates are written plain.
#include "decorcalls.h"

#include "../language/model.h"
#include "../midi/recorder.h"
#include "../source/format.h"
#include "../writer/meterclef.h"
#include "barnotes.h"
#include "texline.h"

namespace qtv {

namespace {

// The MIDI track of a voice, -1 when it has none.
int voicetrack(Run& run, int ivx) {
    // Voices numbered above nstaff are the second voice of a staff, so the track is looked up by
    // staff and by voice 1 or 2.
    int iv = staffof(run, ivx);
    return miditrack(run.midi, iv, ivx > run.sm.nstaff ? 2 : 1);
}

}  // namespace

void midibarstartcall(Run& run) {
    midikeyinbar(run.io, run.midi);
    for (int iv = 1; iv <= run.sm.nstaff; ++iv)
        for (int j = 1; j <= run.sm.nvmx(iv); ++j) {
            // A voice without a track is passed over here, as midinotecall does for its notes.
            int t = voicetrack(run, run.sm.ivmx(iv, j));
            if (t >= 0) midibarstart(run.midi, t);
        }
}

void midinotecall(Run& run, int ivx, int ip) {
    int t = voicetrack(run, ivx);
    if (t < 0) return;
    const ScoreModel& sm = run.sm;
    // The low 8 bits hold the note's entry in the bar's timed list. A valid entry supplies the
    // duration from tdur; otherwise, as with entry 0, the notated duration is used.
    int k = static_cast<int>(readbits(sm.flgchd(ivx, ip), 8, 0));
    double d = k >= 1 && k <= run.bs.ntimed ? run.bs.tdur(k) : sm.notedur(ivx, ip);
    int acc = static_cast<int>(readbits(sm.flgacc(ivx, ip), 3, 0));
    midinote(run.io, run.midi, t, sm.notelev(ivx, ip), acc, midinotekey(run, ivx, ip), d,
             bittest(sm.flgrest(ivx, ip), kRestBit), false);
}

int midinotekey(Run& run, int ivx, int ip) {
    int k = static_cast<int>(readbits(run.sm.flgchd(ivx, ip), 8, 0));
    // The key is looked up by the note's time in the bar, and a note without a valid entry counts
    // as standing at the bar's start.
    double inbar = k >= 1 && k <= run.bs.ntimed ? run.bs.ttime(k) : 0.0;
    return midikeyat(run.midi, inbar, run.ws.keysig);
}

void midibarendcall(Run& run) {
    const BarSetup& su = run.bs.setup;
    // The rest's last bar is left to midibarend below: for 4 bars of length 64, 192 is passed here
    // and 64 there. A count of 0 or 1 adds nothing.
    if (su.mbrnbars > 1) midimultibarrest(run.io, run.midi, (su.mbrnbars - 1) * su.lenbar);
    midibarend(run.midi, run.bs.setup.lenbar);
    // The pickup is closed only after midibarend has been given the bar's length.
    if (run.bs.setup.pickupbar) midiendpickup(run.io, run.midi, run.ws.mtrnum, run.ws.mtrden);
}
void writeslurs(Run&, int, int) {}
void writegracebefore(Run&, int, int) {}
void writegraceafter(Run&, int, int) {}
void writegraceslurstart(Run&, int, int) {}
void writedynamics(Run&, int, int) {}
void preparechordaccidentals(Run&, int, int) {}
void writechordnotes(Run&, int, int, int) {}
void writeornaments(Run&, int, int) {}
void writeaccidentaloffset(Run&, int, int) {}
void writedotshifts(Run&, int, int) {}
void writeuserspace(Run&, int, int, bool) {}
void writemark(Run&, int, int) {}
void writebcmark(Run&, int, int) {}

namespace {

// The code is the three bits just above the clef-change flag, so it ranges from 0 to 7.
int clefcodeof(const Run& run, int ivx, int ip) {
    return static_cast<int>(readbits(run.sm.flgbeam(ivx, ip), 3, kClefChangeBit + 1));
}

// A shift around the clef, in points: one decimal, three characters below
// 9.95 and four above.
std::string clefshifttext(double w) { return fmtf(w, w < 9.95 ? 3 : 4, 1); }

}  // namespace

// The clef belongs to the staff, so the voice number is converted first.
void storeclefchange(Run& run, int ivx, int ip) { wsclef(run, staffof(run, ivx), clefcodeof(run, ivx, ip)); }

void writeclefchange(Run& run, int ivx, int ip) {
    double w = run.bs.clefshift(ivx);
    // A positive shift is undone after the macro: 6.5 gives "\off{-6.5pt}" before it and
    // "\off{6.5pt}" after, while zero writes neither.
    if (w > 0) addtexstr(run.tex, "\\off{-" + clefshifttext(w) + "pt}");
    addtexstr(run.tex, clefchange(clefcodeof(run, ivx, ip)));
    if (w > 0) addtexstr(run.tex, "\\off{" + clefshifttext(w) + "pt}");
}
void writeliteral(Run&, int, int) {}
void writefigures(Run&, int, double) {}
void prescansection(Run&, int) {}

}  // namespace qtv
