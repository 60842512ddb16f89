#include "spacebefore.h"

#include "../source/format.h"
#include "../source/messages.h"
#include "../spacing/spacingrules.h"

namespace qtv {

double eskb4(const BarContext& ctx, int ip, int ivx, int k, int ib, double afterrule, int reptime) {
    const BarState& bs = ctx.bs;
    long t = nint(bs.ttime(k));
    if (ip == 1 || t == reptime) return afterrule;
    double tt = static_cast<double>(t);
    double p = tt - ctx.sm.notedur(ivx, ip - 1);
    double result = 0.0;
    auto columns = [&](int j, double span) {
        double step = bs.secstep(j);
        if (step < 0.001) return 0.0;
        return flatspace(step, bs.setup.flatexp, bs.setup.flatscale) * static_cast<double>(nint(span / step));
    };
    for (int j = ib; j >= 1; --j) {
        if (p + 0.001 > bs.secstart(j)) return result + columns(j, tt - p);
        result += columns(j, tt - bs.secstart(j));
        tt = static_cast<double>(nint(bs.secstart(j)));
    }
    // No section holds the previous note: the bar's tables disagree. The
    // run ends as failed, so that no caller takes it for a finished score.
    conraw(ctx.io, " Problem in eskb4.  Send files to Dr. Rix");
    throw RunStop{1, ""};
}

}  // namespace qtv
