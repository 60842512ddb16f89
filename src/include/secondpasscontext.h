// What the second pass (its driver, the note reader and the frame writers)
// reads and writes of a compile: everything of the run, the first pass's
// tables only to read.
#pragma once

#include "run.h"

namespace qtv {

struct SecondPassContext {
    Io& io;
    const Job& job;
    SourceStore& src;
    Header& hdr;
    ScoreOptions& opt;
    Layout& lay;
    const FirstPassTables& fp;
    ScoreModel& sm;
    WriterState& ws;
    BarState& bs;
    BeamState& bm;
    MidiState& midi;
    TexOut& tex;
    MusicXmlState& mx;

    // Implicit, so that a caller holding the run hands it over as it stands.
    SecondPassContext(Run& run)  // NOLINT(google-explicit-constructor)
        : io(run.io), job(run.job), src(run.src), hdr(run.hdr), opt(run.opt), lay(run.lay), fp(run.fp), sm(run.sm),
          ws(run.ws), bs(run.bs), bm(run.bm), midi(run.midi), tex(run.tex), mx(run.mx) {}
};

}  // namespace qtv
