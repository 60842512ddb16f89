// Beam grouping and beam output are connected here. Until they are, a bar
// has no beams and every note goes through the single-note writer.
#include "beamcalls.h"

#include "../language/model.h"
#include "barnotes.h"

namespace qtv {

void groupbeams(Run&, int) {}
int nbeamsof(const Run&, int) { return 0; }
int beamfirstof(const Run&, int, int) { return 0; }
int beamlastof(const Run&, int, int) { return 0; }

char stemdirof(Run& run, int iv, int ivx, int ip) {
    const ScoreModel& sm = run.sm;
    std::uint32_t fb = sm.flgbeam(ivx, ip);
    if (bittest(fb, kStemForcedBit)) return bittest(fb, kStemUpBit) ? 'u' : 'l';
    if (sm.nvmx(iv) == 2) return ivx > sm.nstaff ? 'u' : 'l';
    int mid = notemid(run, iv, ivx, ip);
    int d = sm.notelev(ivx, ip) - mid;
    if (d < 0) return 'u';
    if (d == 0) return mid == 23 && sm.midlinedown ? 'u' : 'l';
    return 'l';
}

void writebeamstart(Run&, int, int) {}
void writebeamfirst(Run&, int, int) {}
void writebeammiddle(Run&, int, int) {}
void writebeamend(Run&, int, int) {}

}  // namespace qtv
