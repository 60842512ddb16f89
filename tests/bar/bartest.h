// A hand-filled score model for one bar, for the tests of the timeline and
// the bar writer: staves with their clefs, voices with their notes.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bar/makeabar.h"
#include "bar/timeline.h"
#include "include/run.h"

namespace qtvtest {

// One note or rest of a voice: duration, level (or rest code), flags.
struct N {
    int dur = 16;
    int level = 29;
    bool rest = false;
    std::uint32_t flgbeam = 0;
    std::uint32_t flgrest = 0;
    std::uint32_t flgacc = 0;
    std::uint32_t flgorn = 0;
    std::uint32_t flgstem = 0;
};
inline N note(int dur, int level, std::uint32_t flgbeam = 0) { return N{dur, level, false, flgbeam}; }
inline N rest(int dur, int code = 0, std::uint32_t flgbeam = 0) { return N{dur, code, true, flgbeam}; }
constexpr std::uint32_t bit(int n) { return std::uint32_t{1} << n; }
// Option "a": the note stays out of automatic beams, so it is written alone.
constexpr std::uint32_t kNoBeam = std::uint32_t{1} << 18;

struct BarFixture {
    std::unique_ptr<qtv::Run> run = std::make_unique<qtv::Run>();
    std::ostringstream console;

    // nstaff staves of one voice each, treble clef, bar length lenbar.
    BarFixture(const BarFixture&) = delete;
    BarFixture& operator=(const BarFixture&) = delete;
    explicit BarFixture(int nstaff, int lenbar = 64) {
        qtv::Run& r = *run;
        r.io.out = &console;
        r.sm.nstaff = nstaff;
        for (int iv = 1; iv <= nstaff; ++iv) {
            r.sm.nvmx(iv) = 1;
            r.sm.ivmx(iv, 1) = iv;
            clef(iv, 35);
            r.bs.setup.staffsep(iv) = '&';
        }
        r.sm.lenbar = lenbar;
        r.bs.setup.lenbar = lenbar;
        r.bs.setup.lenregular = lenbar;
        r.tex.outputon = true;
        // A roomy system: 10 points per spacing unit, note heads 6 points
        // wide, so that only a bar crowded on purpose needs extra skips.
        r.bs.setup.unitpt = 10.0;
        r.bs.setup.headwidthpt = 6.0;
        r.sm.staffsmall.fill(true);  // normal-size staves, as a score starts
    }
    void clef(int iv, int mid) {
        run->sm.nclefch(iv) = 1;
        run->sm.clefchtime.grow(iv, 1);
        run->sm.clefchtime(iv, 1) = 0.0;
        run->sm.clefchmid.grow(iv, 1);
        run->sm.clefchmid(iv, 1) = mid;
    }
    // Gives staff iv its second voice, index ivx.
    void secondvoice(int iv, int ivx) {
        run->sm.nvmx(iv) = 2;
        run->sm.ivmx(iv, 2) = ivx;
    }
    // The notes of voice ivx in bar 1.
    void voice(int ivx, const std::vector<N>& notes) {
        qtv::ScoreModel& sm = run->sm;
        int ip = 0;
        for (const N& n : notes) {
            ++ip;
            sm.notedur(ivx, ip) = n.dur;
            sm.notelev(ivx, ip) = n.level;
            sm.flgbeam(ivx, ip) = n.flgbeam;
            sm.flgrest(ivx, ip) = n.flgrest | (n.rest ? 1u : 0u);
            sm.flgacc(ivx, ip) = n.flgacc;
            sm.flgorn(ivx, ip) = n.flgorn;
            sm.flgstem(ivx, ip) = n.flgstem;
        }
        sm.ipbarend(ivx, 1) = ip;
    }
    // Runs the timeline and the bar writer; returns the TeX lines written.
    std::vector<std::string> bar() {
        qtv::bartimeline(*run);
        qtv::makeabar(*run);
        return run->tex.body;
    }
};

}  // namespace qtvtest
