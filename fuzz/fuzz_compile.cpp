// libFuzzer target: the whole compile, in-process, on arbitrary source text,
// as a plain run and, when the first pass passed it, with "-o". Any crash, hang, leak or sanitizer
// report is a finding, and so is an internal error: a score must be refused
// with a message about the score, never by a table overrun or an
// inconsistency of the compiler.
//
// An input may carry include text after a line "%%include": the text before
// it is the score, the text after it is written both as the global include
// file "qtv.mod" of the QTVMODDIR directory and as "inc.qtv" beside the
// score, so that the splicing of include files is fuzzed as well.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "qtvfuzz-";

// The scratch folder of one fuzzing process, reused for every input and
// removed when the process exits.
struct Scratch {
    fs::path dir;
    fs::path moddir;
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Folders left by processes that no longer run (a finding aborts, an
// interrupt ends the process without cleaning up) are removed as well.
void removestale(const fs::path& tmp) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + std::char_traits<char>::length(kPrefix), &end, 10);
        if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
    }
}

const Scratch& scratchdirs() {
    static const Scratch s = [] {
        const fs::path tmp = fs::temp_directory_path();
        removestale(tmp);
        const fs::path dir = tmp / (kPrefix + std::to_string(::getpid()));
        fs::create_directories(dir / "mod");
        return Scratch{dir, dir / "mod"};
    }();
    return s;
}

void writeall(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
}

// An internal stop is the last console line of a run. (Earlier lines may
// echo source text, which can say anything.)
bool internalerror(const std::string& console) {
    std::size_t end = console.find_last_not_of("\n ");
    if (end == std::string::npos) return false;
    std::size_t begin = console.rfind('\n', end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::string last = console.substr(begin, end + 1 - begin);
    // A missing include file's name is echoed as the source spells it.
    if (last.rfind(" Could not find ", 0) == 0) return false;
    return last.find("Internal error: ") != std::string::npos || last.find("send source to Dr. Rix") != std::string::npos;
}

// Returns the console output of the run.
std::string compileonce(const Scratch& s, const std::string& moddir, bool optimise) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    qtv::CompileOptions options;
    options.workdir = s.dir;
    options.qtvmoddir = moddir;
    if (optimise)
        qtv::compile({"-o", "fuzz"}, in, out, err, options);
    else
        qtv::compile({"--musicxml", "fuzz"}, in, out, err, options);
    if (internalerror(out.str())) {
        std::fprintf(stderr, "%s\ninternal error on this input\n", out.str().c_str());
        std::abort();
    }
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& s = scratchdirs();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string include;
    const std::string marker = "\n%%include\n";
    if (auto at = text.find(marker); at != std::string::npos) {
        include = text.substr(at + marker.size());
        text.resize(at + 1);
    }
    writeall(s.dir / "fuzz.qtv", text);
    std::filesystem::remove(s.moddir / "qtv.mod");
    std::filesystem::remove(s.dir / "inc.qtv");
    std::string moddir;
    if (!include.empty()) {
        writeall(s.moddir / "qtv.mod", include);
        writeall(s.dir / "inc.qtv", include);
        moddir = s.moddir.string() + "/";
    }
    // A score refused by the first pass is refused the same way with "-o",
    // whose first run of the first pass is the plain one.
    if (compileonce(s, moddir, false).find("Done with first pass") != std::string::npos)
        compileonce(s, moddir, true);
    return 0;
}
