#include "firstpass.h"

#include <algorithm>
#include <memory>
#include <string>

#include "../include/bar.h"
#include "../language/blockparser.h"
#include "../language/header.h"
#include "../source/include.h"
#include "../source/messages.h"
#include "../source/srcerror.h"
#include "../source/store.h"
#include "progress.h"
#include "records.h"
#include "spacing.h"
#include "systems.h"

namespace qtv {

namespace {

void announce(Io& io) {
    conraw(io, "");
    conmsg(io, "Starting first QTV pass");
    lograw(io, " Starting first QTV pass");
}

void finish(Io& io) {
    conraw(io, "");
    conmsg(io, "Done with first pass");
    conraw(io, "");
    lograw(io, "");
    lograw(io, " Done with first pass");
    lograw(io, "");
}

// The store as loading left it: kept on the first run, put back on later ones.
void startsource(SourceStore& st) {
    restorepristine(st);
    auto recorder = std::move(st.mac1.recorder);
    st.mac1 = MacroTables{};
    st.mac1.recorder = std::move(recorder);
    st.ninclines = 0;
    st.incstartline = 0;
    st.incspans.clear();
    st.nlineread = 0;
    st.endflag1 = false;
    st.srctotal = static_cast<int>(st.srctext.size());
    st.srcnext = 1;
    st.srcpos = 0;
}

// Header values the layout starts from, and the bar lengths of the meter.
void takeheader(const FirstPassContext& ctx, bool firstcall) {
    const Header& h = ctx.hdr;
    if (!firstcall && h.npages == 0) {
        conmsg(ctx.io, "Sorry, must have npages>0 for optimization.");
        abortrun();
    }
    if (h.npages > h.nsyst) {
        logmsg(ctx.io, "npages > nsyst in input.  Please fix the input.");
        abortrun();
    }
    Layout& lay = ctx.lay;
    lay.nsyst = h.nsyst;
    lay.npages = h.npages;
    lay.musicsize = h.musicsize;
    lay.indentfrac = h.indentfrac;
    lay.nstaff = h.nstaff;
    lay.sectgaps(0) = h.nstaff - 1;
    lay.firstclefflag = h.istreble;
    lay.startkey = h.keysig;
    lay.baroffset = h.lenpickup != 0 ? 1 : 0;
}

void globalinclude(const FirstPassContext& ctx, bool firstcall) {
    includefile(ctx.io, ctx.src, true, "");
    if (!firstcall && ctx.src.ninclines > 0) {
        conmsg(ctx.io, "Sorry, cannot optimize if there is a qtv.mod file");
        abortrun();
    }
}

void start(const FirstPassContext& ctx, bool firstcall, const BlockParser& parser) {
    bool quiet = ctx.job.optimflag;
    if (!quiet) announce(ctx.io);
    // A front end would otherwise read a stale error line as this run's result.
    if (firstcall && !writeerrfile(ctx.io, 0)) {
        errfilefailed(ctx.io);
        abortrun();
    }
    resetlayout(ctx.lay);
    if (!quiet) ctx.lay.displaycol = 81;
    startsource(ctx.src);
    readheader(ctx.io, ctx.src, ctx.hdr);
    takeheader(ctx, firstcall);
    parser.start(ctx);
    ctx.fp.ibarcnt = 0;
    ctx.fp.baroffset = ctx.lay.baroffset;
    globalinclude(ctx, firstcall);
}

// The notes of bar ibar of the block, each voice's notes from index 1.
void barnotes(const FirstPassContext& ctx, int ibar, BarNotes& bar) {
    const FirstPassTables& fp = ctx.fp;
    bar.nvoices = 0;
    for (int iv = 1; iv <= ctx.lay.nstaff; ++iv)
        for (int k = 1; k <= fp.nvmx(iv); ++k) {
            int ivx = fp.ivmx(iv, k);
            int first = ibar == 1 ? 1 : fp.nib(ivx, ibar - 1) + 1;
            int last = fp.nib(ivx, ibar);
            int j = ++bar.nvoices;
            bar.nnotes(j) = last - first + 1;
            for (int ip = first; ip <= last; ++ip) {
                bar.dur(j, ip - first + 1) = fp.nodur(ivx, ip);
                bar.flags(j, ip - first + 1) = fp.fpflag(ivx, ip);
            }
        }
}

void showbar(const FirstPassContext& ctx, int ibarblock) {
    Layout& lay = ctx.lay;
    const FirstPassTables& fp = ctx.fp;
    bool quiet = ctx.job.optimflag;
    if (fp.mbrnbars > 0 && fp.mbrbar == ibarblock) {
        int first = lay.ibarcnt - lay.baroffset;
        if (!quiet) mbrdisplay(ctx.io, lay.displaycol, first, first + fp.mbrnbars - 1);
        lay.baroffset -= fp.mbrnbars - 1;
        ctx.fp.baroffset = lay.baroffset;
    } else if (!quiet) {
        bardisplay(ctx.io, lay.displaycol, lay.ibarcnt - lay.baroffset);
    }
}

void checkblock(const FirstPassContext& ctx) {
    if (ctx.fp.mbrest != 0) {
        logmsg(ctx.io, " ");
        logmsg(ctx.io, "You must enter the same multibar rest in ALL parts");
        abortrun();
    }
    // A multibar rest counts one bar of the tables but all its bars in the
    // numbering.
    int shown = ctx.lay.ibarcnt + ctx.fp.nbarblock - ctx.lay.baroffset;
    if (ctx.fp.mbrnbars > 0) shown += ctx.fp.mbrnbars - 1;
    if (ctx.lay.ibarcnt + ctx.fp.nbarblock > kMaxBars || shown > kMaxPieceBars) {
        logmsg(ctx.io, "More than 4000 bars in the piece; that is the limit");
        abortrun();
    }
}

// The typesetter lists every note of a bar, all voices together, in one
// table of 255 entries; a fuller bar is refused here, where the source is
// at hand, rather than after the first pass has passed it.
void checkbarnotes(const FirstPassContext& ctx, const BarNotes& bar) {
    int total = 0;
    for (int j = 1; j <= bar.nvoices; ++j) total += bar.nnotes(j);
    if (total <= kMaxTimed) return;
    // The report points at the end of the block, the last character read.
    const Line& line = ctx.fp.line;
    srcstop(ctx.io, ctx.src, line, std::max(line.used(), 1), ctx.lay.ibarcnt - ctx.lay.baroffset,
            "More than " + std::to_string(kMaxTimed) + " notes in this bar, counting all voices!");
}

// Counts, shows and measures the bars of the block just read.
void blockbars(const FirstPassContext& ctx, BarNotes& bar) {
    Layout& lay = ctx.lay;
    FirstPassTables& fp = ctx.fp;
    bool pickup = fp.firstblock && fp.lenpickup != 0;
    int blocklenbar = fp.lenbar;  // the parser's bar length, after any meter change
    for (lay.ibarblock = 1; lay.ibarblock <= fp.nbarblock; ++lay.ibarblock) {
        int ib = ++lay.ibarcnt;
        lay.mtrchgbar(ib) = lay.ibarblock == 1 && fp.mtrchg;
        lay.ientry(ib + 1) = lay.ientry(ib);
        showbar(ctx, lay.ibarblock);
        int lenbar = pickup ? (lay.ibarblock == 1 ? fp.lenpickup : fp.lenbarsav) : blocklenbar;
        barnotes(ctx, lay.ibarblock, bar);
        checkbarnotes(ctx, bar);
        lay.barwidth(ib) = lay.barallow + measurebar(ctx.io, lay, bar, ib, lenbar);
    }
    fp.mtrchg = false;
    fp.firstblock = false;
    fp.ibarcnt = lay.ibarcnt;
}

// The width requests, fixed spaces and keys that the parser collected.
void takeparserrecords(const FirstPassTables& fp, Layout& lay) {
    lay.barminspace = fp.barminspace;
    lay.barfixspace = fp.barfixspace;
    lay.startkey = fp.startkey;
    lay.keyoffset = fp.keyoffset;
    lay.figureflag = fp.hasfigures;
    lay.nkeychange = fp.nkeych;
    lay.keychbar = fp.kchbar;
    lay.keychinbar = fp.kchinbar;
    lay.keychkey = fp.kchkey;
}

// The TeX of a key signature holds its count of sharps or flats as one
// digit, so a key beyond nine, given or reached by a transposition, is
// refused before anything is written.
void checkkeys(Io& io, const Layout& lay) {
    auto check = [&io](int key) {
        if (key >= -9 && key <= 9) return;
        logmsg(io, "Key signature " + std::to_string(key) + " has more than 9 sharps or flats");
        abortrun();
    };
    check(lay.startkey);
    for (int k = 1; k <= lay.nkeychange; ++k) check(lay.keychkey(k));
}

// A note shorter than the MIDI gap it is written with would need a
// negative time in the MIDI file.
void checkshortnotes(const FirstPassContext& ctx) {
    if (!ctx.midi.midion || ctx.job.optimflag) return;
    FirstPassTables& fp = ctx.fp;
    FirstPassTables::NotePlace at = fp.shortnote;
    if (fp.shortest.col != 0 && fp.shortest.ticks < ctx.midi.midigap) {
        at = fp.shortest;
        at.gap = ctx.midi.midigap;
    }
    if (at.col == 0) return;
    SourceStore& st = ctx.src;
    st.nlineread = at.nlineread;
    st.ninclines = at.ninclines;
    st.incstartline = at.incstartline;
    srcstop(ctx.io, st, at.line, at.col, at.bar,
            "This note lasts " + std::to_string(at.ticks) + " ticks, less than the midi gap of " +
                std::to_string(at.gap) + "!");
}

// The checks and records that close the reading of the source.
void endofinput(const FirstPassContext& ctx) {
    Layout& lay = ctx.lay;
    if (ctx.midi.midion && !ctx.job.optimflag && lay.staffcountchanged) {
        conraw(ctx.io, "");
        lograw(ctx.io, "");
        logmsg(ctx.io, "MIDI output needs the same number of staves throughout; a movement break changed it");
        abortrun();
    }
    checkshortnotes(ctx);
    takeparserrecords(ctx.fp, lay);
    checkkeys(ctx.io, lay);
}

// What depends on the bars per system: the counts, the pages, the systems
// and the records for the second pass.
void layoutpiece(const FirstPassContext& ctx, bool& firstcall, bool replayed) {
    Layout& lay = ctx.lay;
    completecounts(ctx.io, lay);
    // The pages do not depend on the bars per system: a replayed reading
    // keeps those its recorded run laid out.
    if (replayed) lay.firstinterfac = -1.0;
    else layoutpages(lay);
    layoutsystems(ctx.io, lay, firstcall);
    // The optimisation's runs may measure from the systems' values alone.
    if (replayed) deferrecords(ctx.job, lay);
    else writerecords(ctx.job, lay);
    ctx.src.srcnext = 1;
    ctx.src.srcpos = 0;
    if (!ctx.job.optimflag) finish(ctx.io);
    firstcall = false;
}

void keepforreplay(const FirstPassContext& ctx, FirstPassReplay& rp) {
    const SourceStore& st = ctx.src;
    const Layout& lay = ctx.lay;
    rp.optimflag = ctx.job.optimflag;
    rp.srctotal = st.srctotal;
    rp.nlineread = st.nlineread;
    rp.ninclines = st.ninclines;
    rp.incstartline = st.incstartline;
    rp.endflag1 = st.endflag1;
    rp.nsyst = lay.nsyst;
    rp.npages = lay.npages;
    rp.firstinterfac = lay.firstinterfac;
}

// A later run with firstcall false: the tables of the source are those the
// recorded run left (nothing after the first pass writes them), so only the
// messages of the reading are written again and the reading state is put
// back before the systems are laid out anew.
void replayreading(const FirstPassContext& ctx, const FirstPassReplay& rp) {
    replay(ctx.io, rp.messages);
    SourceStore& st = ctx.src;
    st.srctotal = rp.srctotal;
    st.nlineread = rp.nlineread;
    st.ninclines = rp.ninclines;
    st.incstartline = rp.incstartline;
    st.endflag1 = rp.endflag1;
    st.srcnext = 1;
    st.srcpos = 0;
    Layout& lay = ctx.lay;
    lay.nsyst = rp.nsyst;
    lay.npages = rp.npages;
    lay.firstinterfac = rp.firstinterfac;
}

// Reads the whole source: header, blocks, bars.
void readsource(const FirstPassContext& ctx, bool firstcall, const BlockParser& parser) {
    start(ctx, firstcall, parser);
    auto bar = std::make_unique<BarNotes>();
    // The parser runs once per symbol: a plain function is called as such,
    // not through the wrapper.
    using Parse = bool (*)(const FirstPassContext&);
    const Parse* direct = parser.parse.target<Parse>();
    for (;;) {
        parser.reset(ctx);
        if (direct) {
            while ((*direct)(ctx)) {
            }
        } else {
            while (parser.parse(ctx)) {
            }
        }
        if (ctx.fp.endofsource) break;
        checkblock(ctx);
        blockbars(ctx, *bar);
    }
    endofinput(ctx);
}

// Restores the message sink's recording when the reading stops.
struct Recording {
    Io& io;
    explicit Recording(Io& i, std::vector<IoEvent>* into) : io(i) { io.recording = into; }
    ~Recording() { io.recording = nullptr; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
};

}  // namespace

void firstpasswith(const FirstPassContext& ctx, bool& firstcall, const BlockParser& parser) {
    FirstPassReplay& rp = ctx.lay.replay;
    if (!firstcall && rp.ready && rp.optimflag == ctx.job.optimflag) {
        replayreading(ctx, rp);
        layoutpiece(ctx, firstcall, true);
        return;
    }
    if (firstcall && ctx.job.optimflag) {
        // Asked for optimisation from the start, a first reading that wrote
        // nothing (the source warnings of the first reading are its own) is
        // kept for the later ones: unless a later reading would stop (no
        // page count, a qtv.mod file) or MIDI commands set state that the
        // second pass changes.
        rp = FirstPassReplay{};
        {
            Recording rec(ctx.io, &rp.messages);
            readsource(ctx, firstcall, parser);
        }
        keepforreplay(ctx, rp);
        rp.ready = rp.optimflag && rp.messages.empty() && !ctx.midi.midion && ctx.hdr.npages != 0 &&
                   ctx.src.ninclines == 0;
    } else if (firstcall) {
        readsource(ctx, firstcall, parser);
    } else {
        rp = FirstPassReplay{};
        {
            Recording rec(ctx.io, &rp.messages);
            readsource(ctx, firstcall, parser);
        }
        keepforreplay(ctx, rp);
        // MIDI commands set state that the second pass changes again.
        rp.ready = !ctx.midi.midion;
    }
    layoutpiece(ctx, firstcall, false);
}

}  // namespace qtv

namespace qtv {

void firstpass(const FirstPassContext& ctx, bool& firstcall) {
    firstpasswith(ctx, firstcall, BlockParser{startfirstpass, resetfpblock, blockparse});
}

}  // namespace qtv
