#include "hooks.h"

#include "../bar/makeabar.h"
#include "../bar/timeline.h"
#include "../layout/records.h"
#include "barview.h"

namespace qtv {

// Reads the first pass's layout file whole into run.ws.lay. Without records
// (no first pass has laid the piece out) the values stay as they are.
void loadlayoutrecords(Run& run) {
    if (run.lay.nsyst <= 0) return;
    readallrecords(run.lay, run.ws.lay);
}

// No block is read until the note reader is connected.
bool readnextblock(Run& /*run*/) { return false; }

void typesetbar(Run& /*run*/, int /*barlength*/) {}

void pslinebreak(Run& /*run*/, bool& phase) { phase = !phase; }

// Until the bar typesetter reports them, the previous bar leaves nothing
// sticking out.
void previousbar(Run& /*run*/, BarView& /*bar*/) {}

}  // namespace qtv
