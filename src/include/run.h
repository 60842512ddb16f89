// The state of one compile. A fresh Run is built for every compile, so a
// process can compile many times (tests, fuzzing) without leftovers.
#pragma once

#include "job.h"
#include "source.h"

namespace qtv {

struct Run {
    Io io;
    Job job;
    SourceStore src;
};

}  // namespace qtv
