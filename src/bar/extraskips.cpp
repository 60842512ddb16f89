/*
 * Both functions collect skips in bs.extraskip, matching times within kTol. addask keeps the
 * widest request at a time, while addasksection adds widths together.
 */
#include "extraskips.h"

#include <cmath>

#include "../source/messages.h"

namespace qtv {

namespace {

constexpr double kTol = 0.001;

}  // namespace

void addask(BarState& bs, double t, double width, double space, double& asksum, double& askspace) {
    const long n = bs.extraskip.count();
    // Only the last entry is compared, so requests for the same time must follow each other to be
    // merged.
    if (n > 0 && std::fabs(bs.extraskip(n).time - t) < kTol) {
        if (width > bs.extraskip(n).width) bs.extraskip(n) = ExtraSkip{t, width, space};
        return;
    }
    bs.extraskip.append(ExtraSkip{t, width, space});
    asksum += width;
    askspace += space;
}

void addasksection(Io& io, BarState& bs, double t, double offset, double width) {
    const double at = t + offset;
    bool found = false;
    for (int ib = 1; ib <= bs.nsect && !found; ++ib) found = std::fabs(bs.secstart(ib) - at) < kTol;
    if (!found) {
        conmsg(io, "You should note BEEE here in addask!");
        throw RunStop{1, ""};
    }
    // The whole list is searched; widths 4 and 3 at one time become 7.
    for (long k = 1; k <= bs.extraskip.count(); ++k) {
        if (std::fabs(bs.extraskip(k).time - at) < kTol) {
            bs.extraskip(k).width += width;
            return;
        }
    }
    bs.extraskip.append(ExtraSkip{at, width, 0.0});
}

}  // namespace qtv
