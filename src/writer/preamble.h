// The head of the TeX file: banner, macro files, page geometry, instruments
// with their staves, clefs and names, key, meter, spacing and piece start.
#pragma once

#include "../include/secondpasscontext.h"

namespace qtv {

// What the preamble needs besides the second pass's header copies.
struct PreambleOptions {
    double pagewidth = 0.0;   // points
    double pageheight = 0.0;  // points
    double afterrule = 0.0;   // the space after each bar rule, points
    double staffspacing = 0.0;
    bool widespacing = false;  // keep a staff spacing above 20 as it is
    bool psslurs = false;
    bool tuplets = false;
};

// Decides the effective staff spacing (always) and writes the preamble into
// the TeX body (only in output mode).
void putpreamble(const SecondPassContext& ctx, const PreambleOptions& opt);

}  // namespace qtv
