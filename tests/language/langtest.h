// A compile state for the language tests: a source loaded into the store,
// the console captured, and the error file written into a scratch folder.
#pragma once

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
