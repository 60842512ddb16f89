#include "notesymbol.h"

#include <cctype>
#include <string>

#include "../source/format.h"
#include "../source/messages.h"
#include "model.h"

namespace qtv {

namespace {

struct Scan {
    Cursor& c;
    NoteSymbol& n;
    bool& sticky;
    MultibarChecks* checks;
    int ivx;
    int nn;
};

bool isdigitc(char ch) { return ch >= '0' && ch <= '9'; }

// The options a note seldom has (dot, shifts, stem shortening, "A", "rm")
// are read out of line: the usual note, a letter with its digits and maybe
// an accidental, is then read in a small frame, in both passes.

// The second pass meets a fault only if the first pass let it through.
[[noreturn]] void spfault(Scan& s, const std::string& what) {
    conmsg(s.c.io, what + ", ivx,nn: " + std::to_string(s.ivx) + " " + std::to_string(s.nn));
    abortrun();
}

[[noreturn]] void illegalchar(Scan& s) {
    if (!s.c.pass1) spfault(s, std::string("Illegal character in note: ") + s.c.ch);
    s.c.illegal(s.c.col, "Illegal character!");
}

// An octave shift and an octave digit in one note: old sources meant the
// digit alone, so this only warns.
void octavewarning(Scan& s) {
    if (!s.c.pass1 || s.n.warned) return;
    s.n.warned = true;
    conraw(s.c.io, "");
    conmsg(s.c.io, "*********WARNING*********");
    s.c.warn(s.c.col, "Before version 1.2, +/- was ignored if octave was!");
    conmsg(s.c.io, "explicitly specified.  May need to edit old editions");
}

void digit(Scan& s) {
    int d = s.c.ch - '0';
    ++s.n.ndigits;
    if (s.n.ndigits == 1) {
        if (s.c.pass1 && durtable(d) == 0)
            s.c.fail(s.c.col, "You entered an invalid note-length value: " + std::to_string(d));
        s.n.durdigit = d;
    } else if (s.n.ndigits == 2) {
        if (s.n.rest) s.c.fail(s.c.col, "Only one digit allowed after rest symbol \"r\"!");
        s.n.octdigit = d;
        if (s.n.octshift) octavewarning(s);
    } else {
        if (!s.c.pass1) spfault(s, ">2 digits in note sym.");
        s.c.fail(s.c.col, ">2 digits in note symbol!");
    }
    s.c.next();
}

// "d", "dd", or "d" with one or two signed numbers shifting the dot.
[[gnu::noinline]] void dot(Scan& s) {
    Cursor& c = s.c;
    s.n.dot = true;
    if (c.peek() == 'd') {
        s.n.ddot = true;
        c.next();
        c.next();
        return;
    }
    if (!inset(c.peek(), "+-") || !inset(c.peek(2), "0123456789-.")) {
        c.next();
        return;
    }
    c.next();
    double sign = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    s.n.dotshift = true;
    s.n.dotx = sign * c.signednumber();
    if (!inset(c.ch, "+-")) return;
    if (!inset(c.peek(), "0123456789-.")) c.fail(c.col + 1, "Expected number after 2nd +/- (shift dot)!");
    sign = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    s.n.doty = sign * c.signednumber();
}

int horizcode(double h) { return static_cast<int>(nint(20.0 * (h + 5.35))); }

// "<" or ">" and a number after an accidental: a horizontal shift alone.
[[gnu::noinline]] void horizontal(Scan& s) {
    Cursor& c = s.c;
    if (!s.n.accseen) c.fail(c.col - 1, "Expected \"f\", \"s\", \"n\" or \"A\" before \"<\" or \">\"!");
    double sign = c.ch == '<' ? -1.0 : 1.0;
    c.next();
    if (!inset(c.ch, "123456789.0")) c.fail(c.col, "Expected number after </> (accidental shift)!");
    double h = sign * c.number();
    if (c.pass1 && (h < -5.35 || h > 1.0)) c.fail(c.col, "Horizontal accidental shift must be >-5.35 and <1.0!");
    s.n.acchset = true;
    s.n.acchcode = horizcode(h);
}

// "+" or "-" after an accidental and before a digit: a vertical shift,
// optionally followed by a signed horizontal one.
[[gnu::noinline]] void accshift(Scan& s) {
    Cursor& c = s.c;
    double sign = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    double v = c.number();
    s.n.accvset = true;
    s.n.accvcode = static_cast<int>(nint(sign * v + 32.0));
    // The shift is kept in a 6-bit field with 0 meaning none, so it is
    // limited on its own as well as before a horizontal shift.
    if (c.pass1 && v > 30.5) c.fail(c.col, "Vertical accidental shift must be less than 31!");
    if (!inset(c.ch, "+-")) return;
    double hsign = c.ch == '-' ? -1.0 : 1.0;
    c.next();
    if (!inset(c.ch, "1234567890")) c.fail(c.col, "Expected 2nd number of accidental shift)!");
    double h = hsign * c.number();
    if (c.pass1 && (h < -5.35 || h > 1.0)) c.fail(c.col, "Horiz. accidental shift must be >-5.35 and <1.0!");
    s.n.acchset = true;
    s.n.acchcode = horizcode(h);
}

// "+" or "-": the rest's offset, an accidental shift, or an octave shift.
[[gnu::noinline]] void sign(Scan& s) {
    Cursor& c = s.c;
    int sg = c.ch == '-' ? -1 : 1;
    if (s.n.rest) {
        c.next();
        s.n.restoff = true;
        s.n.restoffset = static_cast<int>(nint(sg * c.number()));
        return;
    }
    if (s.n.accseen && isdigitc(c.peek())) {
        accshift(s);
        return;
    }
    if (s.n.ndigits >= 2) {
        s.n.octadj += sg;
        octavewarning(s);
    } else {
        s.n.levshift += 7 * sg;
    }
    s.n.octshift = true;
    c.next();
}

// "S" with a shortening from 0.5 to 4, kept on by ":"; "S:" turns it off.
[[gnu::noinline]] void stemshort(Scan& s) {
    Cursor& c = s.c;
    c.next();
    if (!inset(c.ch, ".0123456789:")) c.fail(c.col, "There must be a number or colon here!");
    if (c.ch == ':') {
        if (c.pass1 && !s.sticky) c.fail(c.col, "Turned off sticky stemshrinks without turning on!");
        s.sticky = false;
        c.next();
        return;
    }
    double v = c.number();
    if (c.pass1 && (v < 0.5 || v > 4.0)) c.fail(c.col, "Stemlength shortening must be from .5 to 4!");
    s.n.stemshort = true;
    s.n.stemcode = static_cast<int>(nint(2.0 * (v - 0.5)));
    if (c.ch != ':') return;
    if (c.pass1 && s.sticky) c.fail(c.col, "Turned on sticky stemshrinks when already on!");
    s.sticky = true;
    c.next();
}

void accidental(Scan& s) {
    int code = s.c.ch == 'f' ? 1 : s.c.ch == 's' ? 2 : 3;
    if (s.n.acc == 0)
        s.n.acc = code;
    else
        s.n.accdouble = true;
    s.n.accseen = true;
    if (s.c.peek() == 'i') {
        s.n.opti = true;
        s.c.next();
    }
    s.c.next();
}

// "A": "Ao", or "A" before an accidental shift (read as the next option).
[[gnu::noinline]] void optionA(Scan& s) {
    Cursor& c = s.c;
    if (!inset(c.peek(), "o+-<>")) c.fail(c.col + 1, "\"o\",+\",\"-\",\"<\",\">\" are the only legal options here!");
    s.n.accseen = true;
    c.next();
    if (c.ch == 'o') {
        s.n.accAo = true;
        c.next();
    } else {
        s.n.accA = true;
    }
}

// "rm" and the number of bars, which must end the symbol.
[[gnu::noinline]] void multibar(Scan& s) {
    Cursor& c = s.c;
    if (s.checks) s.checks->start(c);
    c.next();
    if (!inset(c.ch, "123456789")) c.fail(c.col, "Expected an integer after \"rm\"!");
    s.n.mbrn = static_cast<int>(nint(c.number()));
    if (s.checks) s.checks->count(c, s.n.mbrn);
    if (c.ch != ' ') c.fail(c.col, "Illegal character after \"rm\"!");
}

[[gnu::noinline]] void restonly(Scan& s, std::string_view msg) {
    if (!s.n.rest) s.c.fail(s.c.col, msg);
}

// One option character; false when it ends the options.
bool option(Scan& s) {
    Cursor& c = s.c;
    NoteSymbol& n = s.n;
    char o = c.ch;
    if (isdigitc(o)) {
        digit(s);
        return true;
    }
    switch (o) {
        case 'd': dot(s); return true;
        case '<':
        case '>': horizontal(s); return true;
        case '+':
        case '-': sign(s); return true;
        case 'S': stemshort(s); return true;
        case 'f':
        case 's':
        case 'n': accidental(s); return true;
        case 'A': optionA(s); return true;
        case 'u':
        case 'l': n.stem = o; break;
        case 'a': n.opta = true; break;
        case 'e': n.opte = true; break;
        case 'r': n.optr = true; break;
        case 'c': n.optc = true; break;
        case 'p':
            restonly(s, "The option \"p\" only works with \"r\" (rest)!");
            n.wholebar = true;
            break;
        case 'b':
            restonly(s, "You entered \"b\"; I expected \"rb\"!");
            n.blank = true;
            break;
        case 'o':
        case 'L':
            restonly(s, "\"o\",\"L\" options only legal for rest, not note!");
            (o == 'o' ? n.resto : n.restL) = true;
            break;
        case 'm':
            if (!n.rest) illegalchar(s);
            multibar(s);
            return true;
        case 'D':
        case 'F':
            n.xtupD = true;
            n.xtupF = n.xtupF || o == 'F';
            break;
        case 'x':
            n.xtup = true;
            return false;
        case '.':
            n.pair = 1;
            return false;
        case ',':
            n.pair = 3;
            return false;
        default: illegalchar(s);
    }
    c.next();
    return true;
}

}  // namespace

void scannote(Cursor& c, NoteSymbol& n, int ndigits, bool& stemsticky, MultibarChecks* checks, int ivx,
              int nn) {
    n.letter = c.ch;
    n.rest = c.ch == 'r';
    n.ndigits = ndigits;
    Scan s{c, n, stemsticky, checks, ivx, nn};
    c.next();
    while (c.ch != ' ' && option(s)) {
    }
}

}  // namespace qtv
