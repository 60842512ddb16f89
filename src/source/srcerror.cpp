#include "srcerror.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "format.h"
#include "messages.h"

namespace qtv {

bool writeerrfile(Io& io, int lineno) {
    std::ofstream f(io.path("qtvaerr.dat"), std::ios::trunc);
    f << fmti(lineno, 6) << '\n';
    f.close();
    return static_cast<bool>(f);
}

void errfilefailed(Io& io) { logmsg(io, "Cannot write the error file qtvaerr.dat"); }

namespace {

int digitcount(int v) {
    return static_cast<int>(std::log10(static_cast<double>(v) + 0.1) + 1.0);
}

}  // namespace

// A store line inside an include file belongs to the innermost file that
// holds it; its number there leaves out the lines of files nested in that
// file before it. Outside every include file the lines of all include files
// before it are left out.
SourcePlace srcplace(const SourceStore& st, int storeline) {
    const IncludeSpan* inner = nullptr;
    for (const IncludeSpan& span : st.incspans)
        if (span.first <= storeline && storeline < span.first + span.nlines) inner = &span;
    const int from = inner ? inner->first : 1;
    // Lines of the spans that lie wholly between `from` and the line; the
    // spans are in reading order, so nested ones follow their parents.
    int covered = 0;
    int reach = from;
    for (const IncludeSpan& span : st.incspans) {
        if (&span == inner || span.first < from || span.first + span.nlines > storeline) continue;
        const int start = std::max(span.first, reach);
        const int end = span.first + span.nlines;
        if (end > start) {
            covered += end - start;
            reach = end;
        }
    }
    SourcePlace place;
    place.line = storeline - from + 1 - covered;
    if (inner) place.includepath = inner->path;
    return place;
}

void srcerror(Io& io, const SourceStore& st, const Line& line, int column, int bar,
              std::string_view message) {
    std::string display;
    int c;
    if (column <= 78) {
        display = line.sub(1, 78);
        c = column;
    } else {
        display = "... " + line.sub(55, 128);
        c = column - 50;
    }
    conraw(io, "");

    const SourcePlace place = srcplace(st, st.nlineread);
    const int lineno = place.line;
    if (place.included()) {
        bar = 0;
        logmsg(io, "ERROR in include file named above, description given below");
    }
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
    lograw(io, " " + display);
    conmsg(io, display);
    conraw(io, pad + "^");
    lograw(io, pad + "^");
    if (!written) errfilefailed(io);
}

void srcstop(Io& io, const SourceStore& st, const Line& line, int column, int bar,
             std::string_view message) {
    srcerror(io, st, line, column, bar, message);
    abortrun();
}

}  // namespace qtv
