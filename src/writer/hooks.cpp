#include "hooks.h"

#include "../bar/barentry.h"
#include "../language/notereader.h"
#include "../layout/records.h"
#include "barview.h"

namespace qtv {

// Reads the first pass's layout file whole into run.ws.lay. Without records
// (no first pass has laid the piece out) the values stay as they are.
void loadlayoutrecords(Run& run) {
    if (run.lay.nsyst <= 0) return;
    readallrecords(run.lay, run.ws.lay);
}

bool readnextblock(Run& run) { return readblock(run); }

void typesetbar(Run& run, int ibar, int barlength) { typesetbarnotes(run, ibar, barlength); }

void pslinebreak(Run& /*run*/, bool& phase) { phase = !phase; }

// What the previous bar left sticking out past its last notes, its last
// spacing section, and each voice's last note duration.
void previousbar(Run& run, BarView& bar) {
    const BarState& bs = run.bs;
    bar.overhangflag = bs.overhangflag;
    bar.gracetailpt = bs.gracetailpt;
    bar.gracetailunits = bs.gracetailunits;
    for (int ivx = 1; ivx <= kMaxStaves; ++ivx) {
        bar.rightover(ivx) = bs.rightover(ivx);
        bar.lasttdur(ivx) = 0.0;
    }
    if (bs.nsect >= 1) {
        bar.secstep = bs.secstep(bs.nsect);
        bar.secratio = bs.secratio(bs.nsect);
    }
    for (int k = 1; k <= bs.ntimed; ++k) {
        int ivx = bs.tvoice(k);
        if (ivx >= 1 && ivx <= kMaxStaves) bar.lasttdur(ivx) = bs.tdur(k);
    }
}

}  // namespace qtv
