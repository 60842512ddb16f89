// The one exception that ends a compile: error stops, internal stops and
// table-bound violations all throw it; only the entry point catches it.
#pragma once

#include <string>

namespace qtv {

struct RunStop {
    int status = 1;
    // Text for the console, written by the entry point; empty when the
    // stopping code has already written its message.
    std::string message;
};

// An internal inconsistency: the compiler itself is at fault, not the score.
[[noreturn]] inline void internalstop(const std::string& what, int status = 1) {
    throw RunStop{status, "Internal error: " + what};
}

}  // namespace qtv
