/*
 * Passes the score to the MusicXML state as the second pass goes along, then stages the finished
 * document. For each bar the frame carries the bar-line marks, key and meter, and typesetandrecord
 * adds the notes. Most steps do nothing unless the copy is on and the run is in output mode.
 */
#include "musicxmlhook.h"

#include "../bar/barentry.h"
#include "../musicxml/document.h"
#include "../musicxml/record.h"
#include "../source/outfiles.h"

namespace qtv {

bool musicxmlwanted(const SecondPassContext& ctx) { return ctx.mx.on && ctx.ws.outputmode; }

void startmusicxml(const SecondPassContext& ctx) {
    if (musicxmlwanted(ctx)) mxstart(ctx.mx, ctx.ws);
}

void musicxmltitles(const SecondPassContext& ctx) {
    if (!musicxmlwanted(ctx) || !ctx.ws.title.pending) return;
    if (ctx.mx.title.empty()) ctx.mx.title = ctx.ws.title.text.trimmed();
    if (ctx.mx.composer.empty()) ctx.mx.composer = ctx.ws.title.comp.trimmed();
}

void musicxmlframe(const SecondPassContext& ctx, const BarView& bar, bool sysstart) {
    if (!musicxmlwanted(ctx)) return;
    const WriterState& ws = ctx.ws;
    MusicXmlState& mx = ctx.mx;
    MxFrame f;
    // A multibar rest shows the number of its first bar: barno 12 with 4 rest bars and no offset
    // gives 9.
    f.shown = bar.barno + ws.barnooffset - (bar.mbrhere ? ctx.sm.mbrnbars - 1 : 0);
    f.pickup = ws.pickupnumbering && bar.firstofpiece;
    f.leftrepeat = bar.leftrepeat;
    f.rightrepeat = bar.rightrepeat;
    f.doublebar = bar.doublebar;
    f.heavydouble = bar.heavydouble;
    f.voltastart = bar.voltastart;
    // nvoltas counts from 1 while the vector counts from 0; a count outside the list leaves the
    // text unset.
    if (bar.voltastart && ws.nvoltas >= 1 && ws.nvoltas <= static_cast<int>(bar.voltatext.size()))
        f.voltatext = bar.voltatext[static_cast<std::size_t>(ws.nvoltas - 1)];
    f.voltaend = bar.voltaend;
    f.voltabox = bar.voltabox;
    f.meterchange = bar.meterchange;
    f.mtrnumpr = ws.mtrnumpr;
    f.mtrdenpr = ws.mtrdenpr;
    f.systemstart = sysstart;
    f.pagestart = sysstart && ws.firstonpage;
    f.key = bar.keychange ? ws.keysig : mx.key;
    f.keychange = bar.keychange;
    mxframe(mx, f);
}

void typesetandrecord(const SecondPassContext& ctx, int ibar, int barlength) {
    laybarnotes(ctx, ibar, barlength);
    // Recording needs the finished layout, so it comes after laybarnotes.
    mxrecordbar(ctx.mx, ctx);
    writebarnotes(ctx);
}

void writemusicxml(const SecondPassContext& ctx) {
    if (!musicxmlwanted(ctx)) return;
    mxfinish(ctx.mx, ctx.ws.endsym);
    stageoutput(ctx.io, ctx.ws.outpath + ctx.job.base() + ".musicxml", musicxmldocument(ctx.mx));
}

}  // namespace qtv
