// The example scores of the notation guide docs/notation.md: every fenced
// block marked "qtv", with what the guide says it gives. An HTML comment
// "<!-- gives: message -->" on the line before the fence means the example
// stops with that message; without one it compiles with status 0.
#pragma once

#include <string>
#include <vector>

namespace qtvtest {

struct GuideBlock {
    int line = 0;         // line of the opening fence in the guide
    std::string source;   // the score
    std::string message;  // the message it stops with; empty: it compiles
};

std::vector<GuideBlock> guideblocks(const std::string& guide);

}  // namespace qtvtest
