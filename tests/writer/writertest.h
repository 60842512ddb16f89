// A run set up for the second-pass writers: output mode on and the header
// copies of a small score filled in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/run.h"

namespace qtvtest {

struct Staffing {
    std::vector<int> staves;  // staves of each instrument
    std::string clefs;        // one clef letter per staff
};

inline std::unique_ptr<qtv::Run> writerrun(const Staffing& s, bool output = true) {
    auto run = std::make_unique<qtv::Run>();
    qtv::WriterState& ws = run->ws;
    ws.outputmode = output;
    run->tex.outputon = output;
    ws.noinst = static_cast<int>(s.staves.size());
    ws.nstaff = static_cast<int>(s.clefs.size());
    for (int i = 1; i <= ws.noinst; ++i) ws.nsperi(i) = s.staves[static_cast<std::size_t>(i - 1)];
    for (int k = 1; k <= ws.nstaff; ++k) ws.clefs(k) = s.clefs[static_cast<std::size_t>(k - 1)];
    ws.musicsize = 20;
    return run;
}

inline bool haslines(const std::vector<std::string>& body, const std::string& line) {
    for (const auto& l : body)
        if (l == line) return true;
    return false;
}

}  // namespace qtvtest
