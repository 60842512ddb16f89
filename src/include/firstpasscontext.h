// What the first pass (its driver, the block parser, bar timing, spacing and
// the layout of systems) reads and writes of a compile.
#pragma once

#include "run.h"

namespace qtv {

struct FirstPassContext {
    Io& io;
    Job& job;
    SourceStore& src;
    Header& hdr;
    ScoreOptions& opt;
    FirstPassTables& fp;
    Layout& lay;
    MidiState& midi;

    // Implicit, so that a caller holding the run hands it over as it stands.
    FirstPassContext(Run& run)  // NOLINT(google-explicit-constructor)
        : io(run.io), job(run.job), src(run.src), hdr(run.hdr), opt(run.opt), fp(run.fp), lay(run.lay),
          midi(run.midi) {}
};

}  // namespace qtv
