// The in-process entry point: one whole compile, as the qtv program runs it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace qtv {

struct CompileOptions {
    // Directory in which relative file names are resolved; empty means the
    // current directory.
    std::filesystem::path workdir;
    // Value of the environment variable QTVMODDIR (empty when unset).
    std::string qtvmoddir;
};

// Runs a compile with the given command-line arguments (without the program
// name) and console streams (err receives the one-line error reports);
// returns the exit status.
int compile(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            const CompileOptions& options = {});

}  // namespace qtv
