// The job's files and console, and the in-memory source line store with its
// macro tables, shared by both passes.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "table.h"
#include "text.h"

namespace qtv {

constexpr int kMaxSrcLines = 4000;
constexpr int kMaxSrcChars = 65536;
constexpr int kMaxMacros = 20;

// An output written under a temporary name, waiting to be renamed to its
// destination.
struct StagedFile {
    std::string name;  // as the messages name it
    std::filesystem::path temp;
    std::filesystem::path dest;
};

// One write of the message sink, as a recording keeps it: which stream, and
// the text.
struct IoEvent {
    enum Kind { Conmsg, Conraw, Lograw, Conpart, Logpart, Errline };
    Kind kind = Conraw;
    std::string text;
};

// Console streams, the log file and the directory that relative file names
// are resolved in (the current directory of a normal run).
struct Io {
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
    // Standard error: one line per error or warning in the form editors and
    // build tools read ("file:line:column: error: message").
    std::ostream* err = nullptr;
    // The last message line written to the console, and whether an error line
    // has gone to the error stream: a stop that no placed report explained is
    // reported with that message.
    std::string lastmsg;
    bool errreported = false;
    // The lines already written there: the passes that -o reruns meet the
    // same warnings again, and an editor wants each once.
    std::set<std::string> errlines;
    std::filesystem::path workdir;
    std::ofstream log;
    // The environment variable naming the include directory, looked up by the
    // entry point so that a compile depends on nothing global.
    std::string qtvmoddir;
    // Outputs of the run not yet renamed into place.
    std::vector<StagedFile> staged;
    // The console-only lines written since the log was last written (the
    // latest few), so that the message that stops a run reaches the log too.
    std::vector<std::string> unlogged;
    // While set, every write of the message sink is also appended here, so
    // that the same writes can be given again later in the same order.
    std::vector<IoEvent>* recording = nullptr;
    // Writes of the message sink so far, of every kind.
    std::size_t nwrites = 0;

    std::filesystem::path path(const std::string& name) const {
        std::filesystem::path p(name);
        if (p.is_absolute() || workdir.empty()) return p;
        return workdir / p;
    }
};

// One pass's macro recordings (macros 1..20) and playback state.
struct MacroTables {
    std::uint32_t macrecorded = 0;
    bool macrecording = false;
    Table<int, kMaxMacros> macfirstline;
    Table<int, kMaxMacros> macfirstpos;
    Table<int, kMaxMacros> macfirstcol;
    Table<int, kMaxMacros> maclastline;
    Table<int, kMaxMacros> maclastpos;

    bool macroplaying = false;
    int macroid = 0;
    int macroline = 0;
    int macropos = 0;
    bool linepending = false;
    int savedcol = 0;
    Line savedline;

    // Called with each new line (and the column it will be read from) while
    // a recording is under way; installed by the macro reader of the pass.
    std::function<void(Line&, int)> recorder;
};

// The lines one include file added to the store: the store index of the
// first (when inserted), how many, and the file's path as it was opened.
struct IncludeSpan {
    int start = 0;
    int count = 0;
    std::string path;
};

struct SourceStore {
    std::string srctext;  // at most kMaxSrcChars characters
    Table<int, kMaxSrcLines> srclinelen;
    int nsrclines = 0;
    // The store as loaded, kept only once a first pass changes it (an
    // include file spliced in, the last block closed): a later first pass
    // starts again from the loaded text. Most scores never change it, and
    // no copy is made for them.
    bool pristinekept = false;
    std::string pristinetext;
    std::vector<int> pristinelen;  // srclinelen(1..) as loaded
    int srcnext = 1;
    int srcpos = 0;
    int srctotal = 0;

    // Lines read by the character fetch of the pass under way outside macro
    // playback: the line number of error reports.
    int nlineread = 0;
    // Include bookkeeping for error reports.
    int ninclines = 0;
    int incstartline = 0;
    // Where the stored lines came from, for the reports editors read: the
    // source file as found, and every include file of this first pass in the
    // order inserted.
    std::string srcname;
    std::vector<IncludeSpan> incspans;

    // End-of-store flags of the two character fetches.
    bool endflag1 = false;
    bool endflag2 = false;

    MacroTables mac1;  // first pass
    MacroTables mac2;  // second pass
};

}  // namespace qtv
