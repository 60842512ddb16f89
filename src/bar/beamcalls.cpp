// Beam grouping and beam output are connected here. Until the beam
// writers are, beamed notes go through the single-note writer.
#include "beamcalls.h"

#include "../language/model.h"
#include "barnotes.h"
#include "beams.h"
#include "timeline.h"

namespace qtv {

void groupbeams(Run& run, int ivx) {
    TimelineClock clk(run);
    beamvoice(run, clk, ivx, run.bs.barstart, run.bs.setup.beamgroups, run.bs.setup.beamgroupcode);
}

int nbeamsof(const Run& run, int ivx) { return run.bm.nbeams(ivx); }
int beamfirstof(const Run& run, int ivx, int ib) { return run.bm.beamfirst(ivx, ib); }
int beamlastof(const Run& run, int ivx, int ib) { return run.bm.beamlast(ivx, ib); }

char stemdirof(Run& run, int, int ivx, int ip) {
    TimelineClock clk(run);
    return stemdir(run, clk, ivx, ip);
}

void writebeamstart(Run&, int, int) {}
void writebeamfirst(Run& run, int ivx, int ip) { writesinglenote(run, staffof(run, ivx), ivx, ip); }
void writebeammiddle(Run& run, int ivx, int ip) { writesinglenote(run, staffof(run, ivx), ivx, ip); }
void writebeamend(Run& run, int ivx, int ip) { writesinglenote(run, staffof(run, ivx), ivx, ip); }

}  // namespace qtv
