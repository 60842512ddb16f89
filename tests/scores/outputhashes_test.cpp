// Every output byte of the whole-score cases and of the benchmark scores
// (bench/genscore.py: the four-staff score at the full store, the same with
// MIDI, the two-staff score of 1000 bars and of 200), compiled plainly and
// with -o, against hashes of what the program wrote before its compile
// was made faster: the exit status and FNV-1a hashes of the console, the
// error stream, the .tex, the .qtl, the .mid and "qtvaerr.dat". A failure
// means an output changed; tools/record-output-hashes records the table
// again, for a deliberate change only.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testutil.h"

namespace qtvtest {
namespace {

namespace fs = std::filesystem;

const fs::path kScores = fs::path(QTV_SOURCE_DIR) / "tests" / "scores";
const fs::path kBench = kScores / "outputhashes";

std::string fnv(const std::string& data) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char b : data) h = (h ^ b) * 0x100000001b3ULL;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

TEST(OutputHashes, TheHashIsFnv1a) {
    EXPECT_EQ(fnv(""), "cbf29ce484222325");
    EXPECT_EQ(fnv("a"), "af63dc4c8601ec8c");
}

std::string placeless(std::string text, const std::string& dir) {
    for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
        text.replace(at, dir.size(), "@DIR@");
    return text;
}

// A case of the table: its source and, per mode, what it must leave.
struct Recorded {
    std::string source;  // file name in its folder
    std::string sourcehash;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> modes;
};

std::map<std::string, Recorded> readtable() {
    std::map<std::string, Recorded> table;
    std::istringstream in(readfile(kBench / "hashes.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string name, mode, what, hash;
        f >> name >> mode >> what >> hash;
        if (mode == "source") {
            table[name].source = what;
            table[name].sourcehash = hash;
        } else {
            table[name].modes[mode].push_back({what, hash});
        }
    }
    return table;
}

// Compiles the case in a scratch folder as the recording tool does: a
// whole-score case with its neighbours (include files, "mods" named by
// QTVMODDIR) but not its expected outputs, a benchmark score alone.
std::vector<std::pair<std::string, std::string>> compiled(const std::string& name, const std::string& source,
                                                          const std::string& mode) {
    const bool bench = name.rfind("bench/", 0) == 0;
    const std::string job = name.substr(name.find('/') + 1);
    TempDir dir;
    if (bench) {
        fs::copy_file(kBench / source, dir / (job + ".qtv"));
    } else {
        for (const auto& e : fs::directory_iterator(kScores / job)) {
            const std::string f = e.path().filename().string();
            if (f == "qtvaerr.dat" || f == job + ".tex" || f == job + ".qtl" || f == job + ".con") continue;
            fs::copy(e.path(), dir / f, fs::copy_options::recursive);
        }
    }
    const std::string where = dir.path().string();
    const std::string moddir = fs::is_directory(dir / "mods") ? where + "/mods/" : "";
    std::vector<std::string> args = {job};
    if (mode == "opt") args.insert(args.begin(), "-o");
    Result r = runinprocess(dir.path(), args, "", moddir);
    std::vector<std::pair<std::string, std::string>> got = {{"status", std::to_string(r.status)},
                                                            {"console", fnv(placeless(r.out, where))},
                                                            {"errors", fnv(placeless(r.err, where))}};
    for (const std::string& f : {job + ".tex", job + ".qtl", job + ".mid", std::string("qtvaerr.dat")}) {
        if (!fs::exists(dir / f)) {
            got.push_back({f, "absent"});
            continue;
        }
        std::string data = readfile(dir / f);
        got.push_back({f, fnv(f.ends_with(".mid") ? data : placeless(data, where))});
    }
    return got;
}

TEST(OutputHashes, EveryOutputIsAsRecorded) {
    const auto table = readtable();
    // The table covers the benchmark scores and every whole-score case
    // present when it was recorded.
    ASSERT_TRUE(table.count("bench/duo"));
    ASSERT_TRUE(table.count("bench/bigmidi"));
    ASSERT_GE(table.size(), 30u);
    for (const auto& [name, rec] : table) {
        SCOPED_TRACE(name);
        const fs::path src = name.rfind("bench/", 0) == 0 ? kBench / rec.source
                                                          : kScores / name.substr(7) / rec.source;
        ASSERT_TRUE(fs::exists(src)) << src;
        if (fnv(readfile(src)) != rec.sourcehash) {
            ADD_FAILURE() << "the score changed since the outputs were recorded";
            continue;
        }
        for (const auto& [mode, expected] : rec.modes) {
            SCOPED_TRACE(mode);
            EXPECT_EQ(compiled(name, rec.source, mode), expected);
        }
    }
}

}  // namespace
}  // namespace qtvtest
