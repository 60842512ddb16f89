// The optimisation's shortcuts: later runs of the first pass take over what
// the first of them read from the source and lay out only the systems, and
// measuring runs of a piece whose extra space the layout records and the
// bar-start checks settle compute it from them instead of typesetting.
// Whole -o searches over the benchmark score of 200 bars and every
// whole-score case, once so and once reading and typesetting the whole
// source every time, must measure every trial alike, to the last bit, and
// end alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "include/run.h"
#include "layout/firstpass.h"
#include "layout/optimise.h"
#include "source/store.h"
#include "testutil.h"
#include "writer/secondpass.h"

namespace {

namespace fs = std::filesystem;

const fs::path kScores = fs::path(QTV_SOURCE_DIR) / "tests" / "scores";

// Everything a search leaves: each trial's bars and points per unit, the
// console, the TeX body of the final run, and the stop status (-1 when the
// run ended normally).
struct Search {
    std::vector<std::vector<double>> trials;
    std::string console;
    std::vector<std::string> tex;
    int status = -1;
    int fromrecords = 0;  // trials measured from the records
    bool keptfirst = false;  // the first reading serves the later runs
};

Search search(const fs::path& dir, const std::string& job, bool shortcuts) {
    auto run = std::make_unique<qtv::Run>();
    std::istringstream in;
    std::ostringstream out, err;
    run->io.in = &in;
    run->io.out = &out;
    run->io.err = &err;
    run->io.workdir = dir;
    if (fs::is_directory(dir / "mods")) run->io.qtvmoddir = (dir / "mods").string() + "/";
    run->job.jobname.assign(job);
    run->job.jobnamelen = static_cast<int>(job.size());
    run->job.srcfilename.assign(job + ".qtv");
    run->job.optimflag = true;
    run->src.srcname = job + ".qtv";
    Search s;
    try {
        std::ifstream file(dir / (job + ".qtv"), std::ios::binary);
        qtv::loadsource(run->io, run->src, file);
        bool firstcall = true;
        qtv::firstpass(*run, firstcall);
        s.keptfirst = run->lay.replay.ready;
        run->midi.midion = false;
        qtv::Run& r = *run;
        qtv::OptimisePasses passes{
            [&r, shortcuts](bool& first) {
                // Without them every run reads the whole source.
                if (!shortcuts) r.lay.replay = qtv::FirstPassReplay{};
                qtv::firstpass(r, first);
            },
            [&r, &s, shortcuts] {
                // ... and typesets it.
                if (!shortcuts) {
                    r.ws.fromrecords = qtv::RecordMeasure{};
                    r.ws.lay.headtext.clear();
                }
                else if (!s.trials.empty()) s.fromrecords += r.ws.fromrecords.ready ? 1 : 0;
                qtv::secondpass(r, false);
                std::vector<double> ppu;
                for (int k = 1; k <= r.lay.nsyst; ++k) ppu.push_back(r.ws.sysppu(k));
                s.trials.push_back(ppu);
                return ppu;
            },
            [&r] { qtv::secondpass(r, true); }};
        qtv::optimise(run->io, run->lay, firstcall, passes);
        s.tex = run->tex.body;
    } catch (const qtv::RunStop& stop) {
        s.status = stop.status;
    }
    s.console = out.str();
    return s;
}

Search expectalike(const fs::path& dir, const std::string& job, std::size_t& searched, int& fromrecords) {
    Search full = search(dir, job, false);
    Search replayed = search(dir, job, true);
    EXPECT_EQ(replayed.status, full.status);
    EXPECT_EQ(replayed.console, full.console);
    EXPECT_EQ(replayed.tex, full.tex);
    EXPECT_EQ(replayed.trials.size(), full.trials.size());
    if (replayed.trials.size() != full.trials.size()) return replayed;
    for (std::size_t t = 0; t < full.trials.size(); ++t) {
        SCOPED_TRACE("trial " + std::to_string(t + 1));
        // Exact equality: the same arithmetic on the same values.
        EXPECT_EQ(replayed.trials[t], full.trials[t]);
    }
    if (full.trials.size() > 1) ++searched;
    EXPECT_EQ(full.fromrecords, 0);
    fromrecords += replayed.fromrecords;
    return replayed;
}

TEST(OptimiseReplay, EveryTrialMeasuresAsWhenTheSourceIsReadAgain) {
    std::size_t searched = 0;
    int fromrecords = 0;
    {
        qtvtest::TempDir dir;
        fs::copy_file(kScores / "outputhashes" / "duo200.src", dir / "duo200.qtv");
        SCOPED_TRACE("duo200");
        Search s = expectalike(dir.path(), "duo200", searched, fromrecords);
        // Read once: its first reading wrote nothing.
        EXPECT_TRUE(s.keptfirst);
    }
    {
        // The reading warns (the source does not end with "/") on every run
        // of the first pass, so the log holds the warning once per trial.
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "warn.qtv",
                           "1 1 4 4 4 4 0 0 1 3 20 0.0\nPiano\nt\n./\n"
                           "c8 d e f g a b c | c4 d e f | c0 | c2 d | c4 d e f | c8 d e f g a b c | c2 d | c0\n");
        SCOPED_TRACE("warn");
        expectalike(dir.path(), "warn", searched, fromrecords);
        Search s = search(dir.path(), "warn", true);
        std::size_t warnings = 0;
        for (std::size_t at = s.console.find(" WARNING:"); at != std::string::npos;
             at = s.console.find(" WARNING:", at + 1))
            ++warnings;
        // The first run, each of the two trials and the final run: the
        // first reading is not the one kept.
        EXPECT_EQ(warnings, 4u);
        EXPECT_FALSE(s.keptfirst);
        EXPECT_EQ(s.trials.size(), 3u);
    }
    {
        // Crowded 32nds with accidentals: extra skips whose need depends on
        // the spacing of the system they fall in, so the records alone do
        // not give the measure.
        std::string music;
        const std::string letters = "cdefgab", accs = "sfn";
        for (int bar = 0; bar < 24; ++bar) {
            for (int i = 0; i < 32; ++i) {
                if (bar % 3 == 1 && i > 0) break;
                music += letters[static_cast<std::size_t>((bar * 5 + i * 3) % 7)];
                music += accs[static_cast<std::size_t>((bar + i) % 3)];
                if (i == 0) music += bar % 3 == 1 ? "0" : "3";
                music += i == 15 ? '\n' : ' ';
            }
            music += bar % 2 ? "/\n" : "|\n";
        }
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "skips.qtv", "1 1 4 4 4 4 0 0 1 4 20 0.0\nPiano\nt\n./\n" + music);
        SCOPED_TRACE("skips");
        Search s = expectalike(dir.path(), "skips", searched, fromrecords);
        bool skips = false;
        for (const std::string& line : s.tex) skips = skips || line.find("\\ask") != std::string::npos;
        EXPECT_TRUE(skips);
        EXPECT_GE(s.trials.size(), 3u);
    }
    {
        // Repeats and double bars: their width counts only inside a system.
        std::string music;
        for (int block = 0; block < 8; ++block)
            music += std::string(block % 2 ? "c8 d e f g a b c | c4 d e f" : "c2 d | c0 | c4 d e f") +
                     (block % 3 == 0 ? " Rr /\n" : block % 3 == 1 ? " Rd /\n" : " Rl /\n");
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "repeats.qtv", "1 1 4 4 4 4 0 0 1 5 20 0.0\nPiano\nt\n./\n" + music);
        SCOPED_TRACE("repeats");
        Search s = expectalike(dir.path(), "repeats", searched, fromrecords);
        EXPECT_GE(s.trials.size(), 3u);
    }
    for (const auto& e : fs::directory_iterator(kScores)) {
        if (!e.is_directory()) continue;
        const std::string job = e.path().filename().string();
        if (!fs::exists(e.path() / (job + ".qtv"))) continue;
        SCOPED_TRACE(job);
        qtvtest::TempDir dir;
        for (const auto& f : fs::directory_iterator(e.path())) {
            const std::string name = f.path().filename().string();
            if (name == "qtvaerr.dat" || name == job + ".tex" || name == job + ".qtl") continue;
            fs::copy(f.path(), dir / name, fs::copy_options::recursive);
        }
        expectalike(dir.path(), job, searched, fromrecords);
    }
    // The comparison is worth something only if searches made trials, and
    // some of them from the records.
    EXPECT_GE(searched, 3u);
    EXPECT_GE(fromrecords, 100);
}

}  // namespace
