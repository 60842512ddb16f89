#include "grace.h"

#include <string>

#include "../bar/barnotes.h"
#include "../bar/beamwriters.h"
#include "../bar/texline.h"
#include "../language/model.h"
#include "slurs.h"

namespace qtv {

void writegracebefore(Run&, int, int) {}
void writegraceafter(Run&, int, int) {}
void writegraceslurstart(Run& run, int ivx, int ip) {
    ScoreModel& sm = run.sm;
    const int iv = staffof(run.io, sm, ivx);
    const int cb = run.bm.curbeam(ivx);
    const bool up = run.bs.inbeam(ivx) && cb <= nbeamsof(run, ivx) ? run.bm.beamdir(ivx, cb) == 'u'
                                                                    : stemdirof(run, iv, ivx, ip) == 'u';
    const int k = freeslurslot(run);
    std::uint32_t& fc = sm.flgchd(ivx, ip);
    setbits(run.io, fc, kGraceSlurSlotField, k);
    // A group written at the bar's end keeps the number until it is drawn.
    if (bittest(fc, kAfterGraceWBit)) run.ws.slurbits |= std::uint32_t{1} << k;
    addtexstr(run.tex, std::string("\\islur") + (up ? 'd' : 'u') + slurnumber(k) +
                           notename(run.bs.lastoct, sm.notelev(ivx, ip), notemid(run, iv, ivx, ip)));
}

}  // namespace qtv
