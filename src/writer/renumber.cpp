#include "renumber.h"

#include <algorithm>

#include "../language/model.h"

namespace qtv {

namespace {

// Only the slots a note table has filled move; the rest hold defaults.
void shiftvoice(ScoreModel& sm, int ivx, int d) {
    sm.notelev.shiftrowwith(ivx, d, sm.notedur, sm.flgrest, sm.flgbeam, sm.flgacc, sm.flgchd, sm.flgstem, sm.flgorn);
    if (ivx == 1) sm.figflag.shiftdown(d);
}

// A clef list keeps the clef in force at the bar start as its first entry
// (time 0) and the later changes, with times counted from the bar start.
void shiftclefs(ScoreModel& sm, int iv, int prevlen) {
    int n = sm.nclefch(iv);
    int keep = 1;
    for (int k = 1; k <= n; ++k)
        if (sm.clefchtime(iv, k) - prevlen <= 0.0) keep = k;
    int out = 0;
    for (int k = keep; k <= n; ++k) {
        ++out;
        sm.clefchtime(iv, out) = std::max(sm.clefchtime(iv, k) - prevlen, 0.0);
        sm.clefchmid(iv, out) = sm.clefchmid(iv, k);
    }
    sm.nclefch(iv) = out;
}

// Lowers a packed note index; entries of earlier bars end at 0, which no
// note of the bar has.
void lowerpacked(Io& io, std::uint32_t& word, BitField ipfield, int d) {
    long ip = static_cast<long>(readbits(word, ipfield)) - d;
    setbits(io, word, ipfield, std::max(ip, 0L));
}

}  // namespace

int notesbefore(const ScoreModel& sm, int ivx, int ibar) {
    if (ibar < 2) return 0;
    int before = ibar >= 3 ? sm.ipbarend(ivx, ibar - 2) : 0;
    return sm.ipbarend(ivx, ibar - 1) - before;
}

void renumberbar(const SecondPassContext& ctx, int ibar, int prevlen) {
    ScoreModel& sm = ctx.sm;
    Io& io = ctx.io;
    Table<int, kMaxVoices> shifts;
    // The shift of a voice named in a list entry; none for a voice not in use.
    auto d = [&shifts](long ivx) { return ivx >= 1 && ivx <= kMaxVoices ? shifts(ivx) : 0; };
    for (int iv = 1; iv <= sm.nstaff; ++iv) {
        for (int k = 1; k <= sm.nvmx(iv); ++k) {
            int ivx = sm.ivmx(iv, k);
            shifts(ivx) = notesbefore(sm, ivx, ibar);
            shiftvoice(sm, ivx, shifts(ivx));
        }
        shiftclefs(sm, iv, prevlen);
    }
    for (int i = 1; i <= sm.nchd; ++i)
        lowerpacked(io, sm.crdnote(i), kCrdIpField, d(readfield(sm.crdnote(i), kCrdVoiceField)));
    for (int i = 1; i <= sm.nornsh; ++i)
        lowerpacked(io, sm.ornshw(i), kOrnShIpField, d(readfield(sm.ornshw(i), kOrnShVoiceField)));
    for (int i = 1; i <= sm.ndynm; ++i)
        lowerpacked(io, sm.dynw(i), kDynIpField, d(readfield(sm.dynw(i), kDynVoiceField)));
    for (int i = 1; i <= sm.ndyntxt; ++i)
        lowerpacked(io, sm.dyntxtw(i), kDynIpField, d(readfield(sm.dyntxtw(i), kDynVoiceField)));
    for (int i = 1; i <= sm.nbrcs; ++i)
        lowerpacked(io, sm.brcsw(i), kBrcIpField, d(readfield(sm.brcsw(i), kBrcVoiceField)));
    for (int i = 1; i <= sm.nslurent; ++i) {
        int staff = readfield(sm.slurent(i), kSlurStaffField);
        int voice = readfield(sm.slurent(i), kSlurVoiceField) + 1;
        if (staff < 1 || staff > sm.nstaff || voice > sm.nvmx(staff)) continue;
        lowerpacked(io, sm.slurent(i), kSlurIpField, d(sm.ivmx(staff, voice)));
    }
    for (int i = 1; i <= sm.ngracegrp; ++i) sm.graceip(i) -= d(sm.gracev(i));
    for (int i = 1; i <= sm.ntrl; ++i) sm.trillip(i) -= d(sm.trillv(i));
    for (int i = 1; i <= sm.narpsh; ++i) sm.arpship(i) -= d(sm.arpshv(i));
    for (int i = 1; i <= sm.nlit; ++i) sm.litip(i) -= d(sm.litv(i));
}

}  // namespace qtv
