#include "barview.h"

namespace qtv {

// What the previous bar left sticking out past its last notes, its last
// spacing section, and each voice's last note duration.
void previousbar(const BarState& bs, BarView& bar) {
    bar.overhangflag = bs.overhangflag;
    bar.gracetailpt = bs.gracetailpt;
    bar.gracetailunits = bs.gracetailunits;
    // Both tables hold one entry per voice: copied whole.
    bar.rightover = bs.rightover;
    bar.lasttdur.fill(0.0);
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
