#include "grace.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "../bar/accidentals.h"
#include "../bar/barnotes.h"
#include "../bar/beamout.h"
#include "../bar/beamwriters.h"
#include "../bar/texline.h"
#include "../include/runstop.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "slurs.h"

namespace qtv {

namespace {

// Whether the stem of main note ip goes up: the letter of the beam it hangs
// on, else the stem rule of a single note.
bool mainstemup(const BarContext& ctx, int iv, int ivx, int ip) {
    const int cb = ctx.bm.curbeam(ivx);
    if (ctx.bs.inbeam(ivx) && cb <= nbeamsof(ctx, ivx)) return ctx.bm.beamdir(ivx, cb) == 'u';
    return stemdirof(ctx, iv, ivx, ip) == 'u';
}

[[noreturn]] void gracestop(const BarContext& ctx, const char* message) {
    conmsg(ctx.io, message);
    throw RunStop{1, ""};
}

// A length in points: one decimal in the narrowest of three, four or five
// characters that holds it.
std::string points(double v) {
    if (v < 9.95) return fmtf(v, 3, 1);
    if (v < 99.95) return fmtf(v, 4, 1);
    return fmtf(v, 5, 1);
}

// The same in at least four characters (" 3.5" below ten).
std::string points4(double v) { return v < 99.95 ? fmtf(v, 4, 1) : fmtf(v, 5, 1); }

// One grace group being written, with what its macros are measured by.
struct Group {
    int g = 0;
    int iv = 0;
    int ivx = 0;
    int ip = 0;        // the main note
    int mid = 0;       // middle line of the staff at the main note
    double u = 0.0;    // spacing unit in points
    bool formA = false;  // written right after its main note, inside the note's column
    bool after = false;  // an "A" or "W" group: the slur, if any, comes from the main note
    int islot = 0;     // slur slot of a slur from the group to its main note
    int marks = 0;     // octave marks written: +1 for "'", -1 for "`"
};

// Appends the pitch code of a level; a single letter gets a blank in front
// of it after a macro name. Octave marks are counted for the group.
void pitch(const BarContext& ctx, Group& gp, std::string& text, int level) {
    std::string code = notename(ctx.bs.lastoct, level, gp.mid);
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) padnote(code);
    for (char ch : code) {
        if (ch == '\'') ++gp.marks;
        if (ch == '`') --gp.marks;
    }
    text += code;
}

// The accidental of grace note i in the big form, or nothing. There is no
// double natural: a second "n" leaves a natural.
std::string accidental(const BarContext& ctx, Group& gp, int i) {
    const auto acc = static_cast<std::uint32_t>(ctx.sm.graceacc(i));
    const int base = readbits(acc, kGraceAccField);
    if (base == 0) return {};
    const bool dbl = base != 3 && (acc >> kGraceAccDoubleBit) != 0;
    std::string text = "\\big" + accname(base + (dbl ? 4 : 0));
    pitch(ctx, gp, text, ctx.sm.gracelev(i));
    return text;
}

bool graceaccgiven(const ScoreModel& sm, int i) {
    return readbits(static_cast<std::uint32_t>(sm.graceacc(i)), kGraceAccField) != 0;
}

// The start of the slur from a before-group to its main note, on grace note
// i. A postscript slur is lowered less where the main note's stem or a long
// main note leaves room, and always in a beamed group.
void slurstart(const BarContext& ctx, Group& gp, int i, bool beamed) {
    const ScoreModel& sm = ctx.sm;
    const bool up = sm.graceup(gp.g);
    const bool ps = ctx.ws.psslurs;
    std::string text = ps ? (up ? "\\isd" : "\\isu") : (up ? "\\islurd" : "\\isluru");
    text += slurnumber(gp.islot);
    pitch(ctx, gp, text, sm.gracelev(i));
    if (ps) {
        const bool roomy = beamed || !up || mainstemup(ctx, gp.iv, gp.ivx, gp.ip) || sm.notedur(gp.ivx, gp.ip) > 63;
        text += roomy ? "{-.3}" : "{-.8}";
    }
    addtexstr(ctx.tex, text);
}

// The end, on grace note i, of the slur that the main note of an "A" or "W"
// group started; its number is free again.
void slurend(const BarContext& ctx, Group& gp, int i) {
    const int k = readfield(ctx.sm.flgchd(gp.ivx, gp.ip), kGraceSlurSlotField);
    std::string text = "\\tslur" + slurnumber(k);
    pitch(ctx, gp, text, ctx.sm.gracelev(i));
    addtexstr(ctx.tex, text);
    ctx.ws.slurbits &= ~(std::uint32_t{1} << k);
}

// A group of one grace note: a small head with a stem, or slashed.
void writesingle(const BarContext& ctx, Group& gp) {
    const ScoreModel& sm = ctx.sm;
    BarState& bs = ctx.bs;
    const int g = gp.g, i = sm.gracefirst(g);
    const double hw = bs.setup.headwidthpt;
    if (gp.formA) {
        bs.aftgracewidth = hw * 1.3333 + (graceaccgiven(sm, i) ? hw * 0.5 : 0.0);
        addtexstr(ctx.tex, "\\gaft{1.5}{");
    } else {
        const long n = nint(bs.graceshift(g));
        if (n >= 100) gracestop(ctx, "Call Dr. Rix if you really want grace note group > 99 pt");
        addtexstr(ctx.tex, n < 10 ? "\\shlft" + std::to_string(n) + "{" : "\\shlft{" + fmti(n, 2) + "}{");
    }
    gp.marks = 0;
    if (!gp.after && sm.graceslur(g)) slurstart(ctx, gp, i, false);
    std::string acc = accidental(ctx, gp, i);
    if (!acc.empty()) addtexstr(ctx.tex, acc);
    std::string head;
    if (sm.gracex(g))
        head = "\\grc";
    else if (sm.gracemult(g) == 0)
        head = "\\zq";
    else
        head = "\\z" + std::string(static_cast<std::size_t>(sm.gracemult(g)), 'c');
    head += sm.graceup(g) ? 'u' : 'l';
    pitch(ctx, gp, head, sm.gracelev(i));
    addtexstr(ctx.tex, head);
    if (sm.gracex(g)) addtexstr(ctx.tex, "\\off{-\\noteskip}");
    if (gp.after && sm.graceslur(g)) slurend(ctx, gp, i);
    addtexstr(ctx.tex, "}");
    // The group's braces keep its octave marks from the notes after it,
    // while the pitch codes go on from the octave last written.
    if (gp.formA) {
        const int sum = 7 * gp.marks;
        if (sum == -14 || sum == -7 || sum == 7 || sum == 14) addtexstr(ctx.tex, "\\advance\\transpose" + std::to_string(sum));
    }
}

// The beam of a group of n grace notes: the least-squares line through the
// levels, the notes one unit apart and 0.4 more in front of an accidental;
// the slope in steps of 1/4.5 level per unit, at most 9 either way.
void beamline(const ScoreModel& sm, int first, int n, long& start, long& slope) {
    double x = 0.0, sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (int k = 0; k < n; ++k) {
        const int i = first + k;
        if (k > 0) x += 1.0 + (graceaccgiven(sm, i) ? 0.4 : 0.0);
        const double y = sm.gracelev(i);
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    slope = std::clamp(nint(4.5 * b), -9L, 9L);
    start = nint((sy - static_cast<double>(slope) * sx / 9.0) / n);
}

// One beamed grace note: its accidental, then the head on the beam.
void beamednote(const BarContext& ctx, Group& gp, int i) {
    std::string text = accidental(ctx, gp, i) + "\\zqb0";
    pitch(ctx, gp, text, ctx.sm.gracelev(i));
    addtexstr(ctx.tex, text);
}

// A group of two or more grace notes on a small beam.
void writebeamed(const BarContext& ctx, Group& gp) {
    const ScoreModel& sm = ctx.sm;
    BarState& bs = ctx.bs;
    const int g = gp.g, first = sm.gracefirst(g), n = sm.gracen(g);
    const double hw = bs.setup.headwidthpt;
    const bool up = sm.graceup(g);
    long start = 0, slope = 0;
    beamline(sm, first, n, start, slope);

    std::string open = "\\settiny\\off{";
    if (gp.formA) {
        bs.aftgracewidth = hw * 1.33 + (graceaccgiven(sm, first) ? hw * 0.5 : 0.0);
        open += points4(bs.aftgracewidth) + "pt}\\bsk";
    } else {
        open += "-" + points4(bs.graceshift(g)) + "pt}";
    }
    addtexstr(ctx.tex, open);

    std::string beam = "\\ib" + std::string(static_cast<std::size_t>(std::max(0, sm.gracemult(g) - 1)), 'b') +
                       (up ? "u" : "l") + "0";
    pitch(ctx, gp, beam, static_cast<int>(start));
    beam += slope >= 0 ? std::string(1, digit(static_cast<int>(slope)))
                       : "{-" + std::string(1, digit(static_cast<int>(-slope))) + "}";
    addtexstr(ctx.tex, beam);

    if (!gp.after && sm.graceslur(g)) slurstart(ctx, gp, first, true);
    beamednote(ctx, gp, first);
    for (int i = first + 1; i < first + n; ++i) {
        const double d = gp.u * (1.0 + (graceaccgiven(sm, i) ? 0.4 : 0.0));
        if (gp.formA) bs.aftgracewidth += d;
        addtexstr(ctx.tex, "\\off{" + points(d) + "pt}");
        if (i == first + n - 1) addtexstr(ctx.tex, up ? "\\tbu0" : "\\tbl0");
        beamednote(ctx, gp, i);
    }
    if (gp.after && sm.graceslur(g)) slurend(ctx, gp, first + n - 1);

    std::string close = "\\off{" + (gp.formA ? "-" + points(bs.aftgracewidth) : points(bs.graceshift(g))) + "pt}";
    if (gp.formA) close += "\\sk";
    addtexstr(ctx.tex, close + "\\resetsize");
}

// The slur from a before-group ends on its main note. A short main note with
// its stem down under grace notes with stems up gets a lowered end.
void endgraceslur(const BarContext& ctx, Group& gp) {
    const ScoreModel& sm = ctx.sm;
    std::string text;
    std::string code = notename(ctx.bs.lastoct, shownlevel(sm, gp.ivx, gp.ip), gp.mid);
    const bool low = sm.graceup(gp.g) && !mainstemup(ctx, gp.iv, gp.ivx, gp.ip) && sm.notedur(gp.ivx, gp.ip) <= 63;
    if (low)
        text = "\\ts" + slurnumber(gp.islot) + code + (ctx.ws.psslurs ? "{-.8}" : "{-.6}");
    else
        text = "\\tslur" + slurnumber(gp.islot) + code;
    addtexstr(ctx.tex, text);
}

// Writes grace group g of main note ip; after is true for an "A" or "W"
// group, whose form is read from the note.
void dograce(const BarContext& ctx, int g, int ivx, int ip, bool after) {
    ScoreModel& sm = ctx.sm;
    Group gp;
    gp.g = g;
    gp.ivx = ivx;
    gp.ip = ip;
    gp.iv = staffof(ctx.io, sm, ivx);
    gp.mid = notemid(ctx, gp.iv, ivx, ip);
    const double hw = ctx.bs.setup.headwidthpt;
    gp.u = sm.staffsmall(gp.iv) ? hw : 0.8 * hw;
    gp.after = after;
    gp.formA = after && bittest(sm.flgchd(ivx, ip), kAfterGraceABit);
    // The slot is only looked up here: the slur ends on the main note within
    // the same column, before any other slur can start.
    if (!after && sm.graceslur(g)) gp.islot = freeslurslot(ctx);
    if (sm.gracen(g) == 1)
        writesingle(ctx, gp);
    else
        writebeamed(ctx, gp);
    if (!after && sm.graceslur(g)) endgraceslur(ctx, gp);
}

// Writes the groups of main note ip of the given kind; false when it has none.
bool writegroups(const BarContext& ctx, int ivx, int ip, bool after) {
    const ScoreModel& sm = ctx.sm;
    bool found = false;
    for (int g = 1; g <= sm.ngracegrp; ++g) {
        if (sm.gracev(g) != ivx || sm.graceip(g) != ip || sm.graceafter(g) != after) continue;
        dograce(ctx, g, ivx, ip, after);
        found = true;
    }
    return found;
}

}  // namespace

void writegracebefore(const BarContext& ctx, int ivx, int ip) {
    const ScoreModel& sm = ctx.sm;
    // A "W" group of the previous note stands in front of this one.
    if (ip > 1 && bittest(sm.flgchd(ivx, ip - 1), kAfterGraceWBit) && !writegroups(ctx, ivx, ip - 1, true))
        gracestop(ctx, "Problem finding grace index in dograce");
    if (!bittest(sm.flgbeam(ivx, ip), kGraceBit)) return;
    const std::uint32_t fc = sm.flgchd(ivx, ip);
    const bool ownafter = bittest(fc, kAfterGraceABit) || bittest(fc, kAfterGraceWBit);
    if (!writegroups(ctx, ivx, ip, false) && !ownafter) gracestop(ctx, "Problem finding grace index in dograce");
}

void writegraceafter(const BarContext& ctx, int ivx, int ip, const char* missing) {
    if (!writegroups(ctx, ivx, ip, true)) gracestop(ctx, missing);
}

void writegraceslurstart(const BarContext& ctx, int ivx, int ip) {
    ScoreModel& sm = ctx.sm;
    const int iv = staffof(ctx.io, sm, ivx);
    const bool up = mainstemup(ctx, iv, ivx, ip);
    const int k = freeslurslot(ctx);
    std::uint32_t& fc = sm.flgchd(ivx, ip);
    setbits(ctx.io, fc, kGraceSlurSlotField, k);
    // A group written at the bar's end keeps the number until it is drawn.
    if (bittest(fc, kAfterGraceWBit)) ctx.ws.slurbits |= std::uint32_t{1} << k;
    addtexstr(ctx.tex, std::string("\\islur") + (up ? 'd' : 'u') + slurnumber(k) +
                           notename(ctx.bs.lastoct, sm.notelev(ivx, ip), notemid(ctx, iv, ivx, ip)));
}

}  // namespace qtv
