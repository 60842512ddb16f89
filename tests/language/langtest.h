// A compile state for the language tests: a source loaded into the store,
// the console captured, and the error file written into a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "include/run.h"
#include "include/runstop.h"
#include "source/store.h"
#include "testutil.h"

namespace langtest {

struct Rig {
    qtvtest::TempDir dir;
    std::ostringstream out;
    std::unique_ptr<qtv::Run> run = std::make_unique<qtv::Run>();

    explicit Rig(const std::string& source) {
        run->io.out = &out;
        run->io.workdir = dir.path();
        run->io.log.open(dir / "job.qtl");
        std::istringstream in(source);
        qtv::loadsource(run->io, run->src, in);
        run->src.srctotal = run->src.srcpos;
        run->src.srcnext = 1;
        run->src.srcpos = 0;
    }

    // Runs f; the exit status of a stop, or -1 when it returned normally.
    int attempt(const std::function<void()>& f) {
        try {
            f();
        } catch (const qtv::RunStop& s) {
            return s.status;
        }
        return -1;
    }

    std::vector<std::string> console() const { return qtvtest::splitlines(out.str()); }
    std::string errfile() { return qtvtest::readfile(dir / "qtvaerr.dat"); }
    std::string log() {
        run->io.log.flush();
        return qtvtest::readfile(dir / "job.qtl");
    }
};

// The line "ERROR in line L, bar B <message>" of a console report.
inline std::string errorhead(int line, int bar, const std::string& msg) {
    return " ERROR in line " + std::to_string(line) + ", bar " + std::to_string(bar) + " " + msg;
}

// The column marked by the "v" line of a console report (0 when none).
inline int markedcolumn(const std::vector<std::string>& con) {
    for (std::size_t i = 0; i + 1 < con.size(); ++i)
        if (con[i].rfind(" ERROR in line", 0) == 0) return static_cast<int>(con[i + 1].size()) - 1;
    return 0;
}

inline std::string errorline(const std::vector<std::string>& con) {
    for (const auto& l : con)
        if (l.rfind(" ERROR in line", 0) == 0) return l;
    return {};
}

}  // namespace langtest

#include "language/blockparser.h"
#include "language/header.h"
#include "language/notereader.h"

namespace langtest {

// Header of a one-staff score in 4/4 (four lines), and of n staves.
inline std::string header(int nstaff = 1, const std::string& meter = "4 4 4 4", const std::string& pickup = "0") {
    std::string clefs(static_cast<std::size_t>(nstaff), 't');
    return std::to_string(nstaff) + " 1 " + meter + " " + pickup + " 0 1 1 20 0\nPiano\n" + clefs + "\n./\n";
}

// The first pass over every block, as its driver runs it. Returns the stop
// status, or -1 when the source was read to its end.
inline int firstpassblocks(Rig& rig) {
    qtv::Run& run = *rig.run;
    return rig.attempt([&] {
        qtv::readheader(run.io, run.src, run.hdr);
        qtv::startfirstpass(run);
        for (;;) {
            qtv::resetfpblock(run);
            while (qtv::blockparse(run)) {
            }
            if (run.fp.endofsource) break;
            run.fp.ibarcnt += run.fp.nbarblock;
        }
    });
}

// The first pass over the first nblocks blocks only, leaving the tables of
// the last one.
inline int firstpassblock(Rig& rig, int nblocks = 1) {
    qtv::Run& run = *rig.run;
    return rig.attempt([&] {
        qtv::readheader(run.io, run.src, run.hdr);
        qtv::startfirstpass(run);
        for (int b = 1; b <= nblocks; ++b) {
            if (b > 1) run.fp.ibarcnt += run.fp.nbarblock;
            qtv::resetfpblock(run);
            while (qtv::blockparse(run)) {
            }
        }
    });
}

// The second pass's note reader over the blocks, after a clean first pass;
// each block is handed to onblock once read.
inline int secondpassblocks(Rig& rig, const std::function<void(int)>& onblock = {}) {
    qtv::Run& run = *rig.run;
    return rig.attempt([&] {
        qtv::startnotereader(run);
        for (int b = 1;; ++b) {
            qtv::resetblock(run);
            if (!qtv::readblock(run)) break;
            if (onblock) onblock(b);
        }
    });
}

// A source whose first pass must accept its blocks (column 0) or refuse
// them with message, marked at line and column.
inline void expectfirstpass(const std::string& source, int line, int column, const std::string& message) {
    Rig rig(source);
    int status = firstpassblocks(rig);
    auto con = rig.console();
    if (column == 0) {
        EXPECT_EQ(status, -1) << rig.out.str();
        return;
    }
    EXPECT_EQ(status, 1);
    std::string head = errorline(con);
    EXPECT_EQ(head.substr(0, head.find(", bar")), " ERROR in line " + std::to_string(line));
    EXPECT_EQ(head.substr(head.find(' ', head.find(", bar") + 6) + 1), message);
    EXPECT_EQ(markedcolumn(con), column);
}

}  // namespace langtest
