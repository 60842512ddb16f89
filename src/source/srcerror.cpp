#include "srcerror.h"

#include <cmath>
#include <string>

#include "format.h"
#include "messages.h"
#include "outfiles.h"

namespace qtv {

bool writeerrfile(Io& io, int lineno) { return replacefile(io, "qtvaerr.dat", fmti(lineno, 6) + "\n"); }

void errfilefailed(Io& io) { logmsg(io, "Cannot write the error file qtvaerr.dat"); }

namespace {

int digitcount(int v) {
    return static_cast<int>(std::log10(static_cast<double>(v) + 0.1) + 1.0);
}

}  // namespace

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

    int lineno;
    if (st.ninclines == 0 || st.nlineread > st.ninclines + st.incstartline) {
        lineno = st.nlineread - st.ninclines;
    } else {
        lineno = st.nlineread - st.incstartline + 1;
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
