#include "hooks.h"

#include <memory>

#include "../bar/makeabar.h"
#include "../bar/timeline.h"
#include "../layout/records.h"
#include "barview.h"

namespace qtv {

// Reads the first pass's layout file whole into run.ws.lay. Without records
// (no first pass has laid the piece out) the values stay as they are.
void loadlayoutrecords(Run& run) {
    Layout& lay = run.lay;
    if (lay.nsyst <= 0) return;
    LayoutRecords& out = run.ws.lay;
    rewindrecords(lay);
    LayoutHead head = readlayouthead(lay);
    out.jobname = head.jobname;
    out.barallow = head.barallow;
    out.headwidthpt = head.headwidth;
    out.instweight = head.instglue;
    out.titleweight = head.titleglue;
    out.compweight = head.compglue;
    out.pageweight = head.pageglue;
    out.pageweight2 = head.pageglue2;
    out.titlepos = head.titlepos;
    out.titlepos2 = head.titleconst;
    out.startkey = head.startkey;
    auto pages = std::make_unique<LayoutPages>();
    readlayoutpages(lay, *pages);
    out.npages = pages->npages;
    out.linewidthpt = pages->linewidthpt;
    out.pageheightpt = pages->pageheightpt;
    out.nsyst = pages->nsyst;
    out.pages.clear();
    for (int p = 1; p <= pages->npages; ++p)
        out.pages.push_back({pages->page(p).nsys, pages->page(p).glue, pages->page(p).staffdist});
    out.figures = readfigureflag(lay) != 0;
    out.systems.clear();
    int firstbar = pages->firstbar;
    for (;;) {
        SysRecord r;
        r.firstbar = firstbar;
        r.unitpt = readsystemppu(lay);
        SystemRecord rec = readsystemrecord(lay);
        r.nbars = rec.nbars;
        r.wtotal = rec.unittotal;
        r.fixspace = rec.fixspace;
        r.indent = rec.indent;
        r.flatexp = rec.flatexp;
        r.flatscale = rec.flatscale;
        out.systems.push_back(r);
        if (!readnextfirstbar(lay, firstbar)) break;
    }
    closerecords(lay);
}

// No block is read until the note reader is connected.
bool readnextblock(Run& /*run*/) { return false; }

void typesetbar(Run& /*run*/, int /*barlength*/) {}

void pslinebreak(Run& /*run*/, bool& phase) { phase = !phase; }

// Until the bar typesetter reports them, the previous bar leaves nothing
// sticking out.
void previousbar(Run& /*run*/, BarView& /*bar*/) {}

}  // namespace qtv
