// The final TeX file: the body of the second pass with the collected pieces
// inserted at their places and the width placeholders filled in.
#pragma once

#include <string>
#include <vector>

#include "../include/secondpasscontext.h"

namespace qtv {

struct AssemblyInput {
    const std::vector<std::string>* body = nullptr;
    const std::vector<std::string>* literalblock = nullptr;  // null or empty: none
    const std::vector<std::string>* figdrop = nullptr;       // null: no figures
    const std::vector<std::string>* type2 = nullptr;         // the collected type-2 strings
    bool type2open = false;
    bool extramacros = false;  // the note writers used the extra point macros
    bool manybeams = false;    // a beam with five or more beams was written
    const std::vector<double>* askwidths = nullptr;
    const std::vector<double>* hardamounts = nullptr;
};

// Replaces the nine characters "\ask" + five blanks at 1-based column pos of
// the 129-character record by "\ast{" + w + "}"; text pushed past the record
// is lost.
void fillask(double w, int pos, std::string& record);

// The lines of the final file, each without trailing blanks.
std::vector<std::string> assemblelines(const AssemblyInput& in);

// Writes the final file at `target` under a temporary name beside it; the
// driver renames it into place with the run's other outputs.
void assembletex(Io& io, const std::string& target, const AssemblyInput& in);

}  // namespace qtv
