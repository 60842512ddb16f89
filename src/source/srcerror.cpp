/*
 * Turns a fault found in the source into a report for people (console and log), for editors
 * (standard error) and for front ends (the error file). Errors and warnings share the long form
 * and the editor's line. Both take their place from st.nlineread and not from an argument, so a
 * report must be made while that count still stands at the faulty line. io.errreported ties the
 * stop to the report: once an error line has set it, reportstop adds nothing.
 */
#include "srcerror.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "format.h"
#include "include.h"
#include "messages.h"
#include "outfiles.h"

namespace qtv {

bool writeerrfile(Io& io, int lineno) { return replacefile(io, "qtvaerr.dat", fmti(lineno, 6) + "\n"); }

void errfilefailed(Io& io) { logmsg(io, "Cannot write the error file qtvaerr.dat"); }

namespace {

// The 0.1 keeps powers of ten clear of rounding: 10 gives log10(10.1) + 1 = 2.004, cut to 2, while
// 9 gives 1.96, cut to 1. Zero gives 0, which report raises to 1 for the bar number.
int digitcount(int v) {
    return static_cast<int>(std::log10(static_cast<double>(v) + 0.1) + 1.0);
}

std::string trimmed(std::string_view text) {
    std::size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    std::size_t b = text.find_last_not_of(' ');
    return std::string(text.substr(a, b - a + 1));
}

// The report's line for editors: the file and the line within it where the
// current line came from, and the column in the source line itself.
void placeline(Io& io, const SourceStore& st, int column, std::string_view kind, std::string_view message) {
    SourcePlace place = lineorigin(st, st.nlineread);
    std::string text = place.file + ":" + fmti(std::max(place.line, 1), 0) + ":" + fmti(std::max(column, 1), 0) +
                       ": " + std::string(kind) + ": " + trimmed(message);
    // Set even when the line proves a repeat and is dropped below. A warning leaves it alone, so a
    // later stop still gets its own line.
    if (kind == "error") io.errreported = true;
    if (io.errlines.insert(text).second) errline(io, text);
}

void report(Io& io, const SourceStore& st, const Line& line, int column, int bar, std::string_view message) {
    std::string display;
    int c;
    if (column <= 78) {
        display = line.sub(1, 78);
        c = column;
    } else {
        display = "... " + line.sub(55, 128);
        // Source column 55 stands at place 5, behind the four characters of "... ", so 50 is taken
        // off: column 90 is marked at place 40.
        c = column - 50;
    }
    conraw(io, "");

    // The line within the file it came from: an include file's own line,
    // or the score's line with the included lines before it left out.
    const SourcePlace place = lineorigin(st, st.nlineread);
    const int lineno = place.line;
    if (place.included) {
        bar = 0;
        logmsg(io, "ERROR in include file named above, description given below");
    }
    // Written before the messages, but a failure is told only after the marked line, so that it
    // does not split the report.
    bool written = writeerrfile(io, lineno);

    int dl = digitcount(lineno);
    int db = std::max(digitcount(bar), 1);
    std::string head = " ERROR in line " + fmti(lineno, dl) + ", bar " + fmti(bar, db);
    conraw(io, "");
    conraw(io, head + " " + std::string(message));
    lograw(io, "");
    lograw(io, head + std::string(message));

    std::string pad(static_cast<std::size_t>(std::max(c, 0)), ' ');
    conraw(io, pad + "v");
    lograw(io, pad + "v");
    // The blank in front shifts place c of the text to c + 1, where the marker stands after its c
    // blanks.
    lograw(io, " " + display);
    conmsg(io, display);
    conraw(io, pad + "^");
    lograw(io, pad + "^");
    if (!written) errfilefailed(io);
}

}  // namespace

void srcerror(Io& io, const SourceStore& st, const Line& line, int column, int bar,
              std::string_view message) {
    report(io, st, line, column, bar, message);
    placeline(io, st, column, "error", message);
}

void srcwarning(Io& io, const SourceStore& st, const Line& line, int column, int bar,
                std::string_view message) {
    report(io, st, line, column, bar, message);
    placeline(io, st, column, "warning", message);
}

void reportstop(Io& io, const SourceStore& st) {
    if (io.errreported) return;
    std::string message = trimmed(io.lastmsg);
    if (message.empty()) message = "the run stopped";
    errline(io, (st.srcname.empty() ? std::string("qtv") : st.srcname) + ": error: " + message);
    io.errreported = true;
}

void srcstop(Io& io, const SourceStore& st, const Line& line, int column, int bar,
             std::string_view message) {
    srcerror(io, st, line, column, bar, message);
    abortrun();
}

}  // namespace qtv
