#include "beamsymbols.h"

#include <cmath>
#include <string_view>

#include "../source/format.h"
#include "../source/messages.h"
#include "../source/numbers.h"
#include "../source/srcerror.h"
#include "../source/store.h"
#include "model.h"

namespace qtv {

namespace {

bool inset(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Character in column c of a line, a blank past its end.
char charat(const Line& line, int c) { return c <= Line::length ? line(c) : ' '; }

// Bar shown with a first-pass error: the bar being read.
int fpbar(const Run& run) { return run.fp.ibarcnt + run.fp.nbarblock + 1; }

[[noreturn]] void fpstop(Run& run, int col, std::string_view message) {
    srcstop(run.io, run.src, run.fp.line, col, fpbar(run), message);
}

void fpnext(Run& run) { nextchar1(run.src, run.fp.line, run.fp.col, run.fp.ch); }
void spnext(Run& run) { nextchar2(run.src, run.sm.line, run.sm.col, run.sm.ch); }

// A signed number after "+" or "-" (the sign is the current character);
// leaves the column on the first character after the number.
double fpsigned(Run& run) {
    double sign = run.fp.ch == '-' ? -1.0 : 1.0;
    fpnext(run);
    return sign * readnumber(run.io, run.src, run.fp.line, run.fp.col, run.fp.ch, fpbar(run));
}

double spsigned(Run& run) {
    double sign = run.sm.ch == '-' ? -1.0 : 1.0;
    spnext(run);
    return sign * readnumber(run.io, run.src, run.sm.line, run.sm.col, run.sm.ch, 0);
}

[[noreturn]] void olddigitstop(Run& run) {
    srcerror(run.io, run.src, run.fp.line, run.fp.col, fpbar(run),
             "After \"[\", digits must now be preceeded by \"+\" or \"-\"!");
    conmsg(run.io, "You will have to edit older sources to meet this rqmt,");
    conmsg(run.io, "but it was needed to allow 2-digit height adjustments.");
    conmsg(run.io, "Sorry for the inconvenience.  --The Management");
    abortrun();
}

// A new forced beam of the current voice starting at block time t.
void openforcedbeam(Run& run, double t) {
    ScoreModel& sm = run.sm;
    int ivx = sm.ivx;
    if (sm.nfbeam(ivx) >= kMaxForcedBeams) {
        logmsg(run.io, "");
        logmsg(run.io, "Cannot have more than 40 forced beams in one voice of an input block!");
        abortrun();
    }
    int k = ++sm.nfbeam(ivx);
    sm.fbstart(ivx, k) = t;
    sm.fbend(ivx, k) = t;
    sm.fbkind(ivx, k) = 'x';
    sm.infbeam = true;
}

void closeforcedbeam(Run& run, double t) {
    ScoreModel& sm = run.sm;
    if (sm.nfbeam(sm.ivx) > 0) sm.fbend(sm.ivx, sm.nfbeam(sm.ivx)) = t;
    sm.infbeam = false;
}

bool ontheperiod(const ForcedBeamReader& r, int ivx, double t) {
    double period = r.fbrepperiod(ivx);
    if (!r.fbrepeat(ivx) || period < 0.001) return false;
    return std::fmod(t - r.fbreporigin(ivx), period) < 0.001;
}

// The three signed numbers of "[": height, slope and extra beam levels, all
// on the next note.
void spbeamnumber(Run& run, int count, double v) {
    ScoreModel& sm = run.sm;
    int next = sm.nn(sm.ivx) + 1;
    long value = nint(v);
    if (count == 1) setbits(run.io, sm.flgchd(sm.ivx, next), 6, 11, value + 30);
    if (count == 2) setbits(run.io, sm.flgchd(sm.ivx, next), 6, 17, value + 30);
    if (count == 3) setbits(run.io, sm.flgbeam(sm.ivx, next), 2, 27, value);
}

}  // namespace

void fpbeamstart(Run& run) {
    FirstPassTables& fp = run.fp;
    if (fp.infbeam) fpstop(run, fp.col, "Started forced beam while another was open!");
    fp.infbeam = true;
    int numbers = 0;
    fpnext(run);
    while (fp.ch != ' ') {
        char c = fp.ch;
        if (inset(c, "uljhf:")) {
            fpnext(run);
        } else if (c == '+' || c == '-') {
            int col = fp.col;
            double v = fpsigned(run);
            // The third number opens extra beam levels: a two-bit field.
            if (++numbers == 3 && (v < -0.001 || nint(v) > 3))
                fpstop(run, col, "The third forced-beam number must be 0, 1, 2 or 3!");
        } else if (c == 'm') {
            fpnext(run);
            if (!inset(fp.ch, "1234"))
                fpstop(run, fp.col, "Forced multiplicity for a beam must be 1, 2, 3, or 4!");
            fpnext(run);
        } else if (c >= '0' && c <= '9') {
            olddigitstop(run);
        } else {
            fpstop(run, fp.col, "Illegal character after [!");
        }
    }
}

void fpbeamend(Run& run) {
    FirstPassTables& fp = run.fp;
    if (!fp.infbeam) fpstop(run, fp.col, "Forced beam stop with no corresponding start!");
    fpnext(run);
    if (fp.ch == '-') {
        if (charat(fp.line, fp.col + 1) != '[' || charat(fp.line, fp.col + 2) != ' ')
            fpstop(run, fp.col + 1, "Only sequence allowed here is \"[ \"!");
        fpnext(run);
        fpnext(run);
    } else if (fp.ch == '[') {
        fpnext(run);
        if (fp.ch != ' ') fpstop(run, fp.col, "This character must be a blank!");
    } else if (fp.ch == 'j') {
        fp.infbeam = false;
        fpnext(run);
        if (fp.ch != ' ') fpstop(run, fp.col, "This character must be a blank!");
    } else if (fp.ch == ' ') {
        fp.infbeam = false;
    } else {
        fpstop(run, fp.col, "\"]\" must be followed by blank, \"j\", \"-\", or \"[\"!");
    }
}

void spbeamstart(Run& run) {
    ScoreModel& sm = run.sm;
    ForcedBeamReader& r = run.bm.reader;
    int ivx = sm.ivx;
    int next = sm.nn(ivx) + 1;
    r.fbrepeat(ivx) = false;
    r.jstart(ivx) = false;
    openforcedbeam(run, sm.ivtime(ivx));
    int k = sm.nfbeam(ivx);
    int numbers = 0;
    spnext(run);
    while (sm.ch != ' ') {
        char c = sm.ch;
        if (c == '+' || c == '-') {
            spbeamnumber(run, ++numbers, spsigned(run));
            continue;
        }
        if (c == 'u' || c == 'l' || c == 'f') {
            sm.fbkind(ivx, k) = c;
        } else if (c == 'j') {
            bitset(sm.flgrest(ivx, next), kFbStartJBit);
            r.jstart(ivx) = true;
        } else if (c == 'h') {
            bitset(sm.flgbeam(ivx, next), 2);
        } else if (c == 'm') {
            spnext(run);
            bitset(sm.flgbeam(ivx, next), 21);
            setbits(run.io, sm.flgbeam(ivx, next), 3, 22, sm.ch - '0');
        } else if (c == ':') {
            r.fbrepeat(ivx) = true;
            r.fbreporigin(ivx) = sm.ivtime(ivx);
            r.fbrepperiod(ivx) = -sm.ivtime(ivx);
        }
        spnext(run);
    }
}

void spbeamend(Run& run) {
    ScoreModel& sm = run.sm;
    ForcedBeamReader& r = run.bm.reader;
    int ivx = sm.ivx;
    int ip = sm.nn(ivx);
    if (r.fbrepeat(ivx) && r.fbrepperiod(ivx) < 0.001) r.fbrepperiod(ivx) += sm.ivtime(ivx);
    spnext(run);
    if (sm.ch == '[') {
        bitset(sm.flgbeam(ivx, ip), 20);
        spnext(run);
        return;
    }
    if (sm.ch == '-') {
        bitset(sm.flgacc(ivx, ip), 20);
        bitset(sm.flgacc(ivx, ip + 1), 21);
        spnext(run);
        spnext(run);
        return;
    }
    closeforcedbeam(run, sm.ivtime(ivx));
    if (sm.ch == 'j') {
        bitset(sm.flgrest(ivx, ip), kFbEndJBit);
        spnext(run);
    }
    if (r.jstart(ivx) && sm.ivtime(ivx) % sm.lenbar != 0) bitset(sm.flgrest(ivx, ip + 1), 30);
    r.jstart(ivx) = false;
}

void spbeamrepeatbefore(Run& run) {
    ScoreModel& sm = run.sm;
    if (sm.infbeam || !ontheperiod(run.bm.reader, sm.ivx, sm.ivtime(sm.ivx))) return;
    openforcedbeam(run, sm.ivtime(sm.ivx));
}

void spbeamrepeatafter(Run& run) {
    ScoreModel& sm = run.sm;
    if (!sm.infbeam || !ontheperiod(run.bm.reader, sm.ivx, sm.ivtime(sm.ivx))) return;
    closeforcedbeam(run, sm.ivtime(sm.ivx));
}

void resetbeamreader(BeamState& bm) { bm.reader = ForcedBeamReader{}; }

}  // namespace qtv
