#include "hooks.h"

namespace qtv {

// The records stay as the first pass or a test left them in run.ws.lay.
void loadlayoutrecords(Run& /*run*/) {}

// No block is read until the note reader is connected.
bool readnextblock(Run& /*run*/) { return false; }

void typesetbar(Run& /*run*/, int /*barlength*/) {}

void pslinebreak(Run& /*run*/, bool& phase) { phase = !phase; }

}  // namespace qtv

#include "barview.h"

namespace qtv {

// Until the bar typesetter reports them, the previous bar leaves nothing
// sticking out.
void previousbar(Run& /*run*/, BarView& /*bar*/) {}

}  // namespace qtv
