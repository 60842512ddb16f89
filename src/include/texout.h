// The TeX body of the second pass: a temporary file kept in memory, one
// record per line, and the TeX output line that the bar writers assemble.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "text.h"

namespace qtv {

struct TexOut {
    // The TeX body: assembled into <job>.tex at the end of the second pass.
    // Written only while outputon is set (output mode); in measuring mode
    // every computation runs but nothing is kept.
    std::vector<std::string> body;
    bool outputon = false;

    // The TeX output line being assembled, 80 characters, ltexline used.
    Text<80> texline;
    int ltexline = 0;

    void writeline(const std::string& s) {
        if (outputon) body.push_back(s);
    }
    // A line built for the call is moved into the body, not copied.
    void writeline(std::string&& s) {
        if (outputon) body.push_back(std::move(s));
    }
};

}  // namespace qtv
