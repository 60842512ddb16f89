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

Cursor spcursor(Run& run) {
    ScoreModel& sm = run.sm;
    return Cursor{run.io, run.src, sm.line, sm.col, sm.ch, false};
}

int nextnote(const ScoreModel& sm, int ivx) { return sm.nn(ivx) + 1; }

void listfull(Io& io, std::string_view what) {
    conmsg(io, "Too many " + std::string(what) + " in one input block");
    abortrun();
}

void startnotereader(Run& run) {
    ScoreModel& sm = run.sm;
    SourceStore& st = run.src;
    rebuild(sm);
    startscore(sm, run.hdr);
    st.srcnext = run.hdr.blockstart;
    st.srcpos = 0;
    for (int k = 1; k < run.hdr.blockstart; ++k) st.srcpos += st.srclinelen(k);
    st.endflag2 = false;
    sm.col = Line::length;
    startmacros2(run);
}

void resetblock(Run& run) {
    resetblocklists(run.sm);
    for (int iv = 1; iv <= run.hdr.nstaff; ++iv) resetstaff(run.sm, run.hdr, iv);
}

void spmidicommand(Run& run) {
    ScoreModel& sm = run.sm;
    MidiCmdPlace place;
    place.nstaff = sm.nstaff;
    place.lenbar = sm.lenbar;
    place.mtrden = sm.mtrden;
    readmidicmd(run.io, run.src, run.midi, sm.line, sm.col, sm.ch, place);
}

void spmidimeter(Run& run) {
    if (run.midi.midion) midimeter(run.io, run.midi, run.sm.mtrnum, run.sm.mtrden);
}

// The key change sounds from the bar, and the place in it, where it stands
// in the voice being read, not from the block's start.
void spmidikey(Run& run) {
    if (!run.midi.midion) return;
    const ScoreModel& sm = run.sm;
    const bool pickup = sm.firstblock && sm.lenpickup > 0;
    const int done = sm.nbarv;
    int barstart = 0;
    if (done > 0) barstart = pickup ? sm.lenpickup + (done - 1) * sm.lenbarsav : done * sm.lenbar;
    midikeychange(run.io, run.midi, sm.keysigold, sm.keysig, done + 1, sm.ivtime(sm.ivx) - barstart);
}

void movependingshift(Run& run) {
    ScoreModel& sm = run.sm;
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

void opensecondvoice(Run& run) {
    ScoreModel& sm = run.sm;
    const int iv = sm.iv;
    if (sm.nv >= kMaxVoices) internalstop("more than 14 voices in the second pass");
    const int nvx = ++sm.nv;
    sm.ivx = nvx;
    sm.nvmx(iv) = 2;
    sm.ivmx(iv, 2) = nvx;
    resetvoice(sm, nvx);
    // The staff now has two voices: its first voice's rests move down.
    for (int ip = 1; ip <= sm.nn(iv); ++ip)
        if (bittest(sm.flgrest(iv, ip), kRestBit) && sm.notelev(iv, ip) == 0) sm.notelev(iv, ip) = -4;
}

bool spvoiceend(Run& run) {
    ScoreModel& sm = run.sm;
    Cursor c = spcursor(run);
    movependingshift(run);
    endvoiceoctave(sm, sm.iv, sm.ivx > sm.nstaff);
    // The first pass turns these off at every voice end, with a warning.
    sm.stemsticky = false;
    sm.ornrepeat = false;
    const char after = c.peek();
    const bool complete = after == ' ' && sm.iv == sm.nstaff;
    if (!complete) {
        sm.nbarv = 0;
        if (sm.firstblock && sm.lenpickup != 0) sm.lenbar = sm.lenpickup;
    }
    if (after != ' ') {
        opensecondvoice(run);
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
void spcomment(Run& run) {
    ScoreModel& sm = run.sm;
    const Line& l = sm.line;
    if (sm.col == 1 && l(2) == ' ' && inset(l(3), "bB1234567890")) run.tex.writeline(l.trimmed());
    sm.col = Line::length;
}

bool readblock(Run& run) {
    ScoreModel& sm = run.sm;
    sm.firstblock = sm.nblock == 0;
    sm.iv = 1;
    sm.ivx = 1;
    sm.nv = sm.nstaff;
    sm.nbarv = 0;
    sm.pairstate = 0;
    Cursor c = spcursor(run);
    for (;;) {
        do {
            c.next();
            if (run.src.endflag2) return false;
        } while (sm.ch == ' ');
        if (sm.endsymnext != ' ') {
            if (sm.ch == '/') sm.endsym = sm.endsymnext;
            sm.endsymnext = ' ';
        }
        switch (sm.ch) {
            case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'r':
                spnote(run);
                break;
            case '/':
                if (!spvoiceend(run)) {
                    ++sm.nblock;
                    return true;
                }
                break;
            case '|': movependingshift(run); break;
            case '%': spcomment(run); break;
            case '.':
            case ',': sppairmark(run); break;
            case 'm': spmeter(run); break;
            case 'C': spclef(run); break;
            case 'K': spkey(run); break;
            case 'R': sprepeat(run); break;
            case 'V': spvolta(run); break;
            case 'B': sm.midlinedown = !sm.midlinedown; break;
            case 'W': spwidth(run); break;
            case 'X': spshift(run); break;
            case 'I': spmidicommand(run); break;
            case 'L': splinebreak(run); break;
            case 'P': sppagenumber(run); break;
            case 'T': sptitle(run); break;
            case 'h': case 'l': case 'w': spdimension(run); break;
            case 'S': spsizes(run); break;
            case 'A': spoptions(run); break;
            case 'F': break;
            case '[': spbeamstart(run); break;
            case 'z': spchordnote(run); break;
            case 'G': spgrace(run); break;
            case ']': spbeamend(run); break;
            case '(': case ')': case '{': case '}': case 's': case 't': spslur(run); break;
            case 'o': spornament(run); break;
            case '?': sparpeggio(run); break;
            case 'D': spdynamic(run); break;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            case '#': case '-': case 'n': case 'x': case '_':
                spfigure(run);
                break;
            case '\\': sptexstring(run, nextnote(sm, sm.ivx)); break;
            case 'M': spmacro(run); break;
            default: internalstop(std::string("symbol not expected in the second pass: ") + sm.ch);
        }
    }
}

}  // namespace qtv
