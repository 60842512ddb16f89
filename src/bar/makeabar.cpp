#include "makeabar.h"

#include <cmath>
#include <string>
#include <utility>

#include "../decor/dynamics.h"
#include "../decor/figures.h"
#include "../decor/grace.h"
#include "../decor/marks.h"
#include "../decor/ornaments.h"
#include "../decor/slurs.h"
#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "../spacing/spacingrules.h"
#include "accidentals.h"
#include "barmidi.h"
#include "barnotes.h"
#include "beamout.h"
#include "beamwriters.h"
#include "chords.h"
#include "clefchange.h"
#include "notes.h"
#include "prescan.h"
#include "texline.h"
#include "texstrings.h"
#include "timeline.h"

namespace qtv {

namespace {

constexpr double kTol = 0.001;

struct Pos {
    int iv = 0;
    int ivx = 0;
    int ip = 0;
    int k = 0;  // list entry
};

std::string sepof(const BarSetup& su, int iv) { return std::string(1, su.staffsep(iv)); }

// ----- start of the bar -----

void startbar(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    startbeams(ctx);
    bs.inbeam.fill(false);
    bs.wholerestfermata.fill(false);
    bs.clefshift.fill(0.0);
    bs.graceshortpt.fill(0.0);
    bs.graceshortunits.fill(0.0);
    bs.rightover.fill(0.0);
    bs.extraskip.clear();
    bs.arpends.clear();
    bs.graceshift.clear();
    for (int g = 1; g <= ctx.sm.ngracegrp; ++g) bs.graceshift.append(0.0);
    bs.askpointer.fill(1);
    bs.nextwrite.fill(1);
    bs.overhangflag = false;
}

// ----- lines written at a section's start -----

std::string segnoarg(int n) {
    if (n < 0 || n >= 10) return "{" + std::to_string(n) + "}";
    return std::to_string(n);
}

void segnoline(const BarContext& ctx, int ib) {
    const ScoreModel& sm = ctx.sm;
    int k = ctx.bs.secfirst(ib);
    int ivx = ctx.bs.tvoice(k), ip = ctx.bs.tnote(k);
    if (ivx != 1 || !bittest(sm.flgorn(ivx, ip), kOrnSegnoBit)) return;
    std::string mark = "\\segnoo" + segnoarg(static_cast<int>(nint(sm.segnoshift))) + "9";
    std::string line = "\\znotes" + mark;
    for (int iv = 2; iv <= sm.nstaff; ++iv) line += sepof(ctx.bs.setup, iv - 1) + mark;
    ctx.tex.writeline(line + "\\en");
}

// Clef changes that start the section; returns whether there are any.
bool sectionclefs(const BarContext& ctx, int ib) {
    const BarState& bs = ctx.bs;
    int k = bs.secfirst(ib);
    if (!bittest(ctx.sm.flgbeam(bs.tvoice(k), bs.tnote(k)), kClefAtTimeBit)) return false;
    for (int j = bs.secfirst(ib); j <= bs.seclast(ib); ++j)
        if (bittest(ctx.sm.flgbeam(bs.tvoice(j), bs.tnote(j)), kClefChangeBit)) storeclefchange(ctx, bs.tvoice(j), bs.tnote(j));
    ctx.tex.writeline("\\qtvnewclefs");
    return true;
}

void midbarmarks(const BarContext& ctx, int ib) {
    int k = ctx.bs.secfirst(ib);
    int ivx = ctx.bs.tvoice(k), ip = ctx.bs.tnote(k);
    if (ib < 2 || ivx != 1) return;
    std::uint32_t fb = ctx.sm.flgbeam(ivx, ip);
    bool left = bittest(fb, kLeftRepeatBit), right = bittest(fb, kRightRepeatBit);
    if (!left && !right && !bittest(fb, kDoubleBarBit) && !bittest(fb, kHeavyBarBit)) return;
    ctx.tex.writeline("\\advance\\barno-1%");
    if (left && right)
        ctx.tex.writeline("\\leftrightrepeat");
    else if (left)
        ctx.tex.writeline("\\leftrepeat");
    else if (right)
        ctx.tex.writeline("\\rightrepeat");
    else if (bittest(fb, kDoubleBarBit))
        ctx.tex.writeline("\\doublebar");
    else {
        conmsg(ctx.io, "Unexpected mid-bar repeat command R*");
        throw RunStop{1, ""};
    }
}

// A key change at the bar's start was written with the bar line or the line
// start; only one inside the bar opens a later section and is written here.
void midbarkey(const BarContext& ctx, int ib) {
    int k = ctx.bs.secfirst(ib);
    if (ib < 2) return;
    if (!bittest(ctx.sm.flgchd(ctx.bs.tvoice(k), ctx.bs.tnote(k)), kKeyChangeBit)) return;
    int key = ctx.sm.keysig;
    ctx.tex.writeline("\\generalsignature{" + std::string(key < 0 ? "-" : "") + std::to_string(std::abs(key)) + "}%");
    ctx.tex.writeline("\\zchangecontext\\addspace{-.5\\afterruleskip}%");
}

// ----- the note sequence of one voice in a section -----

struct SectionCtx {
    int ib = 0;
    bool clefs = false;
    bool lastsection = false;
    double start = 0.0;  // the section's start and column step
    double step = 0.0;
};

// Appends notestr shifted left or right with the chord's note heads.
[[gnu::noinline]] void appendheadshifted(const BarContext& ctx, const std::string& text, std::uint32_t chd) {
    if (bittest(chd, kMainLeftBit))
        addtexstr(ctx.tex, "\\loff{" + text + "}");
    else
        addtexstr(ctx.tex, "\\roff{" + text + "}");
}

// Appends notestr, shifted when the chord's note heads are; most notes
// are not, and take the short way.
inline void appendshifted(const BarContext& ctx, const std::string& text, std::uint32_t chd) {
    constexpr std::uint32_t shifted = bitmask(kMainLeftBit) | bitmask(kMainRightBit);
    if ((chd & shifted) != 0)
        appendheadshifted(ctx, text, chd);
    else
        addtexstr(ctx.tex, text);
}

void writeextraskips(const BarContext& ctx, int ivx, double t, double secstart) {
    BarState& bs = ctx.bs;
    int& next = bs.askpointer(ivx);
    for (long n = bs.extraskip.count(); next <= n;) {
        const ExtraSkip& e = bs.extraskip(next);
        if (e.time >= t + kTol) break;
        ++next;
        if (e.time < secstart - kTol) continue;
        addtexstr(ctx.tex, "\\ask     ");
        // The placeholder's width is settled when the system is complete.
        ctx.ws.addask(e.width, e.space);
    }
}

bool opensbeam(const BarContext& ctx, int ivx, int ip) {
    int cb = ctx.bm.curbeam(ivx);
    bool next = cb <= ctx.bm.nbeams(ivx) && ip == ctx.bm.beamfirst(ivx, cb);
    return next || beamresumes(ctx.bm, ctx.sm, ivx, ip);
}

// Inlined into the note's steps, as its tests are theirs.
[[gnu::always_inline]] inline void beamstartstep(const BarContext& ctx, const Pos& p) {
    const ScoreModel& sm = ctx.sm;
    if (!opensbeam(ctx, p.ivx, p.ip)) return;
    if (bittest(sm.flgrest(p.ivx, p.ip), kFbStartJBit)) {
        // A beam carried over from the previous bar goes on: nothing opens,
        // and this voice continues it.
        ctx.bm.jbeamvoice = p.ivx;
        if (bittest(sm.flgrest(p.ivx, p.ip), kXtupStartBit) && ctx.bm.xtupstate(p.ivx) != 2) ctx.bm.xtupflag(p.ivx) = true;
        ctx.bs.inbeam(p.ivx) = true;
        return;
    }
    ctx.bs.notestr.clear();
    writebeamstart(ctx, p.ivx, p.ip);
    if (!ctx.bs.notestr.empty()) appendshifted(ctx, ctx.bs.notestr, sm.flgchd(p.ivx, p.ip));
    ctx.bs.inbeam(p.ivx) = true;
}

// A shortened stem, or the normal length again after one.
[[gnu::noinline]] void writestemlength(const BarContext& ctx, int ivx, std::uint32_t st) {
    if (bittest(st, kStemShortBit)) {
        addtexstr(ctx.tex, "\\stemlength{" + stemlengthtext(readfield(st, kStemShortField)) + "}");
        ctx.bs.stemlenset(ivx) = true;
    } else {
        addtexstr(ctx.tex, "\\stemlength{4.66}");
        ctx.bs.stemlenset(ivx) = false;
    }
}

void stemlengthstep(const BarContext& ctx, const Pos& p) {
    std::uint32_t st = std::as_const(ctx.sm).flgstem(p.ivx, p.ip);
    if (bittest(st, kStemShortBit) || ctx.bs.stemlenset(p.ivx)) writestemlength(ctx, p.ivx, st);
}

// A rest that fills the whole bar is kept for centring at the bar's end.
bool iswholebarrest(const BarContext& ctx, const Pos& p) {
    const ScoreModel& sm = ctx.sm;
    const BarSetup& su = ctx.bs.setup;
    if (!bittest(sm.flgrest(p.ivx, p.ip), kRestBit) || sm.notedur(p.ivx, p.ip) != su.lenbar) return false;
    if (bittest(sm.flgrest(p.ivx, p.ip), kRestOBit)) return false;
    return !(su.pickupbar && bittest(sm.flgbeam(p.ivx, p.ip), kWholeBarRestBit));
}

// The note, rest or beamed note itself, into notestr. It runs for every
// note and shares most of its tests with the note's other steps, so it is
// inlined where they are.
[[gnu::always_inline]] inline void notestep(const BarContext& ctx, const Pos& p, double& t) {
    BarState& bs = ctx.bs;
    const ScoreModel& sm = ctx.sm;
    bs.notestr.clear();
    int cb = ctx.bm.curbeam(p.ivx);
    bool hasbeam = cb <= ctx.bm.nbeams(p.ivx);
    int first = hasbeam ? ctx.bm.beamfirst(p.ivx, cb) : 0;
    int last = hasbeam ? ctx.bm.beamlast(p.ivx, cb) : 0;
    if (hasbeam && p.ip == first && last > first) {
        writebeamfirst(ctx, p.ivx, p.ip);
    } else if (hasbeam && (p.ip == last || beamgoeson(ctx.bm, sm, p.ivx, p.ip))) {
        writebeamend(ctx, p.ivx, p.ip);
        if (!beamgoeson(ctx.bm, sm, p.ivx, p.ip)) {
            ++ctx.bm.curbeam(p.ivx);
            bs.inbeam(p.ivx) = false;
            ctx.bm.xtupflag(p.ivx) = false;
        }
    } else if (hasbeam && bs.inbeam(p.ivx)) {
        writebeammiddle(ctx, p.ivx, p.ip);
    } else if (iswholebarrest(ctx, p)) {
        bs.wholerest(p.ivx) = true;
        bs.wholerestmacro(p.ivx) = restmacro(sm.notedur(p.ivx, p.ip), sm.notelev(p.ivx, p.ip), sm.flgbeam(p.ivx, p.ip));
        bs.wholerestfermata(p.ivx) = bittest(sm.flgorn(p.ivx, p.ip), kOrnFermataBit);
        t += bs.setup.lenbar;
    } else {
        if (bittest(sm.flgrest(p.ivx, p.ip), kRestBit)) autoresthgt(ctx, p.iv, p.ivx, p.ip);
        writesinglenote(ctx, p.ivx, p.ip);
    }
}

// The flag words of a note as they stand before its decorations are
// written.
struct DecorWords {
    std::uint32_t fr, fb, fc, fo, fa;
    bool prevafter;  // the previous note's grace group goes at this one
};

// Decorations written in front of the note, in their fixed order.
[[gnu::noinline]] void writedecorbefore(const BarContext& ctx, const Pos& p, const DecorWords& w) {
    const ScoreModel& sm = ctx.sm;
    std::uint32_t fr = w.fr, fb = w.fb, fc = w.fc, fo = w.fo, fa = w.fa;
    if (bittest(fc, kChordBit)) preparechordaccidentals(ctx, p.ivx, p.ip);
    ctx.ws.slurup = 0;
    if (bittest(fb, kSlurBit)) writeslurs(ctx, p.ivx, p.ip);
    if (bittest(fb, kGraceBit) || w.prevafter) writegracebefore(ctx, p.ivx, p.ip);
    if (bittest(fo, kGraceSlurBit)) writegraceslurstart(ctx, p.ivx, p.ip);
    // Inside an xtuplet the notes are drawn as eighths or quarters. Only
    // dynamics, chord notes and ornaments need the drawn duration.
    int d = 0;
    if (bittest(fr, kDynBit) || bittest(fc, kChordBit) || (fo & kOrnamentMask) != 0) {
        d = sm.notedur(p.ivx, p.ip);
        if (bittest(fr, kXtupStartBit) || ctx.bm.xtupflag(p.ivx)) d = bittest(sm.flgstem(p.ivx, p.ip), kBeamedBit) ? 16 : 32;
    }
    if (bittest(fr, kDynBit)) writedynamics(ctx, p.ivx, p.ip, d);
    if (bittest(fc, kChordBit)) writechordnotes(ctx, p.ivx, p.ip, d);
    if (ctx.bs.setup.midion) midinotecall(ctx, p.ivx, p.ip);
    if (bittest(fo, kBcMarkBit)) writebcmark(ctx, p.ivx, p.ip);
    if ((fo & kOrnamentMask) != 0) writeornaments(ctx, p.ivx, p.ip, d, iswholebarrest(ctx, p));
    if (readbits(fa, kAccField) != 0 && !bittest(fa, kAccOptIBit)) writemainaccidental(ctx, p.ivx, p.ip);
    // A dot moves only when the user shifted it or dots are placed
    // automatically.
    if (bittest(fr, kDotShiftBit) || ctx.bs.autodots) writedotshifts(ctx, p.ivx, p.ip);
}

// Most notes have no decorations in front of them but an accidental: the
// words tell so, and the other writers are called only for a note that
// has more.
inline void decorbefore(const BarContext& ctx, const Pos& p) {
    const ScoreModel& sm = ctx.sm;
    DecorWords w{sm.flgrest(p.ivx, p.ip), sm.flgbeam(p.ivx, p.ip), sm.flgchd(p.ivx, p.ip), sm.flgorn(p.ivx, p.ip),
                 sm.flgacc(p.ivx, p.ip), p.ip > 1 && bittest(sm.flgchd(p.ivx, p.ip - 1), kAfterGraceWBit)};
    constexpr std::uint32_t restbits = bitmask(kDynBit) | bitmask(kDotShiftBit);
    constexpr std::uint32_t beambits = bitmask(kSlurBit) | bitmask(kGraceBit);
    constexpr std::uint32_t ornbits = bitmask(kGraceSlurBit) | bitmask(kBcMarkBit) | kOrnamentMask;
    bool more = (w.fr & restbits) != 0 || (w.fb & beambits) != 0 || bittest(w.fc, kChordBit) ||
                (w.fo & ornbits) != 0 || w.prevafter || ctx.bs.setup.midion || ctx.bs.autodots;
    if (more) {
        writedecorbefore(ctx, p, w);
        return;
    }
    ctx.ws.slurup = 0;
    if (readbits(w.fa, kAccField) != 0 && !bittest(w.fa, kAccOptIBit)) writemainaccidental(ctx, p.ivx, p.ip);
}

// The grace group that follows note ip.
int findaftergroup(const BarContext& ctx, int ivx, int ip, const char* message) {
    int g = gracegroup(ctx.sm, ivx, ip, true);
    if (g > 0) return g;
    conmsg(ctx.io, message);
    throw RunStop{1, ""};
}

// Space in units from the note of entry k to the bar's end, at the step of
// the note's own section.
double spacetobarend(const BarContext& ctx, int ib, int k) {
    const BarState& bs = ctx.bs;
    double step = bs.secstep(ib);
    double s = 0.0;
    for (int j = ib; j <= bs.nsect; ++j) {
        double sj = static_cast<double>(nint(j == ib ? bs.ttime(k) : bs.secstart(j)));
        double ej = j < bs.nsect ? static_cast<double>(nint(bs.secstart(j + 1))) : bs.setup.lenbar;
        s += (ej - sj) * flatspace(step, bs.setup.flatexp, bs.setup.flatscale) / step;
    }
    return s;
}

// An after-grace group on the voice's last note: when it does not fit
// before the bar line, its shortfall is kept for the next bar's start and
// a group meant for the bar's end is written right after its note.
void aftergracefit(const BarContext& ctx, const SectionCtx& sc, const Pos& p) {
    ScoreModel& sm = ctx.sm;
    BarState& bs = ctx.bs;
    std::uint32_t& fc = sm.flgchd(p.ivx, p.ip);
    if (!bittest(fc, kAfterGraceABit) && !bittest(fc, kAfterGraceWBit)) return;
    int g = findaftergroup(ctx, p.ivx, p.ip, "Problem finding grace index in makeabar");
    double space = spacetobarend(ctx, sc.ib, p.k);
    double avail = space * bs.setup.unitpt - bs.setup.headwidthpt;
    int n = sm.gracen(g);
    double w = 1.3333;
    if (n > 1) {
        w = n;
        for (int i = sm.gracefirst(g); i < sm.gracefirst(g) + n; ++i)
            if (readbits(static_cast<std::uint32_t>(sm.graceacc(i)), kGraceAccField) != 0) w += 0.4;
    }
    bs.aftgracewidth = w * bs.setup.headwidthpt;
    bs.graceshortpt(p.ivx) = 0.0;
    double need = (w + 0.5) * bs.setup.headwidthpt;
    if (avail < need) {
        bs.graceshortpt(p.ivx) = need;
        bs.graceshortunits(p.ivx) = space;
        if (bittest(fc, kAfterGraceWBit)) {
            bitclear(fc, kAfterGraceWBit);
            bitset(fc, kAfterGraceABit);
        }
    }
}

void notesequence(const BarContext& ctx, const SectionCtx& sc, const Pos& p, double& t, bool firstinsection) {
    BarState& bs = ctx.bs;
    const ScoreModel& sm = ctx.sm;
    if (firstinsection) bs.lastoct = startoct(notemid(ctx, p.iv, p.ivx, p.ip));
    double step = sc.step;
    // Figures go with the top voice, while the block has any left.
    bool figures = p.ivx == 1 && ctx.ws.fignext <= sm.nfigr;
    if (figures) writefigures(ctx, t - kTol, t, step);
    while (t + kTol < bs.ttime(p.k)) {
        addtexstr(ctx.tex, "\\sk");
        t += step;
    }
    std::uint32_t fr = sm.flgrest(p.ivx, p.ip);
    if (bittest(fr, kUShiftBit) || bittest(fr, kGrpShiftStartBit)) writeuserspace(ctx, p.ivx, p.ip, true);
    if (bs.askpointer(p.ivx) <= bs.extraskip.count()) writeextraskips(ctx, p.ivx, t, sc.start);
    // Figures at the note, and any left between the last column and it.
    if (figures) writefigures(ctx, t + kTol, t, step);
    if (sc.clefs && bittest(sm.flgbeam(p.ivx, p.ip), kClefChangeBit)) writeclefchange(ctx, p.ivx, p.ip);
    if (bittest(sm.flgbeam(p.ivx, p.ip), kTexStringBit)) writeliteral(ctx, p.ivx, p.ip);
    if (bittest(sm.flgorn(p.ivx, p.ip), kArpeggioBit)) writemark(ctx, p.ivx, p.ip);
    beamstartstep(ctx, p);
    decorbefore(ctx, p);
    stemlengthstep(ctx, p);
    notestep(ctx, p, t);
    if (!bs.notestr.empty()) appendshifted(ctx, bs.notestr, sm.flgchd(p.ivx, p.ip));
    if (bittest(fr, kUShiftBit) || bittest(fr, kGrpShiftEndBit)) writeuserspace(ctx, p.ivx, p.ip, false);
    if (p.ip == bs.nnotesbar(p.ivx)) aftergracefit(ctx, sc, p);
    if (bittest(sm.flgchd(p.ivx, p.ip), kAfterGraceABit))
        writegraceafter(ctx, p.ivx, p.ip, "Problem finding grace index at \"do 77\"");
    t += step;
}

// How far the voice's last note sticks out to the right of its column,
// in note-head widths, for the space check at the next bar line.
void rightoverhang(const BarContext& ctx, const SectionCtx& sc, int iv, int ivx) {
    BarState& bs = ctx.bs;
    const ScoreModel& sm = ctx.sm;
    int ip = bs.nnotesbar(ivx);
    bs.rightover(ivx) = 0.0;
    if (ip < 1) return;
    int k = readfield(sm.flgchd(ivx, ip), kTimeEntryField);
    double d = k >= 1 && k <= bs.ntimed ? bs.tdur(k) : sm.notedur(ivx, ip);
    double s = bs.secstep(sc.ib);
    int nd = sm.notedur(ivx, ip);
    bool dotted = nd > 0 && hasdots(nd);
    if (std::fabs(d - s) < kTol) {
        bool up = stemdirof(ctx, iv, ivx, ip) == 'u';
        if (s < 16 - kTol) {
            if ((!bittest(sm.flgrest(ivx, ip), kRestBit) && up) || dotted) {
                int nb = nbeamsof(ctx, ivx);
                bool beamend = nb > 0 && ip == beamlastof(ctx, ivx, nb);
                bs.rightover(ivx) = beamend && !dotted ? 0.5 : 0.7;
            }
        } else if (dotted) {
            bs.rightover(ivx) = 0.7;
        } else if (d < 64 && up) {
            bs.rightover(ivx) = 0.5;
        }
    }
    if (bittest(sm.flgrest(ivx, ip), kRightOffBit)) bs.rightover(ivx) = 1.0;
    if (bs.rightover(ivx) > 0) bs.overhangflag = true;
}

// The heading and the text line pending for the top staff.
void writetoptexts(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    if (bs.headingpending) {
        addtexstr(ctx.tex, "\\zcharnote{" + fmti(bs.headingpos, 2) + "}{\\bigfont\\kern-30pt " +
                               bs.headingtext.trimmed() + "}");
        bs.headingpending = false;
    }
    if (bs.textlinepending) {
        addtexstr(ctx.tex, "\\zcharnote{-6}{\\tempo\\kern-10pt " + bs.textline.trimmed() + "}");
        bs.textlinepending = false;
    }
}

void writevoice(const BarContext& ctx, const SectionCtx& sc, int iv, int ivx) {
    BarState& bs = ctx.bs;
    if (ivx >= 2) addtexstr(ctx.tex, ivx > ctx.sm.nstaff ? "\\nextvoice" : sepof(bs.setup, iv - 1));
    if (ivx == ctx.sm.nstaff) writetoptexts(ctx);
    double t = sc.start;
    bool first = true;
    // The voice's notes in the section follow on from those of the section
    // before, in the order of the list.
    int last = bs.seclast(sc.ib);
    for (int& ip = bs.nextwrite(ivx); ip <= bs.nlisted(ivx); ++ip) {
        int k = readfield(std::as_const(ctx.sm).flgchd(ivx, ip), kTimeEntryField);
        if (k > last) break;
        notesequence(ctx, sc, Pos{iv, ivx, ip, k}, t, first);
        first = false;
    }
    if (ivx == 1 && ctx.ws.fignext <= ctx.sm.nfigr) {
        double end = sc.ib < bs.nsect ? bs.secstart(sc.ib + 1) : bs.setup.lenbar;
        writefigures(ctx, end - kTol, t, bs.secstep(sc.ib));
    }
    if (sc.lastsection) rightoverhang(ctx, sc, iv, ivx);
}

// The "\pnotes" macro of a section of column width v.
const std::string& pnotesmacro(BarState& bs, double v) {
    if (bs.pnotestext.empty() || bs.pnoteswidth != v) {
        bs.pnotestext.assign("\\pnotes{");
        bs.pnotestext += pnotesvalue(v);
        bs.pnotestext += '}';
        bs.pnoteswidth = v;
    }
    return bs.pnotestext;
}

void writesection(const BarContext& ctx, int ib) {
    BarState& bs = ctx.bs;
    SectionCtx sc;
    sc.ib = ib;
    sc.lastsection = ib == bs.nsect;
    sc.start = bs.secstart(ib);
    sc.step = bs.secstep(ib);
    segnoline(ctx, ib);
    sc.clefs = sectionclefs(ctx, ib);
    double v = bs.secwidth(ib);
    flushtexline(ctx.tex);
    if (ctx.tex.outputon) addtexstr(ctx.tex, pnotesmacro(bs, v));
    prescansection(ctx, ib, sc.clefs);
    midbarmarks(ctx, ib);
    midbarkey(ctx, ib);
    bs.overhangflag = false;
    eachvoice(ctx.sm, [&](int iv, int ivx) { writevoice(ctx, sc, iv, ivx); });
    addtexstr(ctx.tex, "\\en");
    flushtexline(ctx.tex);
}

// ----- end of the bar -----

// An after-grace group that did not fit before the bar line asks for room
// at the next bar's start. Of several voices, the one that lacks the most
// room (its width beyond the space it had) is kept.
void aftergracerecord(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    bs.gracetailpt = 0.0;
    bs.gracetailunits = 0.0;
    double most = 0.0;
    eachvoice(ctx.sm, [&](int, int ivx) {
        int ip = bs.nnotesbar(ivx);
        if (ip < 1 || bs.graceshortpt(ivx) <= 0) return;
        std::uint32_t fc = ctx.sm.flgchd(ivx, ip);
        if (!bittest(fc, kAfterGraceABit) && !bittest(fc, kAfterGraceWBit)) return;
        bs.overhangflag = true;
        double lack = bs.graceshortpt(ivx) - bs.graceshortunits(ivx) * bs.setup.unitpt;
        if (bs.gracetailpt > 0 && lack <= most) return;
        most = lack;
        bs.gracetailpt = bs.graceshortpt(ivx);
        bs.gracetailunits = bs.graceshortunits(ivx);
    });
}

void trailinggraces(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    int lastiv = 0;
    eachvoice(ctx.sm, [&](int iv, int ivx) {
        int ip = bs.nnotesbar(ivx);
        if (ip < 1 || !bittest(ctx.sm.flgchd(ivx, ip), kAfterGraceWBit)) return;
        // The pitch codes start again from the staff's octave at the group's
        // start and after a staff separator; a second voice of the same
        // staff follows without one and goes on from the octave left.
        bool fresh = lastiv != iv;
        if (lastiv == 0) {
            flushtexline(ctx.tex);
            addtexstr(ctx.tex, "\\znotes");
            lastiv = 1;
        }
        for (int s = lastiv; s < iv; ++s) addtexstr(ctx.tex, sepof(bs.setup, s));
        lastiv = iv;
        if (fresh) bs.lastoct = startoct(notemid(ctx, iv, ivx, ip));
        writegraceafter(ctx, ivx, ip, "Problem finding grace index in dograce");
    });
    if (lastiv == 0) return;
    addtexstr(ctx.tex, "\\en");
    flushtexline(ctx.tex);
}

void multibarrest(const BarContext& ctx) {
    BarSetup& su = ctx.bs.setup;
    int n = su.mbrnbars;
    flushtexline(ctx.tex);
    addtexstr(ctx.tex, "\\def\\atnextbar{\\znotes");
    for (int iv = 1; iv <= ctx.sm.nstaff; ++iv) {
        if (iv > 1) addtexstr(ctx.tex, sepof(su, iv - 1));
        addtexstr(ctx.tex, "\\mbrest" + numarg(n) + numarg(static_cast<int>(su.mbrextra + 0.5)) + "0");
    }
    su.mbrextra = 0.0;
    // The closing "%" is part of the last piece, so it counts for the break.
    addtexstr(ctx.tex, "\\en}%");
    ctx.tex.writeline(ctx.tex.texline.sub(1, ctx.tex.ltexline));
    ctx.tex.ltexline = 0;
    ctx.tex.texline.assign("");
    if (n >= 2) ctx.tex.writeline("\\advance\\barno" + std::to_string(n - 1) + "%");
}

void centredrests(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    ScoreModel& sm = ctx.sm;
    flushtexline(ctx.tex);
    addtexstr(ctx.tex, "\\def\\atnextbar{\\znotes");
    for (int iv = 1; iv <= sm.nstaff; ++iv) {
        if (iv > 1) addtexstr(ctx.tex, sepof(bs.setup, iv - 1));
        std::string rests;
        for (int j = 1; j <= sm.nvmx(iv); ++j) {
            int ivx = sm.ivmx(iv, j);
            if (!bs.wholerest(ivx)) continue;
            if (bs.wholerestfermata(ivx)) {
                rests += "\\loffset{.39}{\\fermataup7}";
                bitclear(sm.flgorn(ivx, bs.nnotesbar(ivx)), kOrnFermataBit);
            }
            rests += centredrest(bs.wholerestmacro(ivx));
        }
        if (!rests.empty()) addtexstr(ctx.tex, "\\centerbar{" + rests + "}");
    }
    addtexstr(ctx.tex, "\\en}");
    flushtexline(ctx.tex);
}

void endbar(const BarContext& ctx) {
    BarState& bs = ctx.bs;
    aftergracerecord(ctx);
    trailinggraces(ctx);
    bool anywhole = false;
    eachvoice(ctx.sm, [&](int, int ivx) { anywhole = anywhole || bs.wholerest(ivx); });
    if (ctx.tex.outputon && bs.setup.mbrnbars > 0)
        multibarrest(ctx);
    else if (anywhole)
        centredrests(ctx);
    if (bs.setup.midion) midibarendcall(ctx);
}

}  // namespace

std::string pnotesvalue(double v) {
    if (v > 9.995) return fmtf(v, 4, 1);
    if (v > 0.995) return fmtf(v, 4, 2);
    long c = nint(100.0 * v);
    if (v > 0.095) return "0." + fmti(c, 2);
    return "0.0" + std::to_string(c);
}

std::string stemlengthtext(int code) { return fmtf(4.66 - (code + 1) * 0.667 * 0.5, 4, 2); }

std::string centredrest(std::string macro) {
    bool lifted = macro.rfind("\\liftpause", 0) == 0 || macro.rfind("\\liftPAuse", 0) == 0;
    if (lifted && macro.size() >= 11 && macro[10] != 'p') macro[9] = 'c';
    return macro;
}

void makeabar(const BarContext& ctx) {
    startbar(ctx);
    for (int ib = 1; ib <= ctx.bs.nsect; ++ib) writesection(ctx, ib);
    endbar(ctx);
}

}  // namespace qtv
