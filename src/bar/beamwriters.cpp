// Beam grouping and beam output, reached through the bar's timeline.
#include "beamwriters.h"

#include "../language/model.h"
#include "barnotes.h"
#include "beamout.h"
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

void startbeams(Run& run) { startbeambar(run.bm); }

void writebeamstart(Run& run, int ivx, int ip) {
    TimelineClock clk(run);
    beamstart(run, clk, ivx, ip, run.bs.lastoct, run.bs.notestr);
}

void writebeamfirst(Run& run, int ivx, int ip) {
    TimelineClock clk(run);
    beamn1(run, clk, ivx, ip, run.bs.lastoct, run.bs.notestr);
}

void writebeammiddle(Run& run, int ivx, int ip) {
    TimelineClock clk(run);
    beammid(run, clk, ivx, ip, run.bs.lastoct, run.bs.notestr);
}

void writebeamend(Run& run, int ivx, int ip) {
    TimelineClock clk(run);
    beamend(run, clk, ivx, ip, run.bs.lastoct, run.bs.notestr);
}

}  // namespace qtv
