// Builders of synthetic bars and layouts for the layout tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <sstream>
#include <vector>

#include "include/layout.h"
#include "include/source.h"
#include "layout/systems.h"

namespace layouttest {

// A layout with the first-pass start values (no requests, no fixed space).
inline std::unique_ptr<qtv::Layout> freshlayout() {
    auto lay = std::make_unique<qtv::Layout>();
    qtv::resetlayout(*lay);
    return lay;
}

// One bar of voices given as duration lists; flags per note may be added.
inline std::unique_ptr<qtv::BarNotes> bar(std::initializer_list<std::vector<int>> voices) {
    auto b = std::make_unique<qtv::BarNotes>();
    for (const auto& v : voices) {
        ++b->nvoices;
        b->nnotes(b->nvoices) = static_cast<int>(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) b->dur(b->nvoices, static_cast<long>(i + 1)) = v[i];
    }
    return b;
}

// Console and log sink for the operations under test.
struct Sink {
    std::ostringstream out;
    qtv::Io io;
    Sink() { io.out = &out; }
};

}  // namespace layouttest
