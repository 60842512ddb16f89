#include "messages.h"

#include <ostream>

#include "../include/runstop.h"

namespace qtv {

void logmsg(Io& io, std::string_view text) {
    conmsg(io, text);
    lograw(io, text);
}

void conmsg(Io& io, std::string_view text) {
    if (text.find_first_not_of(' ') != std::string_view::npos) io.lastmsg.assign(text);
    if (io.out) *io.out << ' ' << text << '\n';
}

void conraw(Io& io, std::string_view text) {
    if (io.out) *io.out << text << '\n';
}

void lograw(Io& io, std::string_view text) {
    if (io.log.is_open()) io.log << text << '\n';
}

void conpart(Io& io, std::string_view text) {
    if (io.out) *io.out << text;
}

void logpart(Io& io, std::string_view text) {
    if (io.log.is_open()) io.log << text;
}

void errline(Io& io, std::string_view text) {
    if (io.err) *io.err << text << '\n' << std::flush;
}

void abortrun() { throw RunStop{1, {}}; }

int trimlen(std::string_view text, int n) {
    if (n > static_cast<int>(text.size())) n = static_cast<int>(text.size());
    while (n > 0 && text[static_cast<std::size_t>(n - 1)] == ' ') --n;
    return n;
}

}  // namespace qtv
