/*
 * Reads a grace group twice, once in each pass. fpgrace only walks over the symbol and stops the
 * run at the first character that breaks its form; spgrace reads the same text again, relies on
 * those checks and appends the group and its notes to the score's lists. Both take options until a
 * character is not an option, which must then be the first note's letter, and a note runs to the
 * next blank. In the second pass the pitches form a chain through levprev, so the notes must be
 * read in source order.
 */
#include "gracesymbols.h"

#include "../include/runstop.h"
#include "../source/format.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

void fpgrace(const FirstPassContext& ctx) {
    Cursor c = fpcursor(ctx);
    c.next();
    int count = 1;
    int aftercol = 0;  // column of an "A" or "W"
    for (;;) {
        const char o = c.ch;
        if (o >= '1' && o <= '9') {
            // A later number replaces an earlier one. A zero does not get here: it ends the
            // options and then fails the test for a note letter.
            count = static_cast<int>(c.number());
        } else if (inset(o, "AWulxs")) {
            if ((o == 'A' || o == 'W') && aftercol == 0) aftercol = c.col;
            c.next();
        } else if (o == 'm') {
            c.next();
            if (!inset(c.ch, "01234")) c.fail(c.col, "A digit less than 5 must follow \"m\" in a grace note!");
            c.next();
        } else if (o == 'X') {
            c.next();
            if (!inset(c.ch, "0123456789.")) c.fail(c.col, "A number must follow \"X\" in a grace note!");
            c.number();
        } else {
            break;
        }
    }
    // An after-group hangs on the note before it; there must be one.
    if (aftercol != 0 && ctx.fp.nnl(ctx.fp.ivx) == 0)
        c.fail(aftercol, "A grace group after a note (\"A\" or \"W\") needs a note before it!");
    for (int g = 1; g <= count; ++g) {
        if (g > 1 && c.ch == ' ') c.skipblanks("The source ends inside a grace group!");
        if (!inset(c.ch, "abcdefg")) c.fail(c.col, "In grace, expected \"a\"-\"g\"!");
        c.next();
        bool octave = false;
        while (c.ch != ' ') {
            if (inset(c.ch, "1234567")) {
                if (octave) c.fail(c.col, "Only one of \"+-1234567\" allowed here in grace!");
                octave = true;
            } else if (!inset(c.ch, "+-nfs")) {
                c.fail(c.col, "Illegal character after note name in grace!");
            }
            c.next();
        }
    }
}

namespace {

// The level of one grace note; c.ch is its letter and is left on the blank
// after it. first is true for the group's first grace note before the
// voice's first note, which is placed from the staff's last level.
void gracenote(const SecondPassContext& ctx, Cursor& c, int n, bool beforefirst) {
    ScoreModel& sm = ctx.sm;
    const char letter = c.ch;
    // Signs are summed here as well as in levprev, because the first grace note before the voice's
    // first note starts from levlast, which the changes to levprev do not reach.
    int shift = 0;
    int octave = -1;
    int acc = 0;
    c.next();
    while (c.ch != ' ') {
        const char o = c.ch;
        if (o == '+' || o == '-') {
            const int d = o == '+' ? 7 : -7;
            sm.levprev += d;
            shift += d;
        } else if (inset(o, "fsn")) {
            // The first accidental gives 1, 2 or 3 for f, s or n, and a further one adds 4
            // whatever its letter, so "ff" gives 5 and "ss" gives 6.
            acc = acc == 0 ? (o == 'f' ? 1 : o == 's' ? 2 : 3) : acc + 4;
        } else if (o >= '0' && o <= '9') {
            octave = o - '0';
        } else {
            internalstop(std::string("Illegal character in grace note: ") + o);
        }
        c.next();
    }
    int level = 0;
    if (octave >= 0) {
        level = levelof(letter, octave, sm.itransp);
    } else {
        const int ref = beforefirst ? sm.levlast(sm.iv, sm.ivx > sm.nstaff ? 2 : 1) + shift : sm.levprev;
        level = nearestlevel(letter, ref, sm.itransp);
    }
    sm.gracelev(n) = level;
    sm.graceacc(n) = acc;
    sm.levprev = level;
}

}  // namespace

void spgrace(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    Cursor c = spcursor(ctx);
    const int ivx = sm.ivx;
    const int nn = sm.nn(ivx);
    const int g = addgracegroup(sm);
    sm.gracev(g) = ivx;
    sm.graceip(g) = nn + 1;
    // The notes of the groups lie in one list without gaps: if the group before starts at 4 and
    // has 3 notes, this one starts at 7.
    sm.gracefirst(g) = g == 1 ? 1 : sm.gracefirst(g - 1) + sm.gracen(g - 1);
    sm.gracen(g) = 1;
    sm.gracemult(g) = 1;
    sm.graceup(g) = true;
    bitset(sm.flgbeam(ivx, nn + 1), kGraceBit);
    c.next();
    for (;;) {
        const char o = c.ch;
        if (o >= '1' && o <= '9') {
            sm.gracen(g) = static_cast<int>(nint(c.number()));
            // The number is already passed, so the step at the loop's end would swallow the next
            // option or note letter.
            continue;
        }
        if (o == 'm') {
            c.next();
            sm.gracemult(g) = c.ch - '0';
        } else if (o == 'A' || o == 'W') {
            // The group follows the current note instead of preceding the next.
            sm.graceip(g) = nn;
            sm.graceafter(g) = true;
            bitclear(sm.flgbeam(ivx, nn + 1), kGraceBit);
            bitset(sm.flgbeam(ivx, nn), kGraceBit);
            std::uint32_t& chd = sm.flgchd(ivx, nn);
            bitset(chd, o == 'A' ? kAfterGraceABit : kAfterGraceWBit);
            bitclear(chd, o == 'A' ? kAfterGraceWBit : kAfterGraceABit);
            // The slur letter may stand before or after "A" or "W"; whichever comes second finds
            // the other's mark and sets the note's slur bit.
            if (sm.graceslur(g)) bitset(sm.flgorn(ivx, nn), kGraceSlurBit);
        } else if (o == 's') {
            sm.graceslur(g) = true;
            if (nn > 0 && (bittest(sm.flgchd(ivx, nn), kAfterGraceABit) || bittest(sm.flgchd(ivx, nn), kAfterGraceWBit)))
                bitset(sm.flgorn(ivx, nn), kGraceSlurBit);
        } else if (o == 'l') {
            sm.graceup(g) = false;
        } else if (o == 'x') {
            sm.gracex(g) = true;
        } else if (o == 'X') {
            c.next();
            sm.gracesp(g) = c.number();
            continue;
        } else if (o != 'u') {
            break;
        }
        c.next();
    }
    const bool beforefirst = sm.graceip(g) == 1 && nn == 0;
    for (int i = 0; i < sm.gracen(g); ++i) {
        if (i > 0 && c.ch == ' ') c.skipblanks("The source ends inside a grace group!");
        const int n = addgracenote(sm);
        gracenote(ctx, c, n, beforefirst && i == 0);
    }
    // A further group before the first note then goes on from this group's last pitch.
    if (beforefirst) sm.levlast(sm.iv, ivx > sm.nstaff ? 2 : 1) = sm.levprev;
}

}  // namespace qtv
