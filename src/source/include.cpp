#include "include.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "messages.h"
#include "store.h"

namespace qtv {

namespace {

bool fileexists(const Io& io, const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(io.path(path), ec);
}

// The include directory as an 80-character field gives it: cut to 80
// characters, without trailing blanks; empty means not defined.
std::string moddir(const Io& io) {
    std::string dir = io.qtvmoddir.substr(0, std::min<std::size_t>(io.qtvmoddir.size(), 80));
    dir.resize(static_cast<std::size_t>(trimlen(dir, 80)));
    return dir;
}

// The path of a normal include: the name as given, else in QTVMODDIR.
std::string findnormal(Io& io, const std::string& name) {
    bool here = fileexists(io, name);
    conraw(io, "");
    lograw(io, "");
    if (here) return name;
    logmsg(io, "Could not find " + name + ", checking further.");
    const std::string dir = moddir(io);
    if (dir.empty()) {
        logmsg(io, "No other directory defined by QTVMODDIR, stopping");
        abortrun();
    }
    std::string path = dir + name;
    if (!fileexists(io, path)) {
        logmsg(io, "Could not find " + path + ", stopping.");
        abortrun();
    }
    return path;
}

// Inserts one line of text before store line i, at character position p;
// text that would overfill the store is refused.
void insertline(Io& io, SourceStore& st, int i, std::size_t p, const std::string& text) {
    if (st.nsrclines >= kMaxSrcLines) {
        logmsg(io, "Include file makes the source longer than 4000 lines");
        abortrun();
    }
    if (st.srctext.size() + text.size() > static_cast<std::size_t>(kMaxSrcChars)) {
        logmsg(io, "Include file makes the source longer than 65536 characters");
        abortrun();
    }
    keeppristine(st);
    for (int k = st.nsrclines; k >= i; --k) st.srclinelen(k + 1) = st.srclinelen(k);
    st.srclinelen(i) = static_cast<int>(text.size());
    st.srctext.insert(p, text);
    ++st.nsrclines;
}

// Reads the file and splices its lines in; returns the number of lines.
int insertfile(Io& io, SourceStore& st, std::istream& file, const std::string& path) {
    int i = st.srcnext;
    std::size_t p = static_cast<std::size_t>(st.srcpos);
    std::string raw;
    while (std::getline(file, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        checklinelength(io, raw, i - st.srcnext + 1, path);
        int len = trimlen(raw, 128);
        std::string text = len == 0 ? std::string(" ") : raw.substr(0, static_cast<std::size_t>(len));
        insertline(io, st, i, p, text);
        logmsg(io, text);
        p += text.size();
        ++i;
    }
    return i - st.srcnext;
}

}  // namespace

void includefile(Io& io, SourceStore& st, bool global, const std::string& name) {
    st.incstartline = st.srcnext;
    std::string path;
    if (global) {
        const std::string dir = moddir(io);
        if (dir.empty()) return;
        path = dir + "qtv.mod";
        if (!fileexists(io, path)) return;
        logmsg(io, "Opening global include file " + path);
    } else {
        std::string field = name.substr(0, std::min<std::size_t>(name.size(), 80));
        field.resize(static_cast<std::size_t>(trimlen(field, 80)));
        path = findnormal(io, field);
        logmsg(io, "Opening normal include file " + path);
    }
    std::ifstream file(io.path(path), std::ios::binary);
    if (!file) {
        logmsg(io, "Cannot read " + path);
        abortrun();
    }
    logmsg(io, "Adding include data");
    int added = insertfile(io, st, file, path);
    logmsg(io, "Closing " + path);
    st.incspans.push_back({st.incstartline, added, path});
    st.ninclines += added;
    st.srctotal = static_cast<int>(st.srctext.size());
}

SourcePlace lineorigin(const SourceStore& st, int k) {
    // Undo the insertions from the latest back: a line inside one belongs to
    // that file; a line after one moves up by its length.
    for (auto it = st.incspans.rbegin(); it != st.incspans.rend(); ++it) {
        if (k < it->start) continue;
        if (k < it->start + it->count) return {it->path, k - it->start + 1, true};
        k -= it->count;
    }
    return {st.srcname, k, false};
}

}  // namespace qtv
