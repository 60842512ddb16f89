/*
 * Collects the guide's qtv blocks in one pass, remembering the last line outside a block because a
 * block's message stands directly before its fence.
 */
#include "docs/guideblocks.h"

#include <sstream>

namespace qtvtest {

std::vector<GuideBlock> guideblocks(const std::string& guide) {
    std::vector<GuideBlock> blocks;
    std::istringstream in(guide);
    std::string line, previous;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line != "```qtv") {
            previous = line;
            continue;
        }
        GuideBlock b;
        b.line = number;
        const std::string tag = "<!-- gives: ";
        // The 4 is the length of the closing " -->", so an empty message counts as none.
        if (previous.rfind(tag, 0) == 0 && previous.size() > tag.size() + 4) {
            b.message = previous.substr(tag.size(), previous.size() - tag.size() - 4);
        }
        while (std::getline(in, line) && line != "```") {
            ++number;
            b.source += line + "\n";
        }
        ++number;
        blocks.push_back(b);
        // Keeps an earlier message from reaching a fence that follows directly.
        previous.clear();
    }
    return blocks;
}

}  // namespace qtvtest
