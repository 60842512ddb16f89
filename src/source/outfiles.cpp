#include "outfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "messages.h"

namespace qtv {

namespace {

namespace fs = std::filesystem;

// A name beside dest that no other run uses: the process number and a
// random tag, taken only when no file of that name exists yet.
int createunique(const fs::path& dest, fs::path& temp) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[32];
        std::snprintf(tag, sizeof tag, ".%ld-%08x.tmp", static_cast<long>(::getpid()),
                      static_cast<unsigned>(rd()));
        temp = dest;
        temp += tag;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeall(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes bytes under a fresh temporary name beside dest; on failure nothing
// is left behind and temp is empty.
bool writetemp(const fs::path& dest, std::string_view bytes, fs::path& temp) {
    int fd = createunique(dest, temp);
    if (fd < 0) {
        temp.clear();
        return false;
    }
    bool ok = writeall(fd, bytes);
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        std::error_code ec;
        fs::remove(temp, ec);
        temp.clear();
    }
    return ok;
}

void removetemp(const fs::path& temp) {
    std::error_code ec;
    if (!temp.empty()) fs::remove(temp, ec);
}

[[noreturn]] void cannotwrite(Io& io, const std::string& name) {
    discardoutputs(io);
    logmsg(io, "Cannot write " + name);
    abortrun();
}

bool isfolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

}  // namespace

void stageoutput(Io& io, const std::string& name, std::string_view bytes) {
    StagedFile f{name, {}, io.path(name)};
    if (isfolder(f.dest) || !writetemp(f.dest, bytes, f.temp)) cannotwrite(io, name);
    io.staged.push_back(f);
}

void commitoutputs(Io& io) {
    for (const StagedFile& f : io.staged)
        if (isfolder(f.dest)) cannotwrite(io, f.name);
    while (!io.staged.empty()) {
        StagedFile f = io.staged.front();
        std::error_code ec;
        fs::rename(f.temp, f.dest, ec);
        if (ec) cannotwrite(io, f.name);
        io.staged.erase(io.staged.begin());
    }
}

void discardoutputs(Io& io) {
    for (const StagedFile& f : io.staged) removetemp(f.temp);
    io.staged.clear();
}

bool replacefile(Io& io, const std::string& name, std::string_view bytes) {
    fs::path dest = io.path(name);
    fs::path temp;
    if (isfolder(dest) || !writetemp(dest, bytes, temp)) return false;
    std::error_code ec;
    fs::rename(temp, dest, ec);
    if (ec) removetemp(temp);
    return !ec;
}

}  // namespace qtv
