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
void startsource(SourceStore& st, LoadedSource& loaded) {
    if (!loaded.saved) {
        loaded.srctext = st.srctext;
        loaded.srclinelen = st.srclinelen;
        loaded.nsrclines = st.nsrclines;
        loaded.saved = true;
    } else {
        st.srctext = loaded.srctext;
        st.srclinelen = loaded.srclinelen;
        st.nsrclines = loaded.nsrclines;
    }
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
void takeheader(Run& run, bool firstcall) {
    const Header& h = run.hdr;
    if (!firstcall && h.npages == 0) {
        conmsg(run.io, "Sorry, must have npages>0 for optimization.");
        abortrun();
    }
    if (h.npages > h.nsyst) {
        logmsg(run.io, "npages > nsyst in input.  Please fix the input.");
        abortrun();
    }
    Layout& lay = run.lay;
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

void globalinclude(Run& run, bool firstcall) {
    includefile(run.io, run.src, true, "");
    if (!firstcall && run.src.ninclines > 0) {
        conmsg(run.io, "Sorry, cannot optimize if there is a qtv.mod file");
        abortrun();
    }
}

void start(Run& run, bool firstcall, const BlockParser& parser) {
    bool quiet = run.job.optimflag;
    if (!quiet) announce(run.io);
    // A front end would otherwise read a stale error line as this run's result.
    if (firstcall && !writeerrfile(run.io, 0)) {
        errfilefailed(run.io);
        abortrun();
    }
    resetlayout(run.lay);
    if (!quiet) run.lay.displaycol = 81;
    startsource(run.src, run.lay.loaded);
    readheader(run.io, run.src, run.hdr);
    takeheader(run, firstcall);
    parser.start(run);
    run.fp.ibarcnt = 0;
    run.fp.baroffset = run.lay.baroffset;
    globalinclude(run, firstcall);
}

// The notes of bar ibar of the block, each voice's notes from index 1.
void barnotes(const Run& run, int ibar, BarNotes& bar) {
    const FirstPassTables& fp = run.fp;
    bar.nvoices = 0;
    for (int iv = 1; iv <= run.lay.nstaff; ++iv)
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

void showbar(Run& run, int ibarblock) {
    Layout& lay = run.lay;
    const FirstPassTables& fp = run.fp;
    bool quiet = run.job.optimflag;
    if (fp.mbrnbars > 0 && fp.mbrbar == ibarblock) {
        int first = lay.ibarcnt - lay.baroffset;
        if (!quiet) mbrdisplay(run.io, lay.displaycol, first, first + fp.mbrnbars - 1);
        lay.baroffset -= fp.mbrnbars - 1;
        run.fp.baroffset = lay.baroffset;
    } else if (!quiet) {
        bardisplay(run.io, lay.displaycol, lay.ibarcnt - lay.baroffset);
    }
}

void checkblock(Run& run) {
    if (run.fp.mbrest != 0) {
        logmsg(run.io, " ");
        logmsg(run.io, "You must enter the same multibar rest in ALL parts");
        abortrun();
    }
    // A multibar rest counts one bar of the tables but all its bars in the
    // numbering.
    int shown = run.lay.ibarcnt + run.fp.nbarblock - run.lay.baroffset;
    if (run.fp.mbrnbars > 0) shown += run.fp.mbrnbars - 1;
    if (run.lay.ibarcnt + run.fp.nbarblock > kMaxBars || shown > kMaxPieceBars) {
        logmsg(run.io, "More than 4000 bars in the piece; that is the limit");
        abortrun();
    }
}

// The typesetter lists every note of a bar, all voices together, in one
// table of 255 entries; a fuller bar is refused here, where the source is
// at hand, rather than after the first pass has passed it.
void checkbarnotes(Run& run, const BarNotes& bar) {
    int total = 0;
    for (int j = 1; j <= bar.nvoices; ++j) total += bar.nnotes(j);
    if (total <= kMaxTimed) return;
    // The report points at the end of the block, the last character read.
    const Line& line = run.fp.line;
    srcstop(run.io, run.src, line, std::max(line.used(), 1), run.lay.ibarcnt - run.lay.baroffset,
            "More than " + std::to_string(kMaxTimed) + " notes in this bar, counting all voices!");
}

// Counts, shows and measures the bars of the block just read.
void blockbars(Run& run, BarNotes& bar) {
    Layout& lay = run.lay;
    FirstPassTables& fp = run.fp;
    bool pickup = fp.firstblock && fp.lenpickup != 0;
    int blocklenbar = fp.lenbar;  // the parser's bar length, after any meter change
    for (lay.ibarblock = 1; lay.ibarblock <= fp.nbarblock; ++lay.ibarblock) {
        int ib = ++lay.ibarcnt;
        lay.mtrchgbar(ib) = lay.ibarblock == 1 && fp.mtrchg;
        lay.ientry(ib + 1) = lay.ientry(ib);
        showbar(run, lay.ibarblock);
        int lenbar = pickup ? (lay.ibarblock == 1 ? fp.lenpickup : fp.lenbarsav) : blocklenbar;
        barnotes(run, lay.ibarblock, bar);
        checkbarnotes(run, bar);
        lay.barwidth(ib) = lay.barallow + measurebar(run.io, lay, bar, ib, lenbar);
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
void checkshortnotes(Run& run) {
    if (!run.midi.midion || run.job.optimflag) return;
    FirstPassTables& fp = run.fp;
    FirstPassTables::NotePlace at = fp.shortnote;
    if (fp.shortest.col != 0 && fp.shortest.ticks < run.midi.midigap) {
        at = fp.shortest;
        at.gap = run.midi.midigap;
    }
    if (at.col == 0) return;
    SourceStore& st = run.src;
    st.nlineread = at.nlineread;
    st.ninclines = at.ninclines;
    st.incstartline = at.incstartline;
    srcstop(run.io, st, at.line, at.col, at.bar,
            "This note lasts " + std::to_string(at.ticks) + " ticks, less than the midi gap of " +
                std::to_string(at.gap) + "!");
}

void endofinput(Run& run, bool& firstcall) {
    Layout& lay = run.lay;
    if (run.midi.midion && !run.job.optimflag && lay.staffcountchanged) {
        conraw(run.io, "");
        lograw(run.io, "");
        logmsg(run.io, "MIDI output needs the same number of staves throughout; a movement break changed it");
        abortrun();
    }
    checkshortnotes(run);
    takeparserrecords(run.fp, lay);
    checkkeys(run.io, lay);
    completecounts(run.io, lay);
    layoutpages(lay);
    layoutsystems(run.io, lay, firstcall);
    writerecords(run.job, lay);
    run.src.srcnext = 1;
    run.src.srcpos = 0;
    if (!run.job.optimflag) finish(run.io);
    firstcall = false;
}

}  // namespace

void firstpasswith(Run& run, bool& firstcall, const BlockParser& parser) {
    start(run, firstcall, parser);
    auto bar = std::make_unique<BarNotes>();
    for (;;) {
        parser.reset(run);
        while (parser.parse(run)) {
        }
        if (run.fp.endofsource) break;
        checkblock(run);
        blockbars(run, *bar);
    }
    endofinput(run, firstcall);
}

}  // namespace qtv

namespace qtv {

void firstpass(Run& run, bool& firstcall) {
    firstpasswith(run, firstcall, BlockParser{startfirstpass, resetfpblock, blockparse});
}

}  // namespace qtv
