#include "outfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <system_error>

#include "messages.h"

namespace qtv {

namespace {

namespace fs = std::filesystem;

// dest with the process number, a tag and suffix appended: a name beside
// dest that no other run picks. The tag mixes the clock with the attempt;
// it need not be unpredictable, since every use creates or renames only
// onto a name no file has and tries another tag when one has it.
fs::path tagged(const fs::path& dest, const char* suffix, int attempt) {
    auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto tagbits = static_cast<unsigned>((ticks ^ (ticks >> 32)) * 2654435761u + static_cast<unsigned>(attempt) * 40503u);
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%ld-%08x%s", static_cast<long>(::getpid()), tagbits, suffix);
    fs::path name = dest;
    name += tag;
    return name;
}

// Creates a file under a tagged name no file has yet.
int createunique(const fs::path& dest, fs::path& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = tagged(dest, ".tmp", attempt);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Renames from to a name no file has; false when that name is taken or the
// system cannot promise it.
bool renametofree(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return false;
#endif
}

// Moves temp to dest. Renaming over an existing file makes some file
// systems (ext4) write the new file's data out before the rename returns,
// which took a small compile longer than the compile itself. So an older
// regular file at dest is first moved aside to a free name, the new file
// renamed onto the then free dest and the older one removed; if that
// rename fails the older file is moved back. Where the system cannot move
// to a free name the new file is renamed over the older one as it is.
bool putinplace(const fs::path& temp, const fs::path& dest) {
    std::error_code ec;
    fs::path aside;
    if (fs::is_regular_file(fs::symlink_status(dest, ec))) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            aside = tagged(dest, ".old", attempt);
            if (renametofree(dest, aside)) break;
            aside.clear();
            if (errno != EEXIST) break;
        }
    }
    fs::rename(temp, dest, ec);
    if (ec) {
        if (!aside.empty()) renametofree(aside, dest);
        return false;
    }
    if (!aside.empty()) fs::remove(aside, ec);
    return true;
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
    stageoutputpieces(io, name, [bytes](const PutPiece& put) { put(bytes); });
}

void stageoutputpieces(Io& io, const std::string& name, const std::function<void(const PutPiece&)>& produce) {
    StagedFile f{name, {}, io.path(name)};
    if (isfolder(f.dest)) cannotwrite(io, name);
    int fd = createunique(f.dest, f.temp);
    if (fd < 0) cannotwrite(io, name);
    bool ok = true;
    try {
        produce([fd, &ok](std::string_view piece) {
            if (ok) ok = writeall(fd, piece);
        });
    } catch (...) {
        ::close(fd);
        removetemp(f.temp);
        throw;
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        removetemp(f.temp);
        cannotwrite(io, name);
    }
    io.staged.push_back(f);
}

void commitoutputs(Io& io) {
    for (const StagedFile& f : io.staged)
        if (isfolder(f.dest)) cannotwrite(io, f.name);
    while (!io.staged.empty()) {
        StagedFile f = io.staged.front();
        if (!putinplace(f.temp, f.dest)) cannotwrite(io, f.name);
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
    bool ok = putinplace(temp, dest);
    if (!ok) removetemp(temp);
    return ok;
}

void removeforrewrite(Io& io, const std::string& name) {
    fs::path p = io.path(name);
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(p, ec))) fs::remove(p, ec);
}

}  // namespace qtv
