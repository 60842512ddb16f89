/*
 * Drives the second pass over the music, one input block per call of readblock. Starting up places
 * the line store on the first block and sets the score model's first values; resetblock empties
 * the model for a new block. readblock then fetches one symbol after another and passes it to its
 * reader, which works on the shared score model and moves the same column. A slash opens a second
 * voice, moves to the next staff or completes the block, and the end of the source makes readblock
 * return false.
 */
#include "notereader.h"

#include <string>

#include "../include/runstop.h"
#include "../midi/midicommands.h"
#include "../midi/recorder.h"
#include "../source/messages.h"
#include "../source/store.h"
#include "beamsymbols.h"
#include "chordsymbols.h"
#include "dynamicsymbols.h"
#include "figuresymbols.h"
#include "gracesymbols.h"
#include "layoutsymbols.h"
#include "macros.h"
#include "model.h"
#include "notesymbol.h"
#include "ornamentsymbols.h"
#include "slursymbols.h"
#include "spsymbols.h"
#include "texstrings.h"

namespace qtv {

Cursor spcursor(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    return Cursor{ctx.io, ctx.src, sm.line, sm.col, sm.ch, false};
}

int nextnote(const ScoreModel& sm, int ivx) { return sm.nn(ivx) + 1; }

void listfull(Io& io, std::string_view what) {
    conmsg(io, "Too many " + std::string(what) + " in one input block");
    abortrun();
}

void startnotereader(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    SourceStore& st = ctx.src;
    rebuild(sm);
    startscore(sm, ctx.hdr);
    st.srcnext = ctx.hdr.blockstart;
    st.srcpos = 0;
    for (int k = 1; k < ctx.hdr.blockstart; ++k) st.srcpos += st.srclinelen(k);
    st.endflag2 = false;
    // With the column at the line's end, the next fetch starts on a new line.
    sm.col = Line::length;
    startmacros2(ctx);
}

void resetblock(const SecondPassContext& ctx) {
    // The marks are copied first because the resets set the note counts to 0 and clear the marked
    // entries. They go back last because resetstaff would wipe entry 1 again.
    const BlockEndMarks carried = blockendmarks(ctx.sm);
    resetblocklists(ctx.sm);
    for (int iv = 1; iv <= ctx.hdr.nstaff; ++iv) resetstaff(ctx.sm, ctx.hdr, iv);
    putblockendmarks(ctx.sm, carried);
}

void spmidicommand(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    MidiCmdPlace place;
    place.nstaff = sm.nstaff;
    // The command stands before the block's first bar, which the bar display
    // of this pass will show under this number.
    const WriterState& ws = ctx.ws;
    // With ibarcnt 9, pickup numbering on and no offset, this gives 9 + 1 - 1 + 0 = 9.
    place.bar = ws.ibarcnt + 1 - (ws.pickupnumbering ? 1 : 0) + ws.barnooffset;
    place.lenbar = sm.lenbar;
    place.mtrden = sm.mtrden;
    readmidicmd(ctx.io, ctx.src, ctx.midi, sm.line, sm.col, sm.ch, place);
}

void spmidimeter(const SecondPassContext& ctx) {
    if (ctx.midi.midion) midimeter(ctx.io, ctx.midi, ctx.sm.mtrnum, ctx.sm.mtrden);
}

// The key change sounds from the bar, and the place in it, where it stands
// in the voice being read, not from the block's start.
void spmidikey(const SecondPassContext& ctx) {
    if (!ctx.midi.midion) return;
    const ScoreModel& sm = ctx.sm;
    const bool pickup = sm.firstblock && sm.lenpickup > 0;
    const int done = sm.nbarv;
    int barstart = 0;
    // With a pickup of 16, bars of 64 and two bars done, the current bar starts at 16 + 64 = 80,
    // so a key change at ivtime 96 is passed on as bar 3, place 16.
    if (done > 0) barstart = pickup ? sm.lenpickup + (done - 1) * sm.lenbarsav : done * sm.lenbar;
    midikeychange(ctx.io, ctx.midi, sm.keysigold, sm.keysig, done + 1, sm.ivtime(sm.ivx) - barstart);
}

// A shift still waiting for the next note when a bar line or voice end comes is turned into a
// bar-end shift on the last note, or on entry 1 if the voice has none. The waiting shifts work as
// a stack, so the newest is taken off.
void movependingshift(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    const int ivx = sm.ivx;
    const int next = nextnote(sm, ivx);
    if (!bittest(sm.flgorn(ivx, next), kPendingPShiftBit)) return;
    bitset(sm.flgrest(ivx, sm.nn(ivx) > 0 ? sm.nn(ivx) : 1), kBarEndShiftBit);
    sm.ushift(ivx, newusershift(sm, ivx)) = sm.pshift(sm.npshift);
    --sm.npshift;
    bitclear(sm.flgorn(ivx, next), kPendingPShiftBit);
}

namespace {

// ---- Block frame -----------------------------------------------------------

void opensecondvoice(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    const int iv = sm.iv;
    if (sm.nv >= kMaxVoices) internalstop("more than 14 voices in the second pass");
    // nv starts at nstaff, so second voices are numbered after all first voices: with three staves
    // the first one opened is voice 4.
    const int nvx = ++sm.nv;
    sm.ivx = nvx;
    sm.nvmx(iv) = 2;
    sm.ivmx(iv, 2) = nvx;
    resetvoice(sm, nvx);
    // The staff now has two voices: its first voice's rests move down.
    for (int ip = 1; ip <= sm.nn(iv); ++ip)
        if (bittest(sm.flgrest(iv, ip), kRestBit) && sm.notelev(iv, ip) == 0) sm.notelev(iv, ip) = -4;
}

bool spvoiceend(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    // This and the octave update must come before opensecondvoice or the step to the next staff,
    // because both still need the ivx of the voice that ends.
    movependingshift(ctx);
    endvoiceoctave(sm, sm.iv, sm.ivx > sm.nstaff);
    // The first pass turns these off at every voice end, with a warning.
    sm.stemsticky = false;
    sm.ornrepeat = false;
    const char after = c.peek();
    const bool complete = after == ' ' && sm.iv == sm.nstaff;
    // The next voice counts its bars from 0 and, in the first block, starts with the pickup length
    // again. After the block's last voice both values stay as they are.
    if (!complete) {
        sm.nbarv = 0;
        if (sm.firstblock && sm.lenpickup != 0) sm.lenbar = sm.lenpickup;
    }
    if (after != ' ') {
        opensecondvoice(ctx);
    } else if (!complete) {
        ++sm.iv;
        sm.ivx = sm.iv;
    }
    sm.col = Line::length;
    return !complete;
}

}  // namespace

// A comment line; one that holds a bar number or similar ("% 12", "% b")
// is copied to the TeX output as a TeX comment.
void spcomment(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    const Line& l = sm.line;
    if (sm.col == 1 && l(2) == ' ' && inset(l(3), "bB1234567890")) ctx.tex.writeline(l.trimmed());
    sm.col = Line::length;
}

bool readblock(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    // nblock is raised only when a block is completed, so it is 0 throughout the first one.
    sm.firstblock = sm.nblock == 0;
    sm.iv = 1;
    sm.ivx = 1;
    sm.nv = sm.nstaff;
    sm.nbarv = 0;
    sm.pairstate = 0;
    Cursor c = spcursor(ctx);
    for (;;) {
        do {
            c.next();
            if (ctx.src.endflag2) return false;
            c.passblanks();
        } while (sm.ch == ' ');
        // A waiting end symbol lasts for one symbol: a slash right after it makes it the block's
        // end symbol, and anything else drops it. The test stands before the switch so that a
        // value set by the current symbol survives until the next.
        if (sm.endsymnext != ' ') {
            if (sm.ch == '/') sm.endsym = sm.endsymnext;
            sm.endsymnext = ' ';
        }
        switch (sm.ch) {
            case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'r':
                spnote(ctx);
                break;
            case '/':
                if (!spvoiceend(ctx)) {
                    ++sm.nblock;
                    return true;
                }
                break;
            case '|': movependingshift(ctx); break;
            case '%': spcomment(ctx); break;
            case '.':
            case ',': sppairmark(ctx); break;
            case 'm': spmeter(ctx); break;
            case 'C': spclef(ctx); break;
            case 'K': spkey(ctx); break;
            case 'R': sprepeat(ctx); break;
            case 'V': spvolta(ctx); break;
            case 'B': sm.midlinedown = !sm.midlinedown; break;
            case 'W': spwidth(ctx); break;
            case 'X': spshift(ctx); break;
            case 'I': spmidicommand(ctx); break;
            case 'L': splinebreak(ctx); break;
            case 'P': sppagenumber(ctx); break;
            case 'T': sptitle(ctx); break;
            case 'h': case 'l': case 'w': spdimension(ctx); break;
            case 'S': spsizes(ctx); break;
            case 'A': spoptions(ctx); break;
            // The figure switch has no effect in this pass, but needs its own case to stay out of
            // the internal stop below.
            case 'F': break;
            case '[': spbeamstart(ctx); break;
            case 'z': spchordnote(ctx); break;
            case 'G': spgrace(ctx); break;
            case ']': spbeamend(ctx); break;
            case '(': case ')': case '{': case '}': case 's': case 't': spslur(ctx); break;
            case 'o': spornament(ctx); break;
            case '?': sparpeggio(ctx); break;
            case 'D': spdynamic(ctx); break;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            case '#': case '-': case 'n': case 'x': case '_':
                spfigure(ctx);
                break;
            case '\\': sptexstring(ctx, nextnote(sm, sm.ivx)); break;
            case 'M': spmacro(ctx); break;
            default: internalstop(std::string("symbol not expected in the second pass: ") + sm.ch);
        }
    }
}

}  // namespace qtv
