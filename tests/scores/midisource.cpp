#include "scores/midisource.h"

#include <sstream>

#include "include/header.h"
#include "include/source.h"
#include "language/header.h"
#include "source/store.h"

namespace qtvtest {

std::string withmidi(const std::string& source) {
    qtv::Io io;
    std::ostringstream console;
    io.out = &console;
    qtv::SourceStore st;
    std::istringstream in(source);
    qtv::loadsource(io, st, in);
    st.srcnext = 1;
    st.srcpos = 0;
    qtv::Header hdr;
    qtv::readheader(io, st, hdr);
    std::istringstream lines(source);
    std::string out, line;
    for (int k = 1; std::getline(lines, line); ++k) {
        if (k == hdr.blockstart) out += "I\n";
        out += line + "\n";
    }
    return out;
}

}  // namespace qtvtest
