#include "clefchange.h"

#include "../language/model.h"
#include "../source/format.h"
#include "../writer/meterclef.h"
#include "barnotes.h"
#include "texline.h"

namespace qtv {

namespace {

int clefcodeof(const Run& run, int ivx, int ip) {
    return readfield(run.sm.flgbeam(ivx, ip), kClefNumberField);
}

// A shift around the clef, in points: one decimal, three characters below
// 9.95 and four above.
std::string clefshifttext(double w) { return fmtf(w, w < 9.95 ? 3 : 4, 1); }

}  // namespace

void storeclefchange(Run& run, int ivx, int ip) { wsclef(run, staffof(run.io, run.sm, ivx), clefcodeof(run, ivx, ip)); }

void writeclefchange(Run& run, int ivx, int ip) {
    double w = run.bs.clefshift(ivx);
    if (w > 0) addtexstr(run.tex, "\\off{-" + clefshifttext(w) + "pt}");
    addtexstr(run.tex, clefchange(clefcodeof(run, ivx, ip)));
    if (w > 0) addtexstr(run.tex, "\\off{" + clefshifttext(w) + "pt}");
}

}  // namespace qtv
