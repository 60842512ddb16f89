// What the bar typesetter (the bar writers and the decoration writers) reads
// and writes of a compile: the block's notes, the writer's and the bar's
// state, the beams, the TeX output, the MIDI recording and the messages.
// Built from the run where the second pass hands a bar over.
#pragma once

#include "run.h"
#include "secondpasscontext.h"

namespace qtv {

struct BarContext {
    Io& io;
    ScoreModel& sm;
    WriterState& ws;
    BarState& bs;
    BeamState& bm;
    MidiState& midi;
    TexOut& tex;

    // Implicit, so that a caller holding the run hands it over as it stands.
    BarContext(Run& run)  // NOLINT(google-explicit-constructor)
        : io(run.io), sm(run.sm), ws(run.ws), bs(run.bs), bm(run.bm), midi(run.midi), tex(run.tex) {}
    BarContext(const SecondPassContext& sp)  // NOLINT(google-explicit-constructor)
        : io(sp.io), sm(sp.sm), ws(sp.ws), bs(sp.bs), bm(sp.bm), midi(sp.midi), tex(sp.tex) {}
};

}  // namespace qtv
