/*
 * Holds the helpers that keep the score model consistent from block to block and turn source
 * letters and digits into durations, levels and clef numbers. startscore sets the values that last
 * across blocks, while the reset functions empty what belongs to one block and carry over the clef
 * in force, the open slurs and the marks behind the last note. The block's lists are parallel
 * arrays with a 1-based count beside them: an add function extends its arrays together, and the
 * raised count is the new entry's index.
 */
#include "model.h"

#include <cmath>
#include <string>

#include "../include/runstop.h"
#include "../source/messages.h"

namespace qtv {

void setbitswarning(Io& io) {
    conraw(io, "");
    logmsg(io, "WARNING in setbits: ivalue > ibase");
}

// Looks for a staff with two voices whose second is ivx. On failure it prints ivx, then nvmx and
// both ivmx values of each staff, and stops the run.
int secondvoicestaff(Io& io, const ScoreModel& sm, int ivx) {
    for (int iv = 1; iv <= sm.nstaff; ++iv)
        if (sm.nvmx(iv) == 2 && sm.ivmx(iv, 2) == ivx) return iv;
    std::string tables;
    for (int iv = 1; iv <= sm.nstaff; ++iv)
        tables += " " + std::to_string(sm.nvmx(iv)) + " " + std::to_string(sm.ivmx(iv, 1)) + " " +
                  std::to_string(sm.ivmx(iv, 2));
    conmsg(io, "Trouble finding iv!, ivx,nvmx,ivmx:");
    conmsg(io, std::to_string(ivx) + tables);
    throw RunStop{1, ""};
}

void badduration1(Io& io, int digit) {
    conraw(io, "");
    conmsg(io, "You entered an invalid note-length value: " + std::to_string(digit));
    abortrun();
}

int durvalue(Io& io, int digit, char dot) {
    int v = durtable(digit);
    if (v == 0) {
        conmsg(io, "You entered an invalid note value");
        abortrun();
    }
    // The product comes before the shift, so 16 units give 48 >> 1 = 24; an odd value would lose
    // its half unit.
    return dot == 'd' ? (3 * v) >> 1 : v;
}

// Truncating the logarithm picks the power: 48 units give log2(48.1) = 5.59, so k = 5 and digit 2,
// while 64 give k = 6 and digit 0. The added 0.1 keeps an exact power from falling just below its
// integer.
int wholebardigit(int lenbar) {
    // The digit of the largest power of two that fits the bar.
    int k = static_cast<int>(std::log2(lenbar + 0.1));
    static constexpr int digits[] = {6, 3, 1, 8, 4, 2, 0, 9};
    if (k < 0) k = 0;
    if (k > 7) k = 7;
    return digits[k];
}

int levelof(char letter, int octave, int itransp) {
    // 92 lies seven below the code of 'c', so c to b become 1 to 7: 'a' gives 5 + 1 = 6. An
    // untransposed c in octave 4 is 1 + 28 = 29.
    int step = ((letter - 92) % 7) + 1;
    return step + 7 * octave + itransp;
}

int nearestlevel(char letter, int levprev, int itransp) {
    // Octave 10 is a high starting point that keeps d positive, so that the division rounds down.
    // From 29 the letter g gives d = 75 - 29 = 46, then 46 - 49 = -3 and level 26, not the g four
    // steps above.
    int d = levelof(letter, 10, itransp) - levprev;
    return levprev + d - 7 * ((d + 3) / 7);
}

// A '7' becomes 9 and lower digits stand for themselves. A letter's number is its place in the
// string, where the two x fill places 7 and 8 so that f gives 9 as well; a letter not found gives
// 0.
int clefnumber(char c) {
    if (c <= '7') return c == '7' ? 9 : c - '0';
    static constexpr std::string_view letters = "tsmanrbxxf";
    std::size_t p = letters.find(c);
    return p == std::string_view::npos ? 0 : static_cast<int>(p);
}

// The leading blank lines up the pairs, so that halving the position gives a letter and its digit
// the same result: t and 0 stand at 14 and 15, both give 7 and so level 35. An unknown character
// gives 21.
int clefmidlevel(char c) {
    static constexpr std::string_view order = " b6r5n4a3m2s1t0f7";
    std::size_t p = order.find(c);
    int pos = p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
    return 2 * (pos / 2) + 21;
}

int clefchangemid(Io& io, const ScoreModel& sm, int iv, double t) {
    int n = sm.nclefch(iv);
    // The search runs backwards to find the latest change that is not after t. The tolerance lets
    // a change at the note's own time count despite rounding.
    for (int i = n; i >= 1; --i)
        if (sm.clefchtime(iv, i) - 0.001 < t) return sm.clefchmid(iv, i);
    conmsg(io, "Problem in ncmid()");
    throw RunStop{0, {}};
}

void resetvoice(ScoreModel& sm, int ivx) {
    sm.ivtime(ivx) = 0;
    sm.nn(ivx) = 0;
    sm.nfbeam(ivx) = 0;
    sm.nushift(ivx) = 0;
    sm.ndotsh(ivx) = 0;
    sm.notelev.clearrow(ivx);
    sm.notedur.clearrow(ivx);
    sm.flgrest.clearrow(ivx);
    sm.flgbeam.clearrow(ivx);
    sm.flgacc.clearrow(ivx);
    sm.flgchd.clearrow(ivx);
    sm.flgstem.clearrow(ivx);
    sm.flgorn.clearrow(ivx);
    for (int k = 1; k <= kMaxBlockBars; ++k) sm.ipbarend(ivx, k) = 0;
}

void resetstaff(ScoreModel& sm, const Header& hdr, int iv) {
    sm.nvmx(iv) = 1;
    sm.ivmx(iv, 1) = iv;
    resetvoice(sm, iv);
    // The clef in force must be read before the count and the first entry are overwritten below.
    // The count is 0 when startscore has just run.
    int mid = sm.nclefch(iv) == 0 ? clefmidlevel(hdr.cleflet(iv)) : sm.clefchmid(iv, sm.nclefch(iv));
    sm.nclefch(iv) = 1;
    sm.clefchtime.grow(iv, 1);
    sm.clefchmid.grow(iv, 1);
    sm.clefchtime(iv, 1) = 0.0;
    sm.clefchmid(iv, 1) = mid;
    if (iv == 1) sm.figflag.fill(false);
}

namespace {

// Slurs open at the end of a block go on into the next: their start marks
// stay, with note index 0, which no note has, so that only their end marks
// find them again.
void carryopenslurs(ScoreModel& sm) {
    keepslurentries(sm, [&sm](int i) { return bittest(sm.slurent(i), kSlurStartBit); });
    for (int i = 1; i <= sm.nslurent; ++i) sm.slurent(i) &= ~fieldmask(kSlurIpField);
    sm.slurpending.clear();
}

}  // namespace

void resetblocklists(ScoreModel& sm) {
    sm.nchd = 0;
    sm.crdnote.clear();
    sm.crdshift.clear();
    sm.crdorn.clear();
    carryopenslurs(sm);
    clearornamentlists(sm);
    sm.ngracegrp = 0;
    for (auto* l : {&sm.gracev, &sm.graceip, &sm.gracefirst, &sm.gracen, &sm.gracemult, &sm.gracelev, &sm.graceacc})
        l->clear();
    for (auto* l : {&sm.graceup, &sm.graceslur, &sm.gracex, &sm.graceafter}) l->clear();
    sm.gracesp.clear();
    sm.ngracenotes = 0;
    sm.npshift = 0;
    sm.nlit = 0;
    sm.nvolta = 0;
    sm.endsym = ' ';  // no end symbol until an "R" meets the block's last "/"
    sm.endsymnext = ' ';
    sm.mbrbar = 0;
    sm.mbrnbars = 0;
    sm.nbarv = 0;
    sm.iv = 1;
    sm.ivx = 1;
}

BlockEndMarks blockendmarks(const ScoreModel& sm) {
    BlockEndMarks m;
    for (int iv = 1; iv <= sm.nstaff; ++iv)
        m.keychange(iv) = bittest(sm.flgchd(iv, sm.nn(iv) + 1), kKeyChangeBit);
    const std::uint32_t w = sm.flgbeam(1, sm.nn(1) + 1);
    m.volta = w & (bitmask(kVoltaStartBit) | bitmask(kVoltaEndBit) | bitmask(kVoltaBoxBit));
    if (bittest(w, kVoltaStartBit) && sm.nvolta > 0) m.voltatext = sm.voltatext(sm.nvolta);
    return m;
}

void putblockendmarks(ScoreModel& sm, const BlockEndMarks& m) {
    for (int iv = 1; iv <= sm.nstaff; ++iv)
        if (m.keychange(iv)) bitset(sm.flgchd(iv, 1), kKeyChangeBit);
    sm.flgbeam(1, 1) |= m.volta;
    // Without a start bit there is no text to carry, and nvolta keeps the 0 that resetblocklists
    // gave it.
    if (!bittest(m.volta, kVoltaStartBit)) return;
    sm.nvolta = 1;
    sm.voltatext.grow(1);
    sm.voltatext(1) = m.voltatext;
}

void startscore(ScoreModel& sm, const Header& hdr) {
    sm.col = Line::length;
    sm.ch = ' ';
    sm.nstaff = hdr.nstaff;
    sm.nblock = 0;
    takemeterandkey(sm, hdr);
    sm.lenbarsav = hdr.lenbar;
    sm.lenpickup = hdr.lenpickup;
    sm.lenbar = hdr.lenpickup != 0 ? hdr.lenpickup : hdr.lenbar;
    sm.keysigold = hdr.keysig;
    sm.keyoffset = 0;
    sm.itransp = 0;
    sm.firstblock = true;
    sm.levprev = 29;
    sm.levlast.fill(29);
    sm.hadvoice2.fill(false);
    sm.staffsmall.fill(true);
    sm.nclefch.fill(0);
    sm.idurcode = 4;
    sm.dotq = 'x';
    sm.pairstate = 0;
    sm.ndigits = 0;
    sm.stemsticky = false;
    sm.ornrepeat = false;
    sm.ornsticky.fill(0);
    sm.grpshift = false;
    sm.midlinedown = false;
    sm.hpcresc = 0;
    sm.hpdecresc = 0;
    sm.infbeam = false;
    sm.endsym = ' ';
    sm.endsymnext = ' ';
}

void endvoiceoctave(ScoreModel& sm, int iv, bool secondvoice) {
    if (secondvoice) {
        sm.levlast(iv, 2) = sm.levprev;
        sm.hadvoice2(iv) = true;
        return;
    }
    // A staff's first voice ends before its second, so hadvoice2 still tells about the block
    // before. If that had no second voice, the second takes the first voice's old level, which
    // must be copied before levprev replaces it.
    if (!sm.hadvoice2(iv)) sm.levlast(iv, 2) = sm.levlast(iv, 1);
    sm.levlast(iv, 1) = sm.levprev;
    sm.hadvoice2(iv) = false;
}

void baraccount(ScoreModel& sm, int ivx, int dur) {
    sm.ivtime(ivx) += dur;
    // A zero duration must stop here, or an entry right after a full bar would pass the remainder
    // test and count that bar again.
    if (dur == 0) return;
    // Only the first block starts with the pickup bar.
    int offset = sm.firstblock ? sm.lenpickup : 0;
    // With a pickup of 16 and bars of 64, lenbar starts at 16, and ivtime 16 closes bar 1 and
    // switches lenbar to 64. The next bar closes at 80, since 80 - 16 = 64.
    if ((sm.ivtime(ivx) - offset) % sm.lenbar != 0) return;
    if (sm.nbarv >= kMaxBlockBars) internalstop("more than 15 bars in an input block");
    ++sm.nbarv;
    sm.ipbarend(ivx, sm.nbarv) = sm.nn(ivx);
    if (sm.firstblock && sm.lenpickup != 0 && sm.nbarv == 1) sm.lenbar = sm.lenbarsav;
}

int newusershift(ScoreModel& sm, int ivx) {
    const int k = ++sm.nushift(ivx);
    sm.ushift.grow(ivx, k);
    return k;
}

void growforcedbeams(ScoreModel& sm, int ivx, int n) {
    sm.fbstart.grow(ivx, n);
    sm.fbend.grow(ivx, n);
    sm.fbkind.grow(ivx, n);
}

int addchordnote(ScoreModel& sm) {
    sm.crdnote.append(0);
    sm.crdshift.append(0);
    sm.crdorn.append(0);
    return ++sm.nchd;
}

void clearornamentlists(ScoreModel& sm) {
    sm.ndynm = 0;
    sm.dynw.clear();
    sm.dynw2.clear();
    sm.ndyntxt = 0;
    sm.dyntxtw.clear();
    sm.dyntxt.clear();
    sm.nornsh = 0;
    sm.ornshw.clear();
    sm.ornshx.clear();
    sm.ntrl = 0;
    sm.trillv.clear();
    sm.trillip.clear();
    sm.trilllen.clear();
    sm.nbrcs = 0;
    sm.brcsw.clear();
    sm.narpsh = 0;
    sm.arpshv.clear();
    sm.arpship.clear();
    sm.arpshift.clear();
    sm.nfigr = 0;
    sm.figtime.clear();
    sm.figtext.clear();
    sm.figvoff.clear();
    sm.figoff.clear();
}

int addtrill(ScoreModel& sm, int ivx, int ip, double len) {
    sm.trillv.append(ivx);
    sm.trillip.append(ip);
    sm.trilllen.append(len);
    return ++sm.ntrl;
}

int adddynamic(ScoreModel& sm) {
    sm.dynw.append(0);
    sm.dynw2.append(0);
    return ++sm.ndynm;
}

int adddyntext(ScoreModel& sm) {
    sm.dyntxtw.append(0);
    sm.dyntxt.append(Text<128>{});
    return ++sm.ndyntxt;
}

int addornshift(ScoreModel& sm) {
    sm.ornshw.append(0);
    sm.ornshx.append(0.0);
    return ++sm.nornsh;
}

int addbreath(ScoreModel& sm) {
    sm.brcsw.append(0);
    return ++sm.nbrcs;
}

int addarpshift(ScoreModel& sm, int ivx, int ip, double shift) {
    sm.arpshv.append(ivx);
    sm.arpship.append(ip);
    sm.arpshift.append(shift);
    return ++sm.narpsh;
}

int addfigure(ScoreModel& sm) {
    sm.figtime.append(0.0);
    sm.figtext.append(Text<10>{});
    sm.figvoff.append(0.0);
    sm.figoff.append(0.0);
    return ++sm.nfigr;
}

// gracelev and graceacc are not extended here: they hold one entry per grace note and grow in
// addgracenote.
int addgracegroup(ScoreModel& sm) {
    for (auto* l : {&sm.gracev, &sm.graceip, &sm.gracefirst, &sm.gracen, &sm.gracemult}) l->append(0);
    for (auto* l : {&sm.graceup, &sm.graceslur, &sm.gracex, &sm.graceafter}) l->append(false);
    sm.gracesp.append(0.0);
    return ++sm.ngracegrp;
}

int gracegroup(const ScoreModel& sm, int ivx, int ip, bool after) {
    for (int g = 1; g <= sm.ngracegrp; ++g)
        if (sm.gracev(g) == ivx && sm.graceip(g) == ip && sm.graceafter(g) == after) return g;
    return 0;
}

int addgracenote(ScoreModel& sm) {
    sm.gracelev.append(0);
    sm.graceacc.append(0);
    return ++sm.ngracenotes;
}

}  // namespace qtv
