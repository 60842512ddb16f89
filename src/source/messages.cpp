/*
 * Counts each piece of output, stores it as an event when a recording is set, and writes it to
 * whichever of console, log or error stream is available. Whole console lines also queue in
 * io.unlogged, which a log write empties, so that logunlogged can copy the rest at a stop. Replay
 * uses the same functions and so repeats these effects too.
 */
#include "messages.h"

#include <ostream>

#include "../include/runstop.h"

namespace qtv {

void logmsg(Io& io, std::string_view text) {
    // Console first: the log write then clears the line just queued, which in the other order
    // would stay and be logged again by logunlogged.
    conmsg(io, text);
    lograw(io, text);
}

namespace {

// A console-only stop message is at most a few lines long.
constexpr std::size_t kUnloggedKept = 32;

void notelogged(Io& io) { io.unlogged.clear(); }

void record(Io& io, IoEvent::Kind kind, std::string_view text) {
    ++io.nwrites;
    if (io.recording) io.recording->push_back(IoEvent{kind, std::string(text)});
}

void noteunlogged(Io& io, std::string_view text) {
    // At 32 lines the oldest goes, so the latest survive.
    if (io.unlogged.size() == kUnloggedKept) io.unlogged.erase(io.unlogged.begin());
    io.unlogged.emplace_back(text);
}

}  // namespace

void conmsg(Io& io, std::string_view text) {
    record(io, IoEvent::Conmsg, text);
    if (text.find_first_not_of(' ') != std::string_view::npos) io.lastmsg.assign(text);
    if (io.out) *io.out << ' ' << text << '\n';
    noteunlogged(io, text);
}

void conraw(Io& io, std::string_view text) {
    record(io, IoEvent::Conraw, text);
    if (io.out) *io.out << text << '\n';
    noteunlogged(io, text);
}

void lograw(Io& io, std::string_view text) {
    record(io, IoEvent::Lograw, text);
    if (io.log.is_open()) io.log << text << '\n';
    notelogged(io);
}

void logunlogged(Io& io) {
    std::vector<std::string> lines;
    // Swapped out first because lograw clears io.unlogged, which would destroy the lines under the
    // loop.
    lines.swap(io.unlogged);
    for (const std::string& l : lines) lograw(io, l);
}

void conpart(Io& io, std::string_view text) {
    record(io, IoEvent::Conpart, text);
    if (io.out) *io.out << text;
}

void logpart(Io& io, std::string_view text) {
    record(io, IoEvent::Logpart, text);
    if (io.log.is_open()) io.log << text;
    notelogged(io);
}

void errline(Io& io, std::string_view text) {
    record(io, IoEvent::Errline, text);
    if (io.err) *io.err << text << '\n' << std::flush;
}

void replay(Io& io, const std::vector<IoEvent>& events) {
    for (const IoEvent& e : events) {
        switch (e.kind) {
            case IoEvent::Conmsg: conmsg(io, e.text); break;
            case IoEvent::Conraw: conraw(io, e.text); break;
            case IoEvent::Lograw: lograw(io, e.text); break;
            case IoEvent::Conpart: conpart(io, e.text); break;
            case IoEvent::Logpart: logpart(io, e.text); break;
            case IoEvent::Errline: errline(io, e.text); break;
        }
    }
}

void abortrun() { throw RunStop{1, {}}; }

int trimlen(std::string_view text, int n) {
    // The cap keeps the index below inside text: "ab  " with n = 9 starts at 4 and gives 2.
    if (n > static_cast<int>(text.size())) n = static_cast<int>(text.size());
    while (n > 0 && text[static_cast<std::size_t>(n - 1)] == ' ') --n;
    return n;
}

}  // namespace qtv
