// libFuzzer target: the whole compile, in-process, on arbitrary source text,
// once as a plain run and once with "-o". Any crash, hang, leak or sanitizer
// report is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/compile.h"

namespace {

std::filesystem::path scratchdir() {
    auto dir = std::filesystem::temp_directory_path() / ("qtvfuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void compileonce(const std::filesystem::path& dir, const std::string& text, bool optimise) {
    {
        std::ofstream f(dir / "fuzz.qtv", std::ios::binary | std::ios::trunc);
        f << text;
    }
    std::istringstream in;
    std::ostringstream out;
    qtv::CompileOptions options;
    options.workdir = dir;
    if (optimise)
        qtv::compile({"-o", "fuzz"}, in, out, options);
    else
        qtv::compile({"fuzz"}, in, out, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path dir = scratchdir();
    std::string text(reinterpret_cast<const char*>(data), size);
    compileonce(dir, text, false);
    compileonce(dir, text, true);
    return 0;
}
