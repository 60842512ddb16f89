/*
 * Appends line breaks, page breaks and movements to the layout's tables, which are filled from
 * index 1. Each function returns false, changing nothing, when its table is full.
 */
#include "breaks.h"

namespace qtv {

bool addlinebreak(Layout& lay, int sys, int bar, int nstaff) {
    if (lay.nlbreak >= kMaxBreaks) return false;
    ++lay.nlbreak;
    lay.lbsys(lay.nlbreak) = sys;
    lay.lbbar(lay.nlbreak) = bar;
    lay.sectgaps(lay.nlbreak) = nstaff - 1;
    return true;
}

bool addpagebreak(Layout& lay, int page, int sys) {
    if (lay.npbreak >= kMaxBreaks) return false;
    ++lay.npbreak;
    lay.pbpage(lay.npbreak) = page;
    lay.pbsys(lay.npbreak) = sys;
    return true;
}

bool addmovement(Layout& lay, int sys, bool hasindent, double indent) {
    if (lay.nmovement >= kMaxBreaks) return false;
    // Read before the count moves: a movement without its own indent inherits the last one's, or
    // indentfrac if it is the first.
    double previous = lay.nmovement > 0 ? lay.movindent(lay.nmovement) : lay.indentfrac;
    ++lay.nmovement;
    lay.movsys(lay.nmovement) = sys;
    lay.movindent(lay.nmovement) = hasindent ? indent : previous;
    return true;
}

}  // namespace qtv
