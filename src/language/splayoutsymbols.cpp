// The second pass's layout and option symbols: the values the writers use,
// and the few TeX lines these symbols write where they stand. The first pass
// has checked every symbol, so each is read here without checks.
#include <string>

#include "../include/runstop.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "layoutsymbols.h"
#include "model.h"
#include "spsymbols.h"

namespace qtv {

namespace {

int readint(Cursor& c) { return static_cast<int>(c.number()); }

bool atblockstart(const ScoreModel& sm) { return sm.ivx == 1 && sm.nn(1) == 0; }

// An instrument number in a macro name: one digit below 10, else braced.
std::string instarg(int k) { return k < 10 ? std::string(1, digit(k)) : "{" + fmti(k, 2) + "}"; }

// The line after the symbol's line: the text of a title, heading or text
// line. The symbol's own line is used up.
std::string nexttextline(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    // With the column at the line's end, the cursor's next step brings in the following line.
    sm.col = Line::length;
    Cursor c = spcursor(ctx);
    c.next();
    // If the input ended instead, the text is empty.
    std::string text = ctx.src.endflag2 ? std::string() : sm.line.str();
    // The text line is used up too, so that its words are not read as music symbols.
    sm.col = Line::length;
    return text;
}

// ---- "L" ----

int spinstnumber(Cursor& c) {
    // One digit stands for itself; a colon announces two digits, of which the first is skipped and
    // counted as ten, so ":12" gives 12. The cursor stays on the last digit, and each caller steps
    // on from there.
    c.next();
    if (c.ch != ':') return c.ch - '0';
    c.next();
    c.next();
    return 10 + (c.ch - '0');
}

// "n": the new instruments, each taken from the header's list, their staves
// and clefs. The staves start afresh as at a block start.
void spnewinstruments(const SecondPassContext& ctx, Cursor& c) {
    WriterState& ws = ctx.ws;
    ScoreModel& sm = ctx.sm;
    Header& h = ctx.hdr;
    TexOut& tex = ctx.tex;
    // Kept before the staff count is replaced, because the start rule below depends on both the
    // old and the new count.
    const int oldnstaff = ws.nstaff;
    const int n = spinstnumber(c);
    int nstaff = 0;
    for (int k = 1; k <= n; ++k) {
        int inst = spinstnumber(c);
        ws.instfrom(k) = inst;
        ws.nsperi(k) = h.nsperi(inst);
        // A bar joins staves of one instrument and an ampersand follows its last staff:
        // instruments with 2 and 1 staves give "|", "&", "&".
        for (int j = 1; j <= ws.nsperi(k); ++j) ws.staffsep(++nstaff) = j < ws.nsperi(k) ? '|' : '&';
    }
    ws.noinst = n;
    // The writer, the reader and the header must agree on the staff count, and the voice count
    // starts again at one voice per staff.
    ws.nstaff = sm.nstaff = h.nstaff = sm.nv = nstaff;
    tex.writeline("\\newnoi{" + fmti(n, 0) + "}%");
    // The rule command is written only when the count crosses between one staff and several; going
    // from 2 to 3 writes neither.
    if (oldnstaff > 1 && nstaff == 1) tex.writeline("\\nostartrule");
    if (oldnstaff == 1 && nstaff > 1) tex.writeline("\\startrule");
    for (int iv = 1; iv <= nstaff; ++iv) {
        c.next();
        ws.clefs(iv) = c.ch;
        // The staff is reset before its clef level is stored in entry 1, so the new clef is the
        // one that stands.
        resetstaff(sm, h, iv);
        sm.clefchmid(iv, 1) = clefmidlevel(c.ch);
    }
    int staff = 0;
    for (int k = 1; k <= n; ++k) {
        const int ns = ws.nsperi(k);
        std::string clef;
        // The count of staves already passed is the offset of this instrument's first clef. Clef
        // digits 6 and 0 become "{60}", because TeX would otherwise take only the first digit as
        // the argument.
        for (int j = 1; j <= ns; ++j) clef += digit(clefnumber(ws.clefs(staff + j)));
        if (ns > 1) clef = "{" + clef + "}";
        staff += ns;
        std::string count = ns < 10 ? std::string(1, digit(ns)) : "{" + fmti(ns, 2) + "}";
        tex.writeline("\\setstaffs" + instarg(k) + count + "%");
        tex.writeline("\\setclef" + instarg(k) + clef + "%");
    }
}

// Every movement break names the instruments of the set in force, or
// blanks their names unless asked to show them.
void spinstnames(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    for (int k = 1; k <= ws.noinst; ++k) {
        std::string name = ws.namesswitch ? ctx.hdr.instname(ws.instfrom(k)).trimmed() : std::string();
        ctx.tex.writeline("\\setname" + instarg(k) + "{" + name + "}%");
    }
    // A request to show names therefore lasts for one movement break.
    ws.namesswitch = false;
}

}  // namespace

void splinebreak(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    Cursor c = spcursor(ctx);
    c.next();
    const int sys = readint(c);
    if (c.ch == 'P') {
        c.next();
        readint(c);
    }
    // Without "M" nothing is kept: the system and page numbers were read only to get past them.
    if (c.ch != 'M') return;
    ws.movementpending = true;
    ws.movementsys = sys;
    // Defaults are set before the options are read, so that an earlier movement's number or indent
    // does not carry over.
    ws.movementnum = 0;
    ws.movementindent = -1.0;
    c.next();
    while (c.ch != ' ') {
        switch (c.ch) {
            case '+':
                c.next();
                ws.movementnum = readint(c);
                // Reading a number already leaves the cursor on the character after it, so the
                // step at the loop's end must be skipped. The other options stop on their last
                // character and need that step.
                continue;
            case 'i':
                c.next();
                ws.movementindent = c.number();
                continue;
            case 'c': ws.movementcflag = true; break;
            case 'r':
                c.next();
                ws.namesswitch = c.ch == '+';
                break;
            case 'n':
                // New instruments turn the names on, but a later "r" option in the same symbol can
                // still turn them off, since the options apply in order.
                ws.namesswitch = true;
                spnewinstruments(ctx, c);
                break;
            default: internalstop(std::string("movement option not expected in the second pass: ") + c.ch);
        }
        c.next();
    }
    // The names come last, when the instrument set and the switch are both final.
    spinstnames(ctx);
}

// ---- "P" ----

void sppagenumber(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    Cursor c = spcursor(ctx);
    std::string digits;
    bool left = false, right = false;
    c.next();
    while (inset(c.ch, "lr0123456789")) {
        if (c.ch == 'l') left = true;
        else if (c.ch == 'r') right = true;
        else digits += c.ch;
        c.next();
    }
    // Only the parity and the printed digits matter, so the number is kept
    // as its digits, without leading zeros.
    while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
    const bool given = !digits.empty();
    // The last digit decides the parity, and a symbol without digits counts as odd, matching the
    // page number 1 written for it below.
    const bool odd = !given || (digits.back() - '0') % 2 == 1;
    // The side is 1 for "l" on an odd page or "r" on an even one: "l3" and "r4" give 1, while
    // "r3", "l4" and a symbol with neither letter give 0.
    const int side = (left && odd) || (right && given && !odd) ? 1 : 0;
    std::string text;
    if (c.ch == 'c') {
        if (c.peek() == ' ') {
            // A bare "c" reuses the stored page text, which may also come from the instrument line
            // of a title.
            text = ws.pagetext.trimmed();
        } else {
            c.next();
            // Quoted text may contain blanks and must close on the same line; unquoted text ends
            // before the first blank.
            if (c.ch == '"') {
                for (;;) {
                    if (c.col >= Line::length) {
                        conmsg(ctx.io, "Awww, cmon, should not be here.");
                        abortrun();
                    }
                    c.next();
                    if (c.ch == '"') break;
                    text += c.ch;
                }
            } else {
                text += c.ch;
                while (c.col < Line::length && c.peek() != ' ') {
                    c.next();
                    text += c.ch;
                }
            }
            ws.pagetext.assign(text);
            text = ws.pagetext.trimmed();
        }
    }
    // Several digits are braced so that TeX takes them as one argument, with the side digit as the
    // next.
    std::string n = !given ? "1" : digits.size() == 1 ? digits : "{" + digits + "}";
    ctx.tex.writeline("\\def\\atnextline{\\toppageno" + n + digit(side) + "{" + text + "}}%");
}

// ---- "T" ----

void sptitle(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    ScoreModel& sm = ctx.sm;
    TitleBlock& t = ws.title;
    Cursor c = spcursor(ctx);
    c.next();
    const char kind = c.ch;
    t.pending = true;
    int pos = 0;
    // The offset must be taken now, because fetching the text below replaces the symbol's line.
    if (kind == 't' && inset(c.peek(), "-+0123456789")) {
        // The offset's sign and digits, up to the first other character.
        int k = sm.col + 1;
        int sign = 1;
        if (sm.line(k) == '-' || sm.line(k) == '+') sign = sm.line(k++) == '-' ? -1 : 1;
        long v = 0;
        // The bound stops the value at six digits at most, so the conversion to int cannot
        // overflow.
        while (k <= Line::length && sm.line(k) >= '0' && sm.line(k) <= '9' && v < 100000)
            v = v * 10 + (sm.line(k++) - '0');
        pos = sign * static_cast<int>(v);
    }
    std::string text = nexttextline(ctx);
    if (kind == 'i') {
        t.inst.assign(text);
        // The instrument line also becomes the page text that a later bare "c" in a page number
        // symbol prints.
        ws.pagetext.assign(text);
        if (text.empty() || text[0] == ' ') t.pending = false;
    } else if (kind == 't') {
        t.text.assign(text);
    } else {
        t.comp.assign(text);
    }
    // Offsets count from 16, so "-3" gives 13.
    t.pos = 16 + pos;
}

// ---- "h", "l", "w" ----

void spdimension(const SecondPassContext& ctx) {
    ScoreModel& sm = ctx.sm;
    BarState& bs = ctx.bs;
    Cursor c = spcursor(ctx);
    const char sym = c.ch;
    c.next();
    if (inset(c.ch, "0123456789.")) {
        // Page dimensions were taken by the first pass; the unit ends the symbol.
        c.number();
        return;
    }
    // Dimensions have returned by now, so only text lines and headings are bound to the start of a
    // block.
    if (!atblockstart(sm)) {
        conmsg(ctx.io, std::string("You entered \"") + sym + "\" not at beginning of block");
        abortrun();
    }
    if (sym == 'l') {
        bs.textline.assign(nexttextline(ctx));
        bs.textlinepending = true;
        return;
    }
    int offset = 0;
    if (c.ch == '+' || c.ch == '-') {
        const bool minus = c.ch == '-';
        c.next();
        double v = c.number();
        offset = static_cast<int>((minus ? -v : v) + 0.1);
    }
    bs.headingoffset = offset;
    bs.headingpos = 16;
    // Fetched after the offset, since this step uses up the symbol's line.
    bs.headingtext.assign(nexttextline(ctx));
    bs.headingpending = true;
}

// ---- "S" ----

void spsizes(const SecondPassContext& ctx) {
    // This pass takes nothing from the symbol and only moves to the blank that ends it.
    Cursor c = spcursor(ctx);
    while (c.ch != ' ') c.next();
}

// ---- "A" ----

namespace {

void curvaturewarning(const SecondPassContext& ctx, const std::string& text) {
    // Only the message depends on the output mode; the callers reset the curvature in either case.
    if (!ctx.ws.outputmode) return;
    logmsg(ctx.io, "WARNING!");
    logmsg(ctx.io, text);
}

// "Ap": the slur and tie adjustments, the default curvature, and the
// restart of slurs at line breaks and the header at every page.
void sppsslurs(const SecondPassContext& ctx, Cursor& c) {
    WriterState& ws = ctx.ws;
    TexOut& tex = ctx.tex;
    // The starting switches are written once and before any option, so a later "Ap" does not undo
    // what an earlier one turned on.
    if (!ws.slurresetdone) {
        tex.writeline("\\Nosluradjust\\Notieadjust\\nohalfties");
        ws.slurresetdone = true;
    }
    for (;;) {
        c.next();
        if (c.ch == 'l') {
            ws.linebreakslurs = true;
        } else if (c.ch == 'h') {
            ws.psslursheader = true;
        } else if (c.ch == '+' || c.ch == '-') {
            const bool plus = c.ch == '+';
            c.next();
            switch (c.ch) {
                case 's': tex.writeline(plus ? "\\Sluradjust" : "\\Nosluradjust"); break;
                case 't': tex.writeline(plus ? "\\Tieadjust" : "\\Notieadjust"); break;
                case 'h': tex.writeline(plus ? "\\halfties" : "\\nohalfties"); break;
                // Any other letter after the sign moves the default curvature by one step. The
                // slur reader turns the value into the shape of each start mark: -1 acts as "f", 1
                // as "h", 2 as "H", 3 as "HH", and 0 sets no shape.
                default:
                    if (plus) {
                        ws.slurcurvature += 1.0;
                        // The range is -1 to 3, with 0.1 of slack for rounding: a step from 3
                        // gives 4, which is put back to 3.
                        if (ws.slurcurvature > 3.1) {
                            curvaturewarning(ctx, "Default slur curvature advanced past HH, resetting");
                            ws.slurcurvature = 3.0;
                        }
                    } else {
                        ws.slurcurvature -= 1.0;
                        if (ws.slurcurvature < -1.1) {
                            curvaturewarning(ctx, "Default slur curvature decremented below f, resetting");
                            ws.slurcurvature = -1.0;
                        }
                    }
            }
        } else {
            // The first character that is not a slur option ends the loop with the cursor on it,
            // so the option reader goes on from there without stepping.
            return;
        }
    }
}

// "Ae": the first and last system of every page are marked, and the strut
// that the marks use is defined over all staves.
void spverticalfill(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    ws.verticalfill = true;
    ctx.tex.writeline("\\global\\parskip 0pt plus 12\\Interligne minus 99\\Interligne%");
    std::string seps;
    // Separators stand between staves, so the last staff's is left out: three staves give two.
    for (int iv = 1; iv < ws.nstaff; ++iv) seps += ws.staffsep(iv);
    ctx.tex.writeline("\\def\\upstrut{\\znotes" + seps + "\\zcharnote{\\upamt}{~}\\en}%");
}

}  // namespace

void spoptions(const SecondPassContext& ctx) {
    WriterState& ws = ctx.ws;
    ScoreModel& sm = ctx.sm;
    BarState& bs = ctx.bs;
    Cursor c = spcursor(ctx);
    c.next();
    while (c.ch != ' ') {
        switch (c.ch) {
            case 'a':
                c.next();
                c.number();
                continue;
            case 'i': {
                c.next();
                double v = c.number();
                // In the first block the number is read but not applied; the value already in
                // force stays.
                if (!sm.firstblock) ws.interfactor = v;
                continue;
            }
            case 'I':
                c.next();
                ws.interdivisor = c.number();
                continue;
            case 'b':
                ctx.tex.writeline("\\bigaccid%");
                // This copies the accidental width as it stands now, so an "s" option before or
                // after "b" makes a difference.
                bs.accnorm = bs.accwidth;
                break;
            case 'd': bs.autodots = true; break;
            case 'e': spverticalfill(ctx); break;
            case 'K': bs.autorest = !bs.autorest; break;
            case 'o': break;
            case 'r':
                if (ws.outputmode) {
                    ctx.midi.relacc = true;
                    ctx.tex.writeline("\\relativeaccid%");
                }
                break;
            case 's': bs.accwidth = 1000000.0; break;
            // One character follows for each staff, and only a minus changes anything: with two
            // staves "-0" clears the small size of staff 1 and leaves staff 2 as it was.
            case 'S':
                for (int iv = 1; iv <= sm.nstaff; ++iv) {
                    c.next();
                    if (c.ch == '-') sm.staffsmall(iv) = false;
                }
                break;
            case 'v': ws.widespacing = !ws.widespacing; break;
            case 'p': sppsslurs(ctx, c); continue;
            case 'N':
            // The rest of the line belongs to the option, so the column jumps to its end and
            // reading resumes on the next line.
            case 'R': sm.col = Line::length; return;
            case 'T': return;
            // The first pass has checked the options, so reaching this means that the two passes
            // disagree on the set of letters.
            default: internalstop(std::string("option not expected in the second pass: ") + c.ch);
        }
        c.next();
    }
}

}  // namespace qtv
