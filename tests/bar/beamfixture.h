// A hand-filled bar for the beam tests: one voice's notes with their
// durations, levels and flags, and a clock giving their times and places.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "bar/beams.h"
#include "language/model.h"

namespace qtvtest {

struct BeamNote {
    int dur;        // notedur: 0 inside an xtuplet, the total on its last note
    int lev = 35;   // pitch level (rest position for rests)
    bool rest = false;
};

// Times come from the durations (an xtuplet's notes share its total evenly);
// xpos is the start time unless set otherwise.
class TableClock : public qtv::BarClock {
   public:
    qtv::Table<int, 14> n;
    qtv::Table2<double, 14, 201> st, sd, xp;
    int nnotes(int ivx) const override { return n(ivx); }
    double start(int ivx, int ip) const override { return st(ivx, ip); }
    double sound(int ivx, int ip) const override { return sd(ivx, ip); }
    double xpos(int ivx, int ip) const override { return xp(ivx, ip); }
    // Every note's section has columns this wide.
    double column = 1.0;
    double colwidth(int, int) const override { return column; }
};

// A one-staff treble score in the given bar length, with console output
// captured.
struct BeamBar {
    qtv::Run run;
    TableClock clk;
    std::ostringstream out;

    explicit BeamBar(int lenbar, int nstaff = 1) {
        run.io.out = &out;
        auto& sm = run.sm;
        sm.nstaff = nstaff;
        sm.lenbar = lenbar;
        run.bs.setup.lenbar = lenbar;
        for (int iv = 1; iv <= nstaff; ++iv) {
            sm.nvmx(iv) = 1;
            sm.ivmx(iv, 1) = iv;
            sm.nclefch(iv) = 1;
            sm.clefchtime.grow(iv, 1);
            sm.clefchtime(iv, 1) = 0.0;
            sm.clefchmid.grow(iv, 1);
            sm.clefchmid(iv, 1) = 35;
        }
    }

    void voice(int ivx, const std::vector<BeamNote>& notes) {
        auto& sm = run.sm;
        clk.n(ivx) = static_cast<int>(notes.size());
        double t = 0.0;
        int ip = 0;
        while (ip < static_cast<int>(notes.size())) {
            int k = ip;
            while (k < static_cast<int>(notes.size()) && notes[k].dur == 0) ++k;
            int count = k - ip + 1;
            double each = static_cast<double>(notes[k].dur) / count;
            for (int j = ip; j <= k; ++j) {
                sm.notedur(ivx, j + 1) = notes[j].dur;
                sm.notelev(ivx, j + 1) = notes[j].lev;
                if (notes[j].rest) qtv::bitset(sm.flgrest(ivx, j + 1), qtv::kRestBit);
                clk.st(ivx, j + 1) = t;
                clk.sd(ivx, j + 1) = count > 1 ? each : notes[j].dur;
                clk.xp(ivx, j + 1) = t;
                t += clk.sd(ivx, j + 1);
            }
            ip = k + 1;
        }
    }

    // A second voice on staff iv, with voice index ivx.
    void secondvoice(int iv, int ivx) {
        run.sm.nvmx(iv) = 2;
        run.sm.ivmx(iv, 2) = ivx;
    }

    void forced(int ivx, double start, double end, char kind = 'x') {
        auto& sm = run.sm;
        int k = ++sm.nfbeam(ivx);
        sm.fbstart.grow(ivx, k);
        sm.fbstart(ivx, k) = start;
        sm.fbend.grow(ivx, k);
        sm.fbend(ivx, k) = end;
        sm.fbkind.grow(ivx, k);
        sm.fbkind(ivx, k) = kind;
    }

    int field(int ivx, int ip) { return qtv::beamfield(run.sm, ivx, ip); }

    // The voice's beams as "first-last dir" items.
    std::string beams(int ivx) {
        std::string s;
        for (int ib = 1; ib <= run.bm.nbeams(ivx); ++ib) {
            if (!s.empty()) s += ' ';
            s += std::to_string(run.bm.beamfirst(ivx, ib)) + "-" +
                 std::to_string(run.bm.beamlast(ivx, ib)) + run.bm.beamdir(ivx, ib);
        }
        return s;
    }
};

}  // namespace qtvtest
