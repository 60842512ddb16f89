// The first pass: checks the source, measures the bars and lays them out.
#pragma once

#include <functional>

#include "../include/firstpasscontext.h"
#include "../include/run.h"

namespace qtv {

// The block parser as the first pass drives it: started once after the
// header (it takes the bar lengths and the key from it), reset before each
// block, and called once per symbol while it reports that the block goes on
// (it sets ctx.fp.endofsource when the source has no further block).
struct BlockParser {
    std::function<void(const FirstPassContext&)> start;
    std::function<void(const FirstPassContext&)> reset;
    std::function<bool(const FirstPassContext&)> parse;
};

// firstcall is true on the first run of the pass in a compile; the pass sets
// it to false. Later runs lay the bars out by ctx.lay.nbarsys.
void firstpass(const FirstPassContext& ctx, bool& firstcall);

// The same with the given block parser.
void firstpasswith(const FirstPassContext& ctx, bool& firstcall, const BlockParser& parser);

}  // namespace qtv
