// A whole compile of a small score for the slur tests, run the way the
// driver runs it, optionally with postscript slurs switched on after the
// first pass (as "Ap" leaves it), so that one source serves both forms.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "include/run.h"
#include "include/runstop.h"
#include "layout/firstpass.h"
#include "midi/midifile.h"
#include "midi/recorder.h"
#include "source/outfiles.h"
#include "source/store.h"
#include "testutil.h"
#include "writer/secondpass.h"

namespace slurtest {

struct Compiled {
    qtvtest::TempDir dir;
    std::ostringstream out;
    std::unique_ptr<qtv::Run> run = std::make_unique<qtv::Run>();
    int status = 0;

    Compiled(const std::string& source, bool psslurs = false) {
        qtv::Run& r = *run;
        r.io.out = &out;
        r.io.workdir = dir.path();
        r.io.log.open(dir / "job.qtl");
        r.job.jobname.assign("job");
        r.job.jobnamelen = 3;
        std::istringstream in(source);
        qtv::loadsource(r.io, r.src, in);
        try {
            bool firstcall = true;
            qtv::firstpass(r, firstcall);
            if (psslurs) r.opt.fontslur = false;
            if (r.midi.midion) qtv::assignchan(r.io, r.midi, r.hdr.nstaff);
            qtv::secondpass(r, true);
            if (r.midi.midion) qtv::writemidifile(r.io, r.midi, r.job, r.hdr);
            qtv::commitoutputs(r.io);
        } catch (const qtv::RunStop& s) {
            status = s.status;
            qtv::discardoutputs(r.io);
        }
        r.io.log.close();
    }

    // The body lines from "% Bar count 1" up to "\Endpiece", without it.
    std::vector<std::string> bars() const {
        const auto& b = run->tex.body;
        std::vector<std::string> lines;
        bool in = false;
        for (const auto& l : b) {
            if (l == "% Bar count 1") in = true;
            if (l == "\\Endpiece") break;
            if (in) lines.push_back(l);
        }
        return lines;
    }
    std::vector<std::string> console() const { return qtvtest::splitlines(out.str()); }
    std::string log() const { return qtvtest::readfile(dir / "job.qtl"); }
};

// A one-staff treble score in 4/4 on one system (nsyst systems), with the
// given blocks.
inline std::string score(const std::string& music, int nsyst = 1) {
    return "1 1 4 4 4 4 0 0 1 " + std::to_string(nsyst) + " 20 0\nPiano\nt\n./\n" + music;
}

// The TeX of bar n as one text: its lines joined, with the "%" that ends a
// broken line taken off, so that an expected text does not depend on where
// the output line breaks.
inline std::string bartext(const Compiled& c, int n) {
    std::string text;
    bool in = false;
    for (const auto& l : c.run->tex.body) {
        if (l.rfind("% Bar count ", 0) == 0) {
            in = l == "% Bar count " + std::to_string(n);
            continue;
        }
        if (l == "\\Endpiece") break;
        if (!in) continue;
        text += !l.empty() && l.back() == '%' ? l.substr(0, l.size() - 1) : l;
    }
    return text;
}

// Bar n of the one-staff score of the given blocks, which must compile.
inline std::string compiled(const std::string& music, int bar = 1) {
    Compiled c(score(music));
    EXPECT_EQ(c.status, 0) << c.out.str();
    return bartext(c, bar);
}

}  // namespace slurtest
