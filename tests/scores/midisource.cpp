/*
 * Prepares input for whole-score tests: one function edits a source text in memory, letting the
 * program's own header reader find the place, and the other fills a test directory from a case
 * folder.
 */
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
        // The count k starts at 1 to match blockstart; if no line has that number, the text comes
        // back without the command.
        if (k == hdr.blockstart) out += "I\n";
        out += line + "\n";
    }
    return out;
}

std::string placecasefiles(const std::filesystem::path& folder, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    if (folder.empty()) return "";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".qtv" || ext == ".tex" || ext == ".qtl" || ext == ".con" || ext == ".dat") continue;
        // The extension filter sees only direct entries, so a subfolder is copied with all its
        // files; a file already present in dir makes the copy throw.
        fs::copy(entry.path(), dir / entry.path().filename().string(), fs::copy_options::recursive);
    }
    return fs::exists(folder / "mods") ? (dir / "mods").string() + "/" : "";
}

}  // namespace qtvtest
