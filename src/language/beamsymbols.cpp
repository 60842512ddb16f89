/*
 * Checks forced-beam symbols in the first pass and records them in the second, which relies on
 * those checks and does not repeat them. A beam's start, end and kind go into per-voice rows;
 * options become bits on the notes around the symbol. ForcedBeamReader keeps, for each voice,
 * whether a beam is open and how it repeats, while infbeam holds that state for the voice being
 * read. The repeat functions bracket the reading of each note: the first reloads infbeam and may
 * open a beam, the second may close it.
 */
#include "beamsymbols.h"

#include <algorithm>
#include <cmath>

#include "../source/format.h"
#include "../source/messages.h"
#include "cursor.h"
#include "fpsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

namespace {

// A number after "+" or "-" (the sign is the current character); leaves
// the column on the first character after the number.
double signedafter(Cursor& c) {
    double sign = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    return sign * c.number();
}

// The height and slope numbers are stored plus 30 in six-bit fields, where
// a stored 0 means no number.
constexpr int kFbNumberMin = 1 - kFbNumberZero;
// With a zero point of 30 the limits are -29 (stored as 1) and 33 (stored as 63), so no accepted
// number is stored as 0.
constexpr int kFbNumberMax = 63 - kFbNumberZero;

[[noreturn]] void olddigitstop(const FirstPassContext& ctx, const Cursor& c) {
    c.report(c.col, "After \"[\", digits must now be preceeded by \"+\" or \"-\"!");
    conmsg(ctx.io, "You will have to edit older sources to meet this rqmt,");
    conmsg(ctx.io, "but it was needed to allow 2-digit height adjustments.");
    conmsg(ctx.io, "Sorry for the inconvenience.  --The Management");
    abortrun();
}

// A new forced beam of the current voice starting at block time t.
void openforcedbeam(const SecondPassContext& ctx, double t) {
    ScoreModel& sm = ctx.sm;
    int ivx = sm.ivx;
    int k = ++sm.nfbeam(ivx);
    // The row for k must exist before the writes below.
    growforcedbeams(sm, ivx, k);
    sm.fbstart(ivx, k) = t;
    // The end is provisional, equal to the start until closeforcedbeam sets it.
    sm.fbend(ivx, k) = t;
    sm.fbkind(ivx, k) = 'x';
    sm.infbeam = true;
    ctx.sm.fbreader.open(ivx) = true;
}

// Ends the voice's newest beam at t; with no beam recorded, just the open flags are cleared.
void closeforcedbeam(const SecondPassContext& ctx, double t) {
    ScoreModel& sm = ctx.sm;
    if (sm.nfbeam(sm.ivx) > 0) sm.fbend(sm.ivx, sm.nfbeam(sm.ivx)) = t;
    sm.infbeam = false;
    ctx.sm.fbreader.open(sm.ivx) = false;
}

bool ontheperiod(const ForcedBeamReader& r, int ivx, double t) {
    double period = r.fbrepperiod(ivx);
    // A period below 0.001 also covers the negative value held while the first beam is still being
    // read, so nothing repeats until its length is known.
    if (!r.fbrepeat(ivx) || period < 0.001) return false;
    // With origin 16 and period 32, times 48 and 80 match, but 64 leaves 16 and does not.
    return std::fmod(t - r.fbreporigin(ivx), period) < 0.001;
}

// The three signed numbers of "[": height, slope and extra beam levels, all
// on the next note.
void spbeamnumber(const SecondPassContext& ctx, int count, double v) {
    ScoreModel& sm = ctx.sm;
    // The note is not read yet, so nn still counts the one before it.
    int next = sm.nn(sm.ivx) + 1;
    long value = nint(v);
    if (count == 1) setbits(ctx.io, sm.flgchd(sm.ivx, next), kFbHeightField, value + kFbNumberZero);
    if (count == 2) setbits(ctx.io, sm.flgchd(sm.ivx, next), kFbSlopeField, value + kFbNumberZero);
    // Stored without the offset, so here 0 and no number look the same.
    if (count == 3) setbits(ctx.io, sm.flgbeam(sm.ivx, next), kFbThirdField, value);
}

}  // namespace

void fpbeamstart(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (fp.infbeam) c.fail(c.col, "Started forced beam while another was open!");
    fp.infbeam = true;
    int numbers = 0;
    c.next();
    while (c.ch != ' ') {
        char ch = c.ch;
        if (inset(ch, "uljhf:")) {
            c.next();
        } else if (ch == '+' || ch == '-') {
            // Kept because reading the number moves the cursor, and the error should point at the
            // sign.
            int col = c.col;
            double v = signedafter(c);
            // The height and the slope must fit their fields; the third
            // number opens extra beam levels, a two-bit field.
            ++numbers;
            if (numbers <= 2 && (nint(v) < kFbNumberMin || nint(v) > kFbNumberMax))
                c.fail(col, "Forced-beam height and slope numbers must be from -29 to 33!");
            if (numbers == 3 && (v < -0.001 || nint(v) > 3))
                c.fail(col, "The third forced-beam number must be 0, 1, 2 or 3!");
        } else if (ch == 'm') {
            c.next();
            if (!inset(c.ch, "1234")) c.fail(c.col, "Forced multiplicity for a beam must be 1, 2, 3, or 4!");
            c.next();
        } else if (ch >= '0' && ch <= '9') {
            olddigitstop(ctx, c);
        } else {
            c.fail(c.col, "Illegal character after [!");
        }
    }
}

void fpbeamend(const FirstPassContext& ctx) {
    FirstPassTables& fp = ctx.fp;
    Cursor c = fpcursor(ctx);
    if (!fp.infbeam) c.fail(c.col, "Forced beam stop with no corresponding start!");
    c.next();
    // For "]-[" and "][" infbeam stays set, since the beam goes on and a later "]" must still
    // close it.
    if (c.ch == '-') {
        // The column moves over the "[" and the blank it expects; a wrong
        // sequence is reported one column past them.
        if (c.peek(1) != '[' || c.peek(2) != ' ') c.fail(std::min(c.col + 3, Line::length), "Only sequence allowed here is \"[ \"!");
        c.next();
        c.next();
    } else if (c.ch == '[') {
        c.next();
        if (c.ch != ' ') c.fail(c.col, "This character must be a blank!");
    } else if (c.ch == 'j') {
        fp.infbeam = false;
        c.next();
        if (c.ch != ' ') c.fail(c.col, "This character must be a blank!");
    } else if (c.ch == ' ') {
        fp.infbeam = false;
    } else {
        c.fail(c.col, "\"]\" must be followed by blank, \"j\", \"-\", or \"[\"!");
    }
}

void spbeamstart(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    ForcedBeamReader& r = ctx.sm.fbreader;
    int ivx = sm.ivx;
    int next = sm.nn(ivx) + 1;
    // A new "[" cancels the voice's earlier repetition and "[j"; this comes before the options are
    // read, as ":" and "j" set them again.
    r.fbrepeat(ivx) = false;
    r.jstart(ivx) = false;
    openforcedbeam(ctx, sm.ivtime(ivx));
    int k = sm.nfbeam(ivx);
    int numbers = 0;
    Cursor cur = spcursor(ctx);
    cur.next();
    // The cursor advances sm.ch itself, so this test sees each move.
    while (sm.ch != ' ') {
        char c = sm.ch;
        if (c == '+' || c == '-') {
            spbeamnumber(ctx, ++numbers, signedafter(cur));
            // signedafter already stands on the next character; the step at the bottom of the loop
            // would skip it.
            continue;
        }
        if (c == 'u' || c == 'l' || c == 'f') {
            sm.fbkind(ivx, k) = c;
        } else if (c == 'j') {
            bitset(sm.flgrest(ivx, next), kFbStartJBit);
            r.jstart(ivx) = true;
        } else if (c == 'h') {
            bitset(sm.flgbeam(ivx, next), kFbHBit);
        } else if (c == 'm') {
            cur.next();
            bitset(sm.flgbeam(ivx, next), kFbMultBit);
            // The first pass admits only 1 to 4 here; the digit itself is passed by the step at
            // the bottom.
            setbits(ctx.io, sm.flgbeam(ivx, next), kFbMultField, sm.ch - '0');
        } else if (c == ':') {
            r.fbrepeat(ivx) = true;
            r.fbreporigin(ivx) = sm.ivtime(ivx);
            // The negated start time marks the period as unfinished; the first "]" adds its own
            // time, so a beam from 16 to 48 gives -16 + 48 = 32.
            r.fbrepperiod(ivx) = -sm.ivtime(ivx);
        }
        cur.next();
    }
}

void spbeamend(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    ForcedBeamReader& r = ctx.sm.fbreader;
    int ivx = sm.ivx;
    int ip = sm.nn(ivx);
    // Done before the early returns, so any form of "]" completes the period; once positive it is
    // left alone.
    if (r.fbrepeat(ivx) && r.fbrepperiod(ivx) < 0.001) r.fbrepperiod(ivx) += sm.ivtime(ivx);
    Cursor cur = spcursor(ctx);
    cur.next();
    if (sm.ch == '[') {
        bitset(sm.flgbeam(ivx, ip), kFbRestartBit);
        cur.next();
        return;
    }
    if (sm.ch == '-') {
        // The beam stays one entry: the last note read is marked as the interruption and the next
        // one as the resumption.
        bitset(sm.flgacc(ivx, ip), kFbInterruptBit);
        bitset(sm.flgacc(ivx, ip + 1), kFbResumeBit);
        cur.next();
        cur.next();
        return;
    }
    closeforcedbeam(ctx, sm.ivtime(ivx));
    if (sm.ch == 'j') {
        bitset(sm.flgrest(ivx, ip), kFbEndJBit);
        cur.next();
    }
    // The note after the beam is marked only inside a bar: with lenbar 64, an end at 48 marks it
    // and an end at 64 does not.
    if (r.jstart(ivx) && sm.ivtime(ivx) % sm.lenbar != 0) bitset(sm.flgrest(ivx, ip + 1), kFbAfterJBit);
    r.jstart(ivx) = false;
}

void spbeamrepeatbefore(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    // infbeam may still describe another voice, so it is reloaded before the test;
    // spbeamrepeatafter relies on this.
    sm.infbeam = ctx.sm.fbreader.open(sm.ivx);
    if (sm.infbeam || !ontheperiod(ctx.sm.fbreader, sm.ivx, sm.ivtime(sm.ivx))) return;
    openforcedbeam(ctx, sm.ivtime(sm.ivx));
}

void spbeamrepeatafter(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    // The note's time is already added, so a match means the beam has reached the end of a period.
    if (!sm.infbeam || !ontheperiod(ctx.sm.fbreader, sm.ivx, sm.ivtime(sm.ivx))) return;
    closeforcedbeam(ctx, sm.ivtime(sm.ivx));
}

void resetbeamreader(ScoreModel& sm) { sm.fbreader = ForcedBeamReader{}; }

}  // namespace qtv
