// The state of one compile. A fresh Run is built for every compile, so a
// process can compile many times (tests, fuzzing) without leftovers.
#pragma once

#include "bar.h"
#include "beams.h"
#include "firstpass.h"
#include "header.h"
#include "job.h"
#include "layout.h"
#include "midi.h"
#include "musicxml.h"
#include "options.h"
#include "score.h"
#include "source.h"
#include "texout.h"
#include "writer.h"

namespace qtv {

struct Run {
    Io io;
    Job job;
    SourceStore src;
    Header hdr;
    ScoreOptions opt;
    FirstPassTables fp;
    Layout lay;
    ScoreModel sm;
    WriterState ws;
    BarState bs;
    BeamState bm;
    MidiState midi;
    TexOut tex;
    MusicXmlState mx;
};

}  // namespace qtv
