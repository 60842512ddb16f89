// The first pass: checks the source, measures the bars and lays them out.
#pragma once

#include <functional>

#include "../include/run.h"

namespace qtv {

// The block parser as the first pass drives it: started once after the
// header (it takes the bar lengths and the key from it), reset before each
// block, and called once per symbol while it reports that the block goes on
// (it sets run.fp.endofsource when the source has no further block).
struct BlockParser {
    std::function<void(Run&)> start;
    std::function<void(Run&)> reset;
    std::function<bool(Run&)> parse;
};

// firstcall is true on the first run of the pass in a compile; the pass sets
// it to false. Later runs lay the bars out by run.lay.nbarsys.
void firstpass(Run& run, bool& firstcall);

// The same with the given block parser.
void firstpasswith(Run& run, bool& firstcall, const BlockParser& parser);

}  // namespace qtv
