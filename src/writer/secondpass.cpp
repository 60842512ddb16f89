#include "secondpass.h"

#include <memory>

#include <algorithm>
#include <cmath>
#include <string>

#include "../language/header.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "assembly.h"
#include "barlines.h"
#include "barview.h"
#include "extraspace.h"
#include "musicxmlhook.h"
#include "../bar/barentry.h"
#include "../decor/slurs.h"
#include "../language/beamsymbols.h"
#include "../layout/records.h"
#include "../midi/recorder.h"
#include "../language/notereader.h"
#include "preamble.h"
#include "pslinebreak.h"
#include "renumber.h"
#include "titles.h"
#include "transitions.h"

namespace qtv {

namespace {

// ---- Start of the pass ----

void startmessages(const SecondPassContext& ctx) {
    if (ctx.job.optimflag) return;
    conraw(ctx.io, "");
    conmsg(ctx.io, "Starting second QTV pass");
    conraw(ctx.io, "");
    lograw(ctx.io, "Starting second QTV pass");
}

void rewindstore(SourceStore& st) {
    st.srcnext = 1;
    st.srcpos = 0;
    st.endflag2 = false;
}

// The second pass's own copies of the header values.
void copyheader(WriterState& ws, const Header& hdr) {
    ws.nstaff = hdr.nstaff;
    ws.noinst = hdr.noinst;
    int staff = 0;
    for (int i = 1; i <= hdr.noinst; ++i) {
        ws.nsperi(i) = hdr.nsperi(i);
        ws.instname(i) = hdr.instname(i);
        ws.instfrom(i) = i;
        for (int k = 1; k <= hdr.nsperi(i) && staff < kMaxStaves; ++k)
            ws.staffsep(++staff) = k < hdr.nsperi(i) ? '|' : '&';
    }
    for (int iv = 1; iv <= hdr.nstaff; ++iv) ws.clefs(iv) = hdr.cleflet(iv);
    ws.musicsize = hdr.musicsize;
    ws.indentfrac = hdr.indentfrac;
    takemeterandkey(ws, hdr);
    ws.mtrnum0 = hdr.mtrnum0;
    ws.outpath = hdr.pathname;
    ws.literalblock = hdr.texlines;
}

void readheaderagain(const SecondPassContext& ctx) {
    rewindstore(ctx.src);
    ctx.hdr = Header{};
    readheader(ctx.io, ctx.src, ctx.hdr);
    // The music size is the first pass's: "S" may have changed the header's.
    if (ctx.ws.lay.headwidthpt > 0.0) ctx.hdr.musicsize = static_cast<int>(nint(ctx.ws.lay.headwidthpt / 0.3));
    copyheader(ctx.ws, ctx.hdr);
    startnotereader(ctx);
    if (!ctx.ws.lay.systems.empty()) ctx.sm.keysig = ctx.sm.keysigold = ctx.ws.keysig = ctx.ws.lay.startkey;
}

void startfigdrop(WriterState& ws) {
    ws.figdroplines.clear();
    if (ws.lay.figures) ws.figdroplines.push_back("\\def\\fixdrop{\\advance\\sysno by 1\\ifcase\\sysno%");
}

std::string figdropline(int drop, const std::string& tail) {
    return "\\figdrop=" + fmti(drop, 2) + std::string(10 - tail.size(), ' ') + tail;
}

void writepreamble(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    PreambleOptions opt;
    opt.pagewidth = ws.lay.linewidthpt;
    opt.pageheight = ws.lay.pageheightpt;
    opt.afterrule = ws.lay.barallow;
    opt.staffspacing = ws.lay.pages.empty() ? 0.0 : ws.lay.pages.front().staffdist;
    opt.widespacing = ctx.opt.widespacing;
    opt.psslurs = ws.psslurs;
    opt.tuplets = ws.tuplets;
    putpreamble(ctx, opt);
    ws.fillpage = ws.wideinterstaff;
    if (ws.lay.figures && ws.musicsize == 16) ctx.tex.writeline("\\def\\figfont{\\eightrm}%");
}

void setbarlengths(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    int v = durvalue(ctx.io, ws.mtrden, 'x');
    ws.lenbar = ws.mtrnum * v;
    ws.lenpickup = static_cast<int>(nint(ws.mtrnum0 * v));
    ws.pickupnumbering = ws.lenpickup > 0;
    if (ws.lenpickup > 0) ctx.tex.writeline("\\advance\\barno by -1");
    regroupbeams(ws);
    ctx.sm.mtrnum = 0;  // the header meter is no change
}

}  // namespace

// Every run of the pass starts from fresh writer, bar and beam state (the
// optimisation reruns it many times); only the count of runs and the layout
// records handed in carry over.
void freshstate(const SecondPassContext& ctx) {
    int ncalls = ctx.ws.ncalls;
    LayoutRecords lay = std::move(ctx.ws.lay);
    RecordMeasure fromrecords = std::move(ctx.ws.fromrecords);
    rebuild(ctx.ws);
    ctx.ws.ncalls = ncalls;
    ctx.ws.lay = std::move(lay);
    ctx.ws.fromrecords = std::move(fromrecords);
    rebuild(ctx.bs);
    rebuild(ctx.bm);
}

// Reads the first pass's layout file whole into ctx.ws.lay. Without records
// (no first pass has laid the piece out) the values stay as they are.
void loadlayoutrecords(const SecondPassContext& ctx) {
    if (ctx.lay.nsyst <= 0) return;
    readallrecords(ctx.lay, ctx.ws.lay);
}

void startsecondpass(const SecondPassContext& ctx, bool outputmode) {
    freshstate(ctx);
    WriterState& ws = ctx.ws;
    ws.psslurs = !ctx.opt.fontslur;
    ws.tuplets = ctx.opt.xnumtform;
    ws.writesatstart = ctx.io.nwrites;
    startmessages(ctx);
    ++ws.ncalls;
    ws.outputmode = outputmode;
    ctx.tex.outputon = outputmode;
    ctx.tex.body.clear();
    // Room for the body at once, so that growing it does not move every line
    // written so far into fresh memory: a score writes well under one TeX
    // line for every four characters of its source, and the pages of the
    // room it leaves unused are never touched.
    if (outputmode) ctx.tex.body.reserve(static_cast<std::size_t>(ctx.src.srctotal) / 4 + 256);
    ctx.bm.manybeams = false;
    loadlayoutrecords(ctx);
    readheaderagain(ctx);
    if (ctx.midi.midion)
        midistart(ctx.io, ctx.midi, ctx.hdr.keysig, ctx.hdr.mtrnum, ctx.hdr.mtrden, ctx.hdr.mtrnum0);
    startfigdrop(ws);
    writepreamble(ctx);
    setbarlengths(ctx);
    ws.asksum = 0.0;
    ws.askspace = 0.0;
    ws.isyst = 0;
    ws.ipage = 1;
    ws.pagepos = 0;
    ws.nextsysbar = 1;
    ws.sysindent = ws.indentfrac;
    // The bar numbers go on from the column where the first pass left them.
    ws.dispcol = ctx.lay.displaycol;
    startmusicxml(ctx);
}

namespace {

// ---- Progress display ----

void showbar(const SecondPassContext& ctx, int b) {
    WriterState& ws = ctx.ws;
    int d = static_cast<int>(std::log10(b + 0.5) + 2.0);
    if (ws.dispcol + d + 5 >= 80) {
        conpart(ctx.io, "\n");
        logpart(ctx.io, "\n");
        ws.dispcol = 0;
    }
    std::string text = "  Bar" + fmti(b, d);
    conpart(ctx.io, text);
    logpart(ctx.io, text);
    ws.dispcol += d + 5;
}

void showmultibar(const SecondPassContext& ctx, int first, int nbars) {
    std::string text = "\n Multibar rest, bars" + fmti(first, 4) + "-" + fmti(first + nbars - 1, 4);
    conpart(ctx.io, text);
    logpart(ctx.io, text);
    ctx.ws.dispcol = 0;
}

// ---- One bar ----

bool haspickup(const WriterState& ws) { return ws.lenpickup > 0; }

int barnumber(const WriterState& ws) { return ws.ibarcnt - (ws.pickupnumbering ? 1 : 0); }

bool ispickupbar(const WriterState& ws) { return haspickup(ws) && ws.ibarcnt == 1; }

// A high slur open in the top voice of the top staff may lift the bar number
// at the next line start: its level and ID, the slur ends of the block, and
// the top staff's middle line at the bar start (the clef list still counts
// from the previous bar's start).
void topslurview(const SecondPassContext& ctx, BarView& v, int ibar) {
    const WriterState& ws = ctx.ws;
    const ScoreModel& sm = ctx.sm;
    v.topslurlev = ws.topslurlev;
    v.topslurid = ws.topslurid;
    if (ws.topslurlev <= 0) return;
    v.topsecondvoice = sm.nvmx(ws.nstaff) > 1;
    v.topmidlevel = ncmid(ctx.io, sm, ws.nstaff, ibar >= 2 ? ws.prevbarlen : 0.0);
    for (int i = 1; i <= sm.nslurent; ++i) {
        std::uint32_t e = sm.slurent(i);
        if (bittest(e, kSlurStartBit)) continue;
        v.slurends.push_back(SlurEndMark{readfield(e, kSlurStaffField), readbits(e, kSlurVoiceField) != 0,
                                         readfield(e, kSlurIdField), readfield(sm.slurpos(i), kSlurLevelField)});
    }
}

void fillview(const SecondPassContext& ctx, BarView& v, int ibar) {
    ScoreModel& sm = ctx.sm;
    WriterState& ws = ctx.ws;
    int ip = notesbefore(sm, 1, ibar) + 1;
    std::uint32_t fb = sm.flgbeam(1, ip);
    v.barno = barnumber(ws);
    v.barinblock = ibar;
    v.firstofpiece = ws.ibarcnt == 1;
    v.leftrepeat = bittest(fb, kLeftRepeatBit);
    v.rightrepeat = bittest(fb, kRightRepeatBit);
    v.doublebar = bittest(fb, kDoubleBarBit);
    v.heavydouble = bittest(fb, kHeavyBarBit);
    v.barb = bittest(fb, kBarOptBBit);
    v.voltastart = bittest(fb, kVoltaStartBit);
    v.voltaend = bittest(fb, kVoltaEndBit);
    v.voltabox = bittest(fb, kVoltaBoxBit);
    v.clefatstart = bittest(fb, kClefAtTimeBit);
    v.lineend = bittest(sm.flgorn(1, ip), kLineEndBarBit);
    v.keychange = bittest(sm.flgchd(1, ip), kKeyChangeBit);
    v.keysigold = sm.keysigold;
    v.meterchange = ibar == 1 && ws.meterpending;
    v.mbrhere = sm.mbrbar == ibar && sm.mbrnbars > 0;
    v.aftermbr = ws.aftermbr;
    for (int iv = 1; iv <= ws.nstaff; ++iv) {
        std::uint32_t w = sm.flgbeam(iv, notesbefore(sm, iv, ibar) + 1);
        v.clefhere(iv) = bittest(w, kClefChangeBit);
        v.clefcode(iv) = readfield(w, kClefNumberField);
        v.nvmx(iv) = sm.nvmx(iv);
        v.ivmx(iv, 1) = sm.ivmx(iv, 1);
        v.ivmx(iv, 2) = sm.nvmx(iv) > 1 ? sm.ivmx(iv, 2) : sm.ivmx(iv, 1);
    }
    for (int k = 1; k <= sm.nvolta; ++k) v.voltatext.push_back(sm.voltatext(k).trimmed());
    topslurview(ctx, v, ibar);
    previousbar(ctx.bs, v);
}

// The bar-start steps clear the clef marks they handled, so that the bar
// typesetter does not set the same clefs again.
void clearhandledclefs(const SecondPassContext& ctx, int ibar, const BarView& before) {
    if (!before.clefatstart) return;
    ScoreModel& sm = ctx.sm;
    bitclear(sm.flgbeam(1, notesbefore(sm, 1, ibar) + 1), kClefAtTimeBit);
    for (int iv = 1; iv <= ctx.ws.nstaff; ++iv)
        if (before.clefhere(iv)) bitclear(sm.flgbeam(iv, notesbefore(sm, iv, ibar) + 1), kClefChangeBit);
}

void progress(const SecondPassContext& ctx, const BarView& v) {
    WriterState& ws = ctx.ws;
    ScoreModel& sm = ctx.sm;
    int shown = v.barno + ws.barnooffset;
    if (v.mbrhere) {
        if (!ctx.job.optimflag) showmultibar(ctx, shown, sm.mbrnbars);
        ws.barnooffset += sm.mbrnbars - 1;
        if (v.firstofpiece && !v.leftrepeat) ws.mbrextra = 0.55 * ws.musicsize;
    } else if (!ctx.job.optimflag) {
        showbar(ctx, shown);
    }
}

void loadsystem(WriterState& ws) {
    if (ws.isyst < 1 || ws.isyst > static_cast<int>(ws.lay.systems.size()))
        internalstop("system " + std::to_string(ws.isyst) + " has no layout record");
    const SystemRecord& r = ws.lay.systems[static_cast<std::size_t>(ws.isyst - 1)];
    ws.sysnbars = r.nbars;
    ws.syswtotal = r.wtotal;
    ws.sysfix = r.fixspace;
    if (ws.isyst > 1) ws.sysindent = r.indent;
    ws.flatexp = r.flatexp;
    ws.flatscale = r.flatscale;
    ws.slopescale = ws.lay.linewidthpt > 0.0 ? ws.musicsize * 2.98156 / ws.lay.linewidthpt * ws.syswtotal : 0.0;
}

int systemsonpage(const WriterState& ws, int page) {
    if (page < 1 || page > static_cast<int>(ws.lay.pages.size())) return 1;
    return ws.lay.pages[static_cast<std::size_t>(page - 1)].nsys;
}

// Settles the system just completed with its real points per unit.
void closesystem(WriterState& ws) {
    double P = pointsperunit(ws, ws.sysindent);
    ws.sysppu(ws.isyst) = P;
    settlesystem(ws, P);
}

void newsystem(const SecondPassContext& ctx, BarView& bar) {
    WriterState& ws = ctx.ws;
    bool slurbreak = ws.outputmode && ws.linebreakslurs && ws.psslurs && ws.slurbits != 0;
    bool phase = false;
    if (slurbreak) pslinebreak(ctx, phase);
    if (ws.isyst >= 1) closesystem(ws);
    ++ws.isyst;
    if (ws.lay.figures) ctx.tex.writeline("\\fixdrop%");
    ++ws.pagepos;
    ws.firstonpage = ws.pagepos == 1;
    int olddrop = ws.figdrop;
    loadsystem(ws);
    if (ws.lay.figures) ws.figdrop = 4;
    if (ws.isyst >= 2) {
        if (ws.lay.figures) ws.figdroplines.push_back(figdropline(olddrop, "\\or%"));
        systemtransition(ctx, bar);
    }
    // The "c" of a movement break waits for the system the break names.
    if (ws.movementcflag && !ws.movementpending) {
        ctx.tex.writeline("\\startbarno1");
        ws.movementcflag = false;
    }
    ws.nextsysbar = ws.isyst < static_cast<int>(ws.lay.systems.size())
                        ? ws.lay.systems[static_cast<std::size_t>(ws.isyst)].firstbar
                        : 0;
    if (ws.pagepos == systemsonpage(ws, ws.ipage)) ws.pagepos = 0;
    ws.topslurlev = 0;
    if (slurbreak) pslinebreak(ctx, phase);
}

// Point shifts moved to a bar's end leave a hard space after the bar.
void barendspace(const SecondPassContext& ctx, int ibar) {
    ScoreModel& sm = ctx.sm;
    WriterState& ws = ctx.ws;
    double h = 0.0;
    for (int iv = 1; iv <= sm.nstaff; ++iv) {
        for (int k = 1; k <= sm.nvmx(iv); ++k) {
            int ivx = sm.ivmx(iv, k);
            int last = sm.ipbarend(ivx, ibar) - (ibar >= 2 ? sm.ipbarend(ivx, ibar - 1) : 0);
            if (last < 1 || !bittest(sm.flgrest(ivx, last), kBarEndShiftBit)) continue;
            ws.breakbound = true;
            if (ws.ushiftnext(ivx) >= sm.nushift(ivx)) continue;
            h = std::max(h, sm.ushift(ivx, ++ws.ushiftnext(ivx)));
        }
    }
    if (h <= 0.0) return;
    ctx.tex.writeline("\\hardspace{" + fmtf(h, 5, 1) + "pt}%");
    ws.asksum -= h;
}

void writebar(const SecondPassContext& ctx, int ibar, const BarNotesWriter& notes) {
    WriterState& ws = ctx.ws;
    ++ws.ibarcnt;
    bool sysstart = ws.ibarcnt == 1 || ws.ibarcnt == ws.nextsysbar;
    BarView bar;
    fillview(ctx, bar, ibar);
    writebarcount(ctx, bar.barno + ws.barnooffset);
    progress(ctx, bar);
    BarView before = bar;
    mbrmacrochange(ctx, bar);
    barstartspace(ctx, bar);
    barstartclefs(ctx, bar);
    clearhandledclefs(ctx, ibar, before);
    if (sysstart) ws.unitpt = ws.isyst < static_cast<int>(ws.lay.systems.size())
                                  ? ws.lay.systems[static_cast<std::size_t>(ws.isyst)].unitpt
                                  : ws.unitpt;
    if (ibar == 1) applyendsym(ctx, bar, sysstart);
    specialbarlines(ctx, bar, sysstart);
    voltas(ctx, bar);
    if (sysstart) newsystem(ctx, bar);
    else barlineinsystem(ctx, bar);
    ws.endsym = sysstart ? 'E' : ws.endsym;
    if (ibar == 1) ws.meterpending = false;
    leftrepeatatstart(ctx, bar, sysstart);
    if (ibar >= 2) renumberbar(ctx, ibar, ws.prevbarlen);
    int barlength = ispickupbar(ws) ? ws.lenpickup : ws.lenbar;
    if (ws.verticalfill && sysstart) {
        // A page of one system is marked as the first.
        if (ws.firstonpage) ctx.tex.writeline("\\starteq%");
        else if (ws.pagepos == 0) ctx.tex.writeline("\\endeq%");
    }
    musicxmlframe(ctx, bar, sysstart);
    notes(ctx, ibar, barlength);
    barendspace(ctx, ibar);
    ws.prevbarlen = barlength;
    ws.aftermbr = bar.mbrhere;
}

}  // namespace

// ---- One block ----

void startblock(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    resetbeamreader(sm);
    resetblock(ctx);
    sm.mbrbar = 0;
    sm.mbrnbars = 0;
    ctx.ws.nvoltas = 0;
    ctx.ws.ushiftnext.fill(0);
    ctx.ws.dotshnext.fill(0);
    ctx.ws.fignext = 1;
}

namespace {

// What the block's reading changed that the frame writes: the key, a meter
// change and the end symbol.
void takeblockstate(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    WriterState& ws = ctx.ws;
    ws.keysig = sm.keysig;
    if (sm.mtrnum != 0) {
        ws.meterpending = true;
        ws.mtrnum = sm.mtrnum;
        ws.mtrden = sm.mtrden;
        ws.mtrnumpr = sm.mtrnumpr;
        ws.mtrdenpr = sm.mtrdenpr;
        ws.lenbar = ws.mtrnum * durvalue(ctx.io, ws.mtrden, 'x');
        ws.lenpickup = 0;
        sm.mtrnum = 0;
    }
}

}  // namespace

void writeblock(const SecondPassContext& ctx) {
    writeblock(ctx, musicxmlwanted(ctx) ? BarNotesWriter(typesetandrecord) : BarNotesWriter(typesetbarnotes));
}

// A staff whose second voice has a MIDI track of its own but which has one
// voice in this block: that track rests for the whole block.
void silentsecondvoices(const SecondPassContext& ctx) {
    if (!ctx.midi.midion) return;
    const WriterState& ws = ctx.ws;
    int dur = ctx.sm.nbarv * ws.lenbar;
    if (haspickup(ws) && ws.ibarcnt == 0 && ctx.sm.nbarv >= 1) dur += ws.lenpickup - ws.lenbar;
    for (int iv = 1; iv <= ctx.sm.nstaff; ++iv)
        if (ctx.sm.nvmx(iv) == 1) midisilentvoice(ctx.io, ctx.midi, iv, dur);
}

void writeblock(const SecondPassContext& ctx, const BarNotesWriter& notes) {
    WriterState& ws = ctx.ws;
    takeblockstate(ctx);
    musicxmltitles(ctx);
    silentsecondvoices(ctx);
    if (ws.ibarcnt == 0) {
        puttitles(ctx);
        psslursheader(ctx);
    }
    for (int ibar = 1; ibar <= ctx.sm.nbarv; ++ibar) writebar(ctx, ibar, notes);
    ws.endsym = ctx.sm.endsym == ' ' || ctx.sm.endsym == 'E' ? 'E' : ctx.sm.endsym;
}

namespace {

// ---- End of the pass ----

void endofpage(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    if (ws.fillpage) {
        ctx.tex.writeline("\\vfill\\eject\\endmuflex");
        return;
    }
    double glue = ws.ipage >= 1 && ws.ipage <= static_cast<int>(ws.lay.pages.size())
                      ? ws.lay.pages[static_cast<std::size_t>(ws.ipage - 1)].glue
                      : 0.0;
    double v = ws.lay.pageweight2 * glue / ws.lay.pageweight;
    ctx.tex.writeline("\\vskip" + fmtf(v, v < 9.95 ? 3 : v < 99.95 ? 4 : 5, 1) + "\\Interligne\\eject\\endmuflex");
}

std::string texfilename(const SecondPassContext& ctx) { return ctx.ws.outpath + ctx.job.base() + ".tex"; }

void assemble(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    AssemblyInput in;
    in.body = &ctx.tex.body;
    in.literalblock = &ws.literalblock;
    in.figdrop = ws.lay.figures ? &ws.figdroplines : nullptr;
    in.type2 = &ws.type2lines;
    in.type2open = ws.type2open;
    in.extramacros = ws.extramacros;
    in.manybeams = ctx.bm.manybeams;
    in.askwidths = &ws.askwidths;
    in.hardamounts = &ws.hardamounts;
    assembletex(ctx.io, texfilename(ctx), in);
}

void endmessages(const SecondPassContext& ctx) {
    if (ctx.job.optimflag) return;
    std::string writing = "Writing " + texfilename(ctx);
    conmsg(ctx.io, writing);
    conmsg(ctx.io, "Done with second QTV pass.");
    lograw(ctx.io, writing);
    lograw(ctx.io, " Done with second QTV pass.  Now run TeX");
}

}  // namespace

namespace {

// After a measuring run that wrote nothing and met nothing that ties its
// extra space to the breaks (see RecordMeasure): a piece without forced
// breaks, movements or MIDI.
void keepformeasuring(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    if (ws.fromrecords.ready || ws.breakbound || ctx.io.nwrites != ws.writesatstart || ctx.midi.midion) return;
    const Layout& lay = ctx.lay;
    if (lay.nlbreak != 0 || lay.npbreak != 0 || lay.nmovement != 0) return;
    ws.fromrecords.needs = std::move(ws.barstartneeds);
    ws.fromrecords.ready = true;
}

// A measuring run from the layout records: every system's points per unit
// as the typesetting would find them. P of system s is
//   ((1 - indentation) x line width - music size x F - 0.4 n - asksum)
//     / (barallow x n + W - askspace)
// with n, W, F and (from system 2 on) the indentation read from its records,
// the header's indentation for system 1, and the line width and barallow
// read from the head. When nothing but the bar-start checks adds extra space
// (see keepformeasuring), asksum and askspace are the sums, in bar order, of
// the checks of bars first(s) + 1 to last(s) + 1: each is settled with the
// points per unit (record 7b), flatexp and flatscale of system s, which holds
// the previous bar (at a system start the new system is not loaded yet), and
// from the check's own need, which depends on the notes alone. So P depends
// on the system's record values, whether it is system 1, and the piece; the
// music size and indentation are as the last typesetting run left them.
void measurefromrecords(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    ++ws.ncalls;
    const int nsys = ctx.lay.nsyst;
    // Only a changed system's entry is read, right after it is written.
    ws.lay.systems.resize(static_cast<std::size_t>(nsys));
    const std::vector<BarStartNeed>& needs = ws.fromrecords.needs;
    ws.sysindent = ws.indentfrac;
    RecordMeasure& fr = ws.fromrecords;
    fr.lastsys.resize(static_cast<std::size_t>(nsys));
    fr.lastppu.resize(static_cast<std::size_t>(nsys));
    for (ws.isyst = 1; ws.isyst <= nsys; ++ws.isyst) {
        // A system's points per unit follow from its values alone (and
        // whether it is system 1): computed once for each.
        const SystemLayout& sy = ctx.lay.sys(ws.isyst);
        const auto at = static_cast<std::size_t>(ws.isyst - 1);
        if (samebits(fr.lastsys[at], sy)) {
            ws.sysppu(ws.isyst) = fr.lastppu[at];
            continue;
        }
        const bool first = ws.isyst == 1;
        const auto from = static_cast<std::size_t>(std::max(sy.firstbar, 0));
        if (fr.ppu.size() <= from) fr.ppu.resize(from + 1);
        const RecordMeasure::Known* known = nullptr;
        for (const RecordMeasure::Known& k : fr.ppu[from])
            if (k.first == first && samebits(k.sys, sy)) known = &k;
        if (known == nullptr) {
            // The records as the second pass would read them; the head's
            // values are as the last typesetting run read them.
            ws.lay.systems[static_cast<std::size_t>(ws.isyst - 1)] = systemrecord(ctx.lay, ws.isyst);
            loadsystem(ws);
            const SystemRecord& r = ws.lay.systems[static_cast<std::size_t>(ws.isyst - 1)];
            const int last = r.firstbar + ws.sysnbars - 1;
            auto k = std::partition_point(needs.begin(), needs.end(),
                                          [&r](const BarStartNeed& n) { return n.bar <= r.firstbar; });
            ws.unitpt = r.unitpt;
            ws.asksum = 0.0;
            ws.askspace = 0.0;
            for (; k != needs.end() && k->bar <= last + 1; ++k) {
                HardEntry e;
                if (!barstarthard(ws, *k, e)) continue;
                ws.asksum += e.p;
                ws.askspace += e.u;
            }
            fr.ppu[from].push_back(RecordMeasure::Known{sy, first, pointsperunit(ws, ws.sysindent)});
            known = &fr.ppu[from].back();
        }
        ws.sysppu(ws.isyst) = known->ppu;
        fr.lastsys[at] = sy;
        fr.lastppu[at] = known->ppu;
    }
}

}  // namespace

void endsecondpass(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    rewindstore(ctx.src);
    bool settled = ws.isyst >= 1;
    if (settled) ws.sysppu(ws.isyst) = pointsperunit(ws, ws.sysindent);
    if (!ws.outputmode) {
        ctx.tex.body.clear();
        ws.figdroplines.clear();
        keepformeasuring(ctx);
        return;
    }
    if (settled) settlesystem(ws, ws.sysppu(ws.isyst));
    if (ws.voltaopen) ctx.tex.writeline("\\endvoltabox");
    piecend(ctx);
    endofpage(ctx);
    ctx.tex.writeline("\\bye");
    if (ws.lay.figures) ws.figdroplines.push_back(figdropline(ws.figdrop, "\\fi}%"));
    // The bar display's line ends before the file is written, so that a
    // failure to write it is reported on a line of its own.
    if (!ctx.job.optimflag) conraw(ctx.io, "");
    assemble(ctx);
    writemusicxml(ctx);
    endmessages(ctx);
}

void secondpass(const SecondPassContext& ctx, bool outputmode) {
    if (!outputmode && ctx.ws.fromrecords.ready) {
        measurefromrecords(ctx);
        return;
    }
    startsecondpass(ctx, outputmode);
    for (;;) {
        startblock(ctx);
        if (!readblock(ctx)) break;
        writeblock(ctx);
    }
    endsecondpass(ctx);
}

}  // namespace qtv
