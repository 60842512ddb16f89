// Every seed score of the fuzzer, compiled in-process with and without
// "-o": each run ends with status 0 or with status 1 after a message, never
// with an internal stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testutil.h"

using qtvtest::readfile;
using qtvtest::runinprocess;
using qtvtest::TempDir;
using qtvtest::writefile;

namespace {

// Gives the last line that holds more than spaces, without its trailing blanks: "a\nb \n" gives
// "b". Output with no such line gives an empty string, and a single line is taken from position 0.
std::string lastline(const std::string& out) {
    std::size_t end = out.find_last_not_of("\n ");
    if (end == std::string::npos) return "";
    std::size_t begin = out.rfind('\n', end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return out.substr(begin, end + 1 - begin);
}

TEST(FuzzCorpus, EverySeedEndsCleanly) {
    const std::filesystem::path corpus = std::filesystem::path(QTV_SOURCE_DIR) / "fuzz" / "corpus";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".qtv") continue;
        ++seeds;
        std::string text = readfile(entry.path());
        // The fuzzer's include part, when there is one, becomes qtv.mod.
        std::string include;
        // The marker is 11 characters long, so the include text starts right after its second
        // newline, while the score keeps the first one as its own line end.
        if (auto at = text.find("\n%%include\n"); at != std::string::npos) {
            include = text.substr(at + 11);
            text.resize(at + 1);
        }
        for (bool optimise : {false, true}) {
            // Each run gets a new folder, so a seed.tex left by the plain run cannot satisfy the
            // check of the "-o" run.
            TempDir dir;
            writefile(dir / "seed.qtv", text);
            std::string moddir;
            if (!include.empty()) {
                std::filesystem::create_directory(dir / "mod");
                writefile(dir / "mod" / "qtv.mod", include);
                moddir = (dir / "mod").string() + "/";
            }
            std::vector<std::string> args = optimise ? std::vector<std::string>{"-o", "seed"}
                                                     : std::vector<std::string>{"seed"};
            auto r = runinprocess(dir.path(), args, "", moddir);
            const std::string name = entry.path().filename().string() + (optimise ? " -o" : "");
            EXPECT_TRUE(r.status == 0 || r.status == 1) << name << "\n" << r.out;
            // Status 1 is accepted above, so the last line of the output has to tell an internal
            // stop from a refused score.
            EXPECT_EQ(lastline(r.out).find("Internal error"), std::string::npos) << name << "\n" << r.out;
            if (r.status == 0) {
                EXPECT_TRUE(std::filesystem::exists(dir / "seed.tex")) << name;
            }
        }
    }
    // Without a seed the loop would check nothing and the test would still pass.
    EXPECT_GT(seeds, 0) << "no seed scores in " << corpus;
}

}  // namespace
