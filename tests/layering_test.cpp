// The layering of the source tree: the files of each folder under src/ may
// include only the headers of the folders listed for it, so that the first
// pass never reaches into the second, the tables stay below everything, and
// a rule both passes apply lives below both. A new folder must be entered
// here before its files build cleanly against this check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>>& mayuse() {
    static const std::map<std::string, std::set<std::string>> rules = {
        {"include", {}},
        {"source", {"include"}},
        {"spacing", {"include", "source"}},
        {"midi", {"include", "source"}},
        {"language", {"include", "source", "midi"}},
        {"layout", {"include", "source", "language", "spacing"}},
        {"bar", {"include", "source", "language", "midi", "spacing", "decor"}},
        {"decor", {"include", "source", "language", "spacing", "bar"}},
        {"musicxml", {"include", "source", "language", "spacing", "bar"}},
        {"writer", {"include", "source", "language", "layout", "midi", "spacing", "bar", "decor", "musicxml"}},
        {"driver",
         {"include", "source", "language", "layout", "midi", "spacing", "bar", "decor", "writer", "musicxml"}},
    };
    return rules;
}

// The folder under src/ that holds p, or "" when p lies outside src/.
std::string folderof(const fs::path& src, const fs::path& p) {
    const fs::path rel = fs::weakly_canonical(p).lexically_relative(fs::weakly_canonical(src));
    if (rel.empty() || *rel.begin() == "..") return "";
    return rel.begin()->string();
}

// Every include of a project header that breaks the rules, as
// "file:line: folder may not include target".
std::vector<std::string> violations(const fs::path& src) {
    std::vector<std::string> found;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const fs::path file = entry.path();
        if (file.extension() != ".h" && file.extension() != ".cpp") continue;
        const std::string from = folderof(src, file);
        const std::string where = file.lexically_relative(src).string();
        auto rule = mayuse().find(from);
        if (rule == mayuse().end()) {
            found.push_back(where + ": the folder \"" + from + "\" has no layering rule");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int lineno = 1; std::getline(in, line); ++lineno) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            // Quoted includes resolve beside the file first, then from src/.
            fs::path target = file.parent_path() / m[1].str();
            if (!fs::exists(target)) target = src / m[1].str();
            const std::string to = folderof(src, target);
            if (to.empty() || to == from || rule->second.count(to) > 0) continue;
            found.push_back(where + ":" + std::to_string(lineno) + ": " + from + "/ may not include " +
                            m[1].str());
        }
    }
    return found;
}

TEST(Layering, EveryIncludeKeepsToTheFoldersRules) {
    const fs::path src = fs::path(QTV_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    std::string report;
    for (const std::string& v : violations(src)) report += v + "\n";
    EXPECT_TRUE(report.empty()) << report;
}

// The checker itself: a tree with one allowed and two forbidden includes,
// one written relative to the file and one from src/.
TEST(Layering, ForbiddenIncludesAreFound) {
    qtvtest::TempDir root;
    const fs::path src = root / "src";
    for (const char* d : {"layout", "writer", "source"}) fs::create_directories(src / d);
    std::ofstream(src / "writer" / "secondpass.h") << "#pragma once\n";
    std::ofstream(src / "source" / "format.h") << "#pragma once\n";
    std::ofstream(src / "layout" / "systems.cpp")
        << "#include \"../source/format.h\"\n#include \"../writer/secondpass.h\"\n#include \"writer/secondpass.h\"\n";
    const std::vector<std::string> found = violations(src);
    const std::vector<std::string> want = {
        "layout/systems.cpp:2: layout/ may not include ../writer/secondpass.h",
        "layout/systems.cpp:3: layout/ may not include writer/secondpass.h",
    };
    EXPECT_EQ(found, want);
}

}  // namespace
