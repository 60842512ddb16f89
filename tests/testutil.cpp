/*
 * Gives tests a scratch folder, whole-file reading and writing, and two ways to run the compile
 * that both return a Result. One goes through the shell with the built binary, passing console
 * text through files in the folder; the other calls the compile directly on string streams. A test
 * writes its sources into the folder, runs one of them there, and reads the results back before
 * the TempDir goes out of scope.
 */
#include "testutil.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "driver/compile.h"

namespace qtvtest {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto p = base / ("qtvtest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        // Creation returns false when the name already exists, so a folder left by another run is
        // never taken over; a new random name is tried instead.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

// The error code form keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writefile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string readfile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> filesin(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A closing newline adds no empty last line, but empty lines inside the text are kept.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

Result runprogram(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  const std::string& input, const std::string& qtvmoddir) {
    auto inpath = dir / ".stdin";
    auto outpath = dir / ".stdout";
    auto errpath = dir / ".stderr";
    writefile(inpath, input);
    std::string cmd = "cd '" + dir.string() + "' && QTVMODDIR='" + qtvmoddir + "' '" QTV_BINARY "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " < .stdin > .stdout 2> .stderr";
    int rc = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readfile(outpath);
    r.err = readfile(errpath);
    // Removed once read, so that a later listing of the folder does not show them.
    std::filesystem::remove(inpath);
    std::filesystem::remove(outpath);
    std::filesystem::remove(errpath);
    return r;
}

Result runinprocess(const std::filesystem::path& dir, const std::vector<std::string>& args,
                    const std::string& input, const std::string& qtvmoddir) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    qtv::CompileOptions options;
    // The folder is handed over as an option, so this helper leaves the test process's current
    // directory alone.
    options.workdir = dir;
    options.qtvmoddir = qtvmoddir;
    Result r;
    r.status = qtv::compile(args, in, out, err, options);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace qtvtest
