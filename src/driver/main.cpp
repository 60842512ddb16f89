/*
 * Runs one compile on the console streams and exits with its status.
 */
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "compile.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    qtv::CompileOptions options;
    // An unset variable gives null, which must not be assigned to a std::string.
    if (const char* dir = std::getenv("QTVMODDIR")) options.qtvmoddir = dir;
    return qtv::compile(args, std::cin, std::cout, std::cerr, options);
}
