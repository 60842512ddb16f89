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

namespace {

using BeamWriter = void (*)(Run&, const BarClock&, int, int, int&, std::string&);

// Runs a beam writer on the bar's timeline; its text goes to run.bs.notestr.
void ontimeline(Run& run, BeamWriter writer, int ivx, int ip) {
    TimelineClock clk(run);
    writer(run, clk, ivx, ip, run.bs.lastoct, run.bs.notestr);
}

}  // namespace

void writebeamstart(Run& run, int ivx, int ip) { ontimeline(run, beamstart, ivx, ip); }
void writebeamfirst(Run& run, int ivx, int ip) { ontimeline(run, beamn1, ivx, ip); }
void writebeammiddle(Run& run, int ivx, int ip) { ontimeline(run, beammid, ivx, ip); }
void writebeamend(Run& run, int ivx, int ip) { ontimeline(run, beamend, ivx, ip); }

}  // namespace qtv
