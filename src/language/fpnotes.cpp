// The first pass's note and rest symbols: the checks of the options, the
// duration, the bar each note completes, and dotted and half pairs.
#include "../include/score.h"
#include "fpsymbols.h"
#include "model.h"
#include "notesymbol.h"
#include "xtuplets.h"

namespace qtv {

namespace {

struct FpMultibar final : MultibarChecks {
    const FirstPassContext& ctx;
    explicit FpMultibar(const FirstPassContext& r) : ctx(r) {}
    void start(Cursor& c) override {
        FirstPassTables& fp = ctx.fp;
        if (!fpatbarline(ctx)) c.fail(c.col - 1, "Multibar rest must start at beginning of bar!");
        if (fp.iv == 1) {
            if (fp.mbrstaff1) c.fail(c.col, "Multibar rest only OK at one time per block!");
            fp.mbrstaff1 = true;
        }
    }
    void count(Cursor& c, int n) override {
        FirstPassTables& fp = ctx.fp;
        // The rest's bars are numbered on from the bar it stands in.
        if (n > kMaxPieceBars - fpshownbar(ctx) + 1) c.fail(c.col - 1, "No more than 4000 bars in a piece!");
        if (fp.iv == 1) {
            fp.mbrbar = fp.nbarv(fp.ivx) + 1;
            fp.mbrnbars = n;
        }
        if (ctx.hdr.nstaff == 1) return;
        if (fp.iv == 1) {
            fp.mbrest = n;
            return;
        }
        if (n != fp.mbrest) c.fail(c.col, "Must enter same multi-bar rest in every voice!");
        if (fp.iv == ctx.hdr.nstaff) fp.mbrest = 0;
    }
};

// The duration of a note by its pair state, the whole-bar rest rule and the
// duration digit in force.
int fpduration(const FirstPassContext& ctx, const NoteSymbol& n, int ip) {
    FirstPassTables& fp = ctx.fp;
    const int ivx = fp.ivx;
    if (n.wholebar) {
        fp.idurcode = wholebardigit(fp.lenbar);
        return fp.lenbar;
    }
    if (n.mbrn > 0) return fp.lenbar;
    switch (fp.pairstate) {
        case 2: return fp.nodur(ivx, ip - 1) / 3;
        case 4: return fp.nodur(ivx, ip - 1) / 2;
        default: break;
    }
    int v = durvalue1(ctx.io, fp.idurcode);
    if (n.dot) v = (3 * v) >> 1;
    if (fp.pairstate == 1) return 3 * v / 2;
    if (n.ddot && fp.pairstate == 0) return v * 7 / 6;
    return v;
}

// Time of the voice's last bar line.
int barstart(const FirstPassTables& fp, int ivx) {
    int nb = fp.nbarv(ivx);
    if (nb == 0) return 0;
    if (fp.firstblock && fp.lenpickup != 0) return fp.lenpickup + (nb - 1) * fp.lenbar;
    return nb * fp.lenbar;
}

// Advances the voice's time and counts the bar the note completes. A note
// or xtuplet must end inside its bar, even on a later bar line: the bar
// count would not follow its length, and the voices' bars would no longer
// line up.
void fpbarcheck(const FirstPassContext& ctx, Cursor& c, int dur) {
    FirstPassTables& fp = ctx.fp;
    const int ivx = fp.ivx;
    int start = barstart(fp, ivx);
    fp.itsofar(ivx) += dur;
    if (dur == 0) return;
    int t = fp.itsofar(ivx);
    bool complete = (t - pickupoffset(fp)) % fp.lenbar == 0;
    const bool pickupbar = fp.firstblock && fp.lenpickup != 0 && fp.nbarv(ivx) == 0;
    if (t > start + fp.lenbar && (!complete || !pickupbar)) c.fail(c.col - 1, "This note spans a bar line!");
    if (!complete) return;
    if (fp.nbarv(ivx) >= kFpBars) c.fail(c.col, "Cannot have more than 15 bars in an input block!");
    int nb = ++fp.nbarv(ivx);
    fp.nib(ivx, nb) = fp.nnl(ivx);
    if (ivx == 1) fp.nbarblock = nb;
    if (fp.firstblock && fp.lenpickup != 0 && nb == 1) {
        if (t != fp.lenpickup) c.fail(c.col, "Pickup bar length disagrees with mtrnum0!");
        fp.lenbar = fp.lenbarsav;
    }
}

// Keeps the notes that may sound shorter than the MIDI gap.
void noteshortnote(const FirstPassContext& ctx, int col, int dur) {
    FirstPassTables& fp = ctx.fp;
    const int ticks = dur * kMidiTicksPerUnit;
    FirstPassTables::NotePlace* keep = nullptr;
    if (!fp.gapseen) {
        if (fp.shortest.col == 0 || ticks < fp.shortest.ticks) keep = &fp.shortest;
    } else if (fp.shortnote.col == 0 && ticks < ctx.midi.midigap) {
        keep = &fp.shortnote;
    }
    if (!keep) return;
    const SourceStore& st = ctx.src;
    *keep = {fp.line, col, fpshownbar(ctx), st.nlineread, st.ninclines, st.incstartline, ticks, ctx.midi.midigap};
}

// Steps of one note entry: count, options, duration and the bar check.
void fpnoteentry(const FirstPassContext& ctx, Cursor& c) {
    FirstPassTables& fp = ctx.fp;
    const int ivx = fp.ivx;
    if (fp.nnl(ivx) >= kFpMaxNotes) c.fail(c.col, ">200 notes in line of music. Use smaller blocks!");
    int ip = ++fp.nnl(ivx);
    NoteSymbol n;
    bool barerest = c.ch == 'r' && c.peek() == ' ';
    const int startcol = c.col;
    FpMultibar checks(ctx);
    scannote(c, n, fp.ndigits, fp.stemsticky, &checks, ivx, ip);
    if (barerest && ip > 1 && fp.wholebar(ivx, ip - 1)) n.wholebar = true;
    if (n.octshift) fp.octshift = true;
    if (n.durdigit >= 0) fp.idurcode = n.durdigit;
    if (n.pair != 0) fp.pairstate = n.pair;
    int dur = fpduration(ctx, n, ip);
    // An xtuplet is not refused by a forced beam for its length.
    if (!n.xtup && fp.infbeam && dur >= 16 && !(ip > 1 && fp.nodur(ivx, ip - 1) == 0))
        c.fail(c.col, "Unbeamable thing in forced beam!");
    if (n.dotshift) ++fp.ndotsh(ivx);
    // An open group shift splits where the duration changes.
    if (fp.grpshift && !fp.grpstartpending && ip > 1 && dur != fp.nodur(ivx, ip - 1)) fpaddusershift(ctx);
    fp.grpstartpending = false;
    fp.pshiftpending = false;
    fp.nodur(ivx, ip) = dur;
    fp.isrest(ivx, ip) = n.rest;
    fp.wholebar(ivx, ip) = n.wholebar;
    if (n.xtupD) bitset(fp.fpflag(ivx, ip), kFpXtupDFBit);
    // The xtuplet's duration goes to its last note, when it is complete.
    if (n.xtup) {
        fp.nodur(ivx, ip) = 0;
        fpxtuplet(ctx, c, n, ip, dur);
    }
    if (!n.rest) noteshortnote(ctx, startcol, dur);
    fpbarcheck(ctx, c, dur);
    // Reports after the note name the bar it may have completed.
    c.bar = fpshownbar(ctx);
}

}  // namespace

void fpnote(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (fp.pairstate == 1 || fp.pairstate == 3) {
        ++fp.pairstate;
        fp.ndigits = 1;
    } else {
        fp.clefpending = false;
        fp.pairstate = 0;
        fp.ndigits = 0;
        fp.octshift = false;
    }
    for (;;) {
        fpnoteentry(ctx, c);
        if (fp.pairstate != 1 && fp.pairstate != 3) return;
        if (c.ch == ' ') return;  // the pair goes on after a stand-alone mark
        c.next();
        if (!inset(c.ch, "abcedfgr")) c.fail(c.col, "Expected note name or \"r\" here!");
        ++fp.pairstate;
        fp.ndigits = 1;
    }
}

// A "." or "," standing alone makes a pair of the note before and the next.
void fppairmark(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    const int ivx = fp.ivx;
    int ip = fp.nnl(ivx);
    if (ip == 0) c.fail(c.col, "A dotted or half pair needs a note before the \".\" or \",\"!");
    if (fp.ch == '.') {
        int old = fp.nodur(ivx, ip);
        fp.nodur(ivx, ip) = 3 * old / 2;
        fp.itsofar(ivx) += 3 * old / 2 - old;
        fp.pairstate = 1;
    } else {
        fp.pairstate = 3;
    }
}


}  // namespace qtv
