/*
 * Gives the MIDI tests two sides to compare: expected bytes parsed from hex text and the bytes a
 * track buffer holds, both as vectors of int. Finished files go through the external midicsv
 * program instead, whose lines are then cut into note events.
 */
#include "miditest.h"

#include <cstdio>
#include <stdexcept>

#include "midi/recorder.h"
#include "testutil.h"

namespace miditest {

std::vector<int> hex(const std::string& text) {
    std::vector<int> bytes;
    std::istringstream in(text);
    std::string b;
    while (in >> b) bytes.push_back(std::stoi(b, nullptr, 16));
    return bytes;
}

std::vector<int> recorded(const qtv::MidiState& m, int t) {
    std::vector<int> bytes;
    // Positions count from 1; the mask turns a negative stored byte such as -1 into 255, the form
    // hex gives.
    for (int p = 1; p <= m.nmidi(t); ++p) bytes.push_back(m.imidi(t, p) & 0xFF);
    return bytes;
}

std::vector<std::string> midicsv(const std::filesystem::path& file) {
    const std::string cmd = "midicsv '" + file.string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run midicsv");
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    // A missing program also ends here, since popen starts a shell, which then exits non-zero.
    if (::pclose(p) != 0) throw std::runtime_error("midicsv failed (is it installed?): " + text);
    return qtvtest::splitlines(text);
}

Recorder::Recorder(int nstaff) {
    io.out = &out;
    qtv::assignchan(io, m, nstaff);
}

std::vector<std::string> Recorder::console() const { return qtvtest::splitlines(out.str()); }

std::vector<CsvNote> midicsvnotes(const std::filesystem::path& file) {
    std::vector<CsvNote> notes;
    for (const std::string& l : midicsv(file)) {
        std::istringstream in(l);
        std::string track, time, kind, chan, note;
        std::getline(in, track, ',');
        std::getline(in, time, ',');
        std::getline(in, kind, ',');
        std::getline(in, chan, ',');
        std::getline(in, note, ',');
        if (kind.find("Note_") == std::string::npos) continue;
        // A line beginning "2, 0, Note_on_c" leaves a blank in kind, hence the blank compared
        // here.
        notes.push_back({track, kind == " Note_on_c", time, note});
    }
    return notes;
}

}  // namespace miditest
