// Helpers shared by the tests: scratch folders, files, and runs of the
// built program and of the in-process compile.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qtvtest {

// A fresh folder under the system's temporary directory, removed at the end.
class TempDir {
   public:
    TempDir();
    // A folder under base instead.
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

   private:
    std::filesystem::path path_;
};

void writefile(const std::filesystem::path& p, const std::string& text);
std::string readfile(const std::filesystem::path& p);
std::vector<std::string> splitlines(const std::string& text);
// The names of the entries of a folder, sorted.
std::vector<std::string> filesin(const std::filesystem::path& dir);

struct Result {
    int status = -1;
    std::string out;  // console output
    std::string err;  // standard error
};

// Runs the built qtv program in dir with the arguments and console input,
// and QTVMODDIR set to the given value (empty: not defined).
Result runprogram(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  const std::string& input = "", const std::string& qtvmoddir = "");

// Runs the compile in-process.
Result runinprocess(const std::filesystem::path& dir, const std::vector<std::string>& args,
                    const std::string& input = "", const std::string& qtvmoddir = "");

}  // namespace qtvtest
