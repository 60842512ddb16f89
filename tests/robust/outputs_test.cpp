// The outputs of a run are committed together: when writing any of them
// fails (an output that cannot be replaced, a full disk, a folder that
// cannot be written) the older .tex and .mid stay as they were and no
// temporary file is left; two runs of one job at once both succeed.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;

const std::string kMidiScore = "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nIt90 c4 d e f /\n";

// Puts the older outputs of the job beside its source.
void olderoutputs(const fs::path& dir) {
    qtvtest::writefile(dir / "job.qtv", kMidiScore);
    qtvtest::writefile(dir / "job.tex", "older tex\n");
    qtvtest::writefile(dir / "job.mid", "older mid");
}

bool hasline(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(Outputs, AnOutputThatCannotBeReplacedKeepsTheOlderPair) {
    qtvtest::TempDir dir;
    olderoutputs(dir.path());
    fs::remove(dir / "job.mid");
    fs::create_directory(dir / "job.mid");
    qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"job"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(hasline(r.out, " Cannot write job.mid")) << r.out;
    EXPECT_TRUE(hasline(qtvtest::readfile(dir / "job.qtl"), "Cannot write job.mid"));
    EXPECT_EQ(qtvtest::readfile(dir / "job.tex"), "older tex\n");
    EXPECT_EQ(qtvtest::filesin(dir.path()),
              (std::vector<std::string>{"job.mid", "job.qtl", "job.qtv", "job.tex", "qtvaerr.dat"}));

    // Once the .mid can be written, both are replaced.
    fs::remove(dir / "job.mid");
    EXPECT_EQ(qtvtest::runinprocess(dir.path(), {"job"}).status, 0);
    EXPECT_NE(qtvtest::readfile(dir / "job.tex"), "older tex\n");
    EXPECT_EQ(qtvtest::readfile(dir / "job.mid").substr(0, 4), "MThd");
}

// Older outputs are moved aside before the new ones take their names and
// removed after; a log reached through a link is written through it.
TEST(Outputs, ARunReplacesTheOlderFilesAndLeavesNothingElse) {
    qtvtest::TempDir dir;
    olderoutputs(dir.path());
    qtvtest::writefile(dir / "qtvaerr.dat", "     5\n");
    qtvtest::writefile(dir / "log.txt", "older log\n");
    fs::create_symlink("log.txt", dir / "job.qtl");
    ASSERT_EQ(qtvtest::runinprocess(dir.path(), {"job"}).status, 0);
    EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "     0\n");
    EXPECT_EQ(qtvtest::readfile(dir / "job.tex").substr(0, 2), "%%");
    EXPECT_EQ(qtvtest::readfile(dir / "job.mid").substr(0, 4), "MThd");
    EXPECT_TRUE(fs::is_symlink(dir / "job.qtl"));
    EXPECT_EQ(qtvtest::readfile(dir / "log.txt").rfind("This is QTV", 0), 0u);
    EXPECT_EQ(qtvtest::filesin(dir.path()),
              (std::vector<std::string>{"job.mid", "job.qtl", "job.qtv", "job.tex", "log.txt", "qtvaerr.dat"}));
}

TEST(Outputs, ASourceErrorKeepsTheOlderPair) {
    qtvtest::TempDir dir;
    olderoutputs(dir.path());
    qtvtest::writefile(dir / "job.qtv", "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nIt90 c4 d e /\n");
    EXPECT_EQ(qtvtest::runinprocess(dir.path(), {"job"}).status, 1);
    EXPECT_EQ(qtvtest::readfile(dir / "job.tex"), "older tex\n");
    EXPECT_EQ(qtvtest::readfile(dir / "job.mid"), "older mid");
    EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "     5\n");
    EXPECT_EQ(qtvtest::filesin(dir.path()),
              (std::vector<std::string>{"job.mid", "job.qtl", "job.qtv", "job.tex", "qtvaerr.dat"}));
}

// Exit status of a child process that fails a check.
constexpr int kCheckFailed = 1;
// Exit status of a child that could not set up its file system.
constexpr int kNoPrivilege = 77;

// Runs fn in a child process with a mount namespace of its own, so that
// what it mounts vanishes with it; returns the child's exit status.
int inmountnamespace(const std::function<int()>& fn) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kNoPrivilege);
        ::_exit(fn());
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

// The checks of a failed run, made in the child: the older outputs stand,
// the message is on the console, and only the expected files are there.
int checkfailedrun(const fs::path& dir, const std::string& message, const std::vector<std::string>& files) {
    qtvtest::Result r = qtvtest::runinprocess(dir, {"job"});
    bool ok = r.status == 1 && hasline(r.out, message) && qtvtest::readfile(dir / "job.tex") == "older tex\n" &&
              qtvtest::readfile(dir / "job.mid") == "older mid" && qtvtest::filesin(dir) == files;
    if (!ok) {
        std::fprintf(stderr, "status %d\n%s\nfiles:", r.status, r.out.c_str());
        for (const auto& f : qtvtest::filesin(dir)) std::fprintf(stderr, " %s", f.c_str());
        std::fprintf(stderr, "\n");
    }
    return ok ? 0 : kCheckFailed;
}

// Fills the disk of dir but for about spare bytes.
void filldisk(const fs::path& dir, std::uintmax_t spare) {
    {
        std::ofstream fill(dir / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    std::error_code ec;
    std::uintmax_t size = fs::file_size(dir / "filler", ec);
    fs::resize_file(dir / "filler", size > spare ? size - spare : 0, ec);
}

TEST(Outputs, AFullDiskKeepsTheOlderPair) {
    qtvtest::TempDir dir;
    // A disk with no room at all: the run stops at its start, where the
    // error file cannot be written.
    int status = inmountnamespace([&] {
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) return kNoPrivilege;
        olderoutputs(dir.path());
        filldisk(dir.path(), 0);
        return checkfailedrun(dir.path(), " Cannot write the error file qtvaerr.dat",
                              {"filler", "job.mid", "job.qtl", "job.qtv", "job.tex"});
    });
    if (status == kNoPrivilege) GTEST_SKIP() << "a small tmpfs cannot be mounted here";
    EXPECT_EQ(status, 0);

    // Room for the error file and the log but not for a .tex of 400 bars
    // (about 54 KB): the disk fills while the .tex is written.
    status = inmountnamespace([&] {
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=512k") != 0) return kNoPrivilege;
        olderoutputs(dir.path());
        std::string score = "1 1 4 4 4 4 0 0 1 20 20 0.0\n\nt\n./\n";
        for (int b = 0; b < 100; ++b) score += "c8 d e f g a b c | c8 d e f g a b c | c8 d e f g a b c | c8 d e f g a b c /\n";
        qtvtest::writefile(dir / "job.qtv", score);
        filldisk(dir.path(), 24 * 1024);
        return checkfailedrun(dir.path(), " Cannot write ./job.tex",
                              {"filler", "job.mid", "job.qtl", "job.qtv", "job.tex", "qtvaerr.dat"});
    });
    EXPECT_EQ(status, 0);
}

TEST(Outputs, AFolderThatCannotBeWrittenKeepsTheOlderPair) {
    qtvtest::TempDir dir;
    olderoutputs(dir.path());
    qtvtest::writefile(dir / "job.qtl", "");
    qtvtest::writefile(dir / "qtvaerr.dat", "     0\n");
    const std::vector<std::string> files = {"job.mid", "job.qtl", "job.qtv", "job.tex", "qtvaerr.dat"};
    // The folder is made read-only while its log stays writable, so the run
    // gets as far as replacing its error file.
    int status = inmountnamespace([&] {
        const fs::path log = dir / "job.qtl";
        qtvtest::TempDir aside;
        qtvtest::writefile(aside / "log", "");
        if (::mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 ||
            ::mount((aside / "log").c_str(), log.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return kNoPrivilege;
        return checkfailedrun(dir.path(), " Cannot write the error file qtvaerr.dat", files);
    });
    if (status == kNoPrivilege && ::geteuid() != 0) {
        // Without mount rights the folder's permissions do the same.
        ::chmod(dir.path().c_str(), 0555);
        status = checkfailedrun(dir.path(), " Cannot write the error file qtvaerr.dat", files);
        ::chmod(dir.path().c_str(), 0755);
    }
    if (status == kNoPrivilege) GTEST_SKIP() << "a folder cannot be made read-only here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "     0\n");
}

// Two runs of the same job in one folder at the same time: each writes its
// outputs under names of its own, so both succeed.
TEST(Outputs, TwoRunsOfOneJobAtOnce) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "job.qtv", kMidiScore);
    ASSERT_EQ(qtvtest::runinprocess(dir.path(), {"job"}).status, 0);
    const std::string tex = qtvtest::readfile(dir / "job.tex");
    const std::string mid = qtvtest::readfile(dir / "job.mid");
    for (int pair = 0; pair < 20; ++pair) {
        std::fflush(nullptr);
        pid_t kids[2];
        for (pid_t& kid : kids) {
            kid = ::fork();
            if (kid == 0) ::_exit(qtvtest::runinprocess(dir.path(), {"job"}).status);
        }
        for (pid_t kid : kids) {
            int st = 0;
            ::waitpid(kid, &st, 0);
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "pair " << pair;
        }
    }
    EXPECT_EQ(qtvtest::readfile(dir / "job.tex"), tex);
    EXPECT_EQ(qtvtest::readfile(dir / "job.mid"), mid);
    EXPECT_EQ(qtvtest::filesin(dir.path()),
              (std::vector<std::string>{"job.mid", "job.qtl", "job.qtv", "job.tex", "qtvaerr.dat"}));
}

}  // namespace
