// Systems and pages: how many there are, which bars form each system, how
// many systems each page holds, and the vertical spacing of every page.
#pragma once

#include "../include/layout.h"
#include "../include/source.h"

namespace qtv {

// Start values of a first pass: no forced breaks (entry 0 of each list is
// system, bar and page 1), no width requests or fixed spaces, no spacing
// entries. nbarsys is kept (later runs take it as input), and so are the
// loaded source and what an earlier run left for later ones.
void resetlayout(Layout& lay);

// Completes nsyst and npages after the last bar (npages 0 means that nsyst
// gives the bars per system) and closes the break lists.
void completecounts(Io& io, Layout& lay);

// Systems per page and the glue and staff distance of every page.
void layoutpages(Layout& lay);

// Chooses the bars of every system (or takes nbarsys when firstcall is
// false) and justifies each system.
void layoutsystems(Io& io, Layout& lay, bool firstcall);

// Systems per page when the layout chooses the number of pages.
int systemsperpage(int nstaff);

}  // namespace qtv
