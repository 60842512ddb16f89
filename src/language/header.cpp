#include "header.h"

#include <string>

#include "../source/format.h"
#include "../source/messages.h"
#include "../source/numbers.h"
#include "../source/srcerror.h"
#include "../source/store.h"
#include "model.h"

namespace qtv {

namespace {

// The header reader's line buffer, column and its own line counter.
struct HeaderReader {
    Io& io;
    SourceStore& st;
    Header& hdr;
    Line line{};
    int col = 0;
    int linecount = 0;
};

[[noreturn]] void stopwith(HeaderReader& r, const std::string& msg) {
    conmsg(r.io, msg);
    abortrun();
}

void readline(HeaderReader& r) {
    if (r.st.srcnext > r.st.nsrclines) {
        logmsg(r.io, "Input file ended before the header was complete");
        abortrun();
    }
    readstoreline(r.st, r.line);
    ++r.linecount;
}

// The next line that is not a comment.
void readcontentline(HeaderReader& r) {
    do readline(r);
    while (r.line(1) == '%');
}

[[noreturn]] void headererror(HeaderReader& r, int column, const std::string& msg) {
    r.st.nlineread = r.linecount;
    srcstop(r.io, r.st, r.line, column, 0, msg);
}

bool opensblock(const Line& line) { return line.sub(1, 3) == "---"; }

// The literal TeX block between two lines that begin with "---".
void readtexblock(HeaderReader& r) {
    r.hdr.hastexblock = true;
    for (;;) {
        if (r.st.srcnext > r.st.nsrclines)
            stopwith(r, "You did not terminate type 0 TeX input with \"---\"");
        readline(r);
        if (opensblock(r.line)) return;
        r.hdr.texlines.push_back(r.line.trimmed());
    }
}

int readint(HeaderReader& r) {
    return static_cast<int>(nint(readhdrnum(r.io, r.st, r.line, r.col, r.linecount)));
}

double readreal(HeaderReader& r) { return readhdrnum(r.io, r.st, r.line, r.col, r.linecount); }

void readstaves(HeaderReader& r) {
    Header& h = r.hdr;
    h.nstaff = readint(r);
    if (h.nstaff >= 15) stopwith(r, "Number of voices cannot exceed" + fmti(14, 3));
    if (h.nstaff < 1) stopwith(r, "Number of staves must be at least 1");
}

// The instruments and their staff counts; the counts must cover the staves.
void readinstruments(HeaderReader& r) {
    Header& h = r.hdr;
    int noinst = readint(r);
    if (noinst < 1) {
        h.noinst = -noinst;
        if (h.noinst == 0) stopwith(r, "Number of instruments must be at least 1");
        if (h.noinst > kMaxStaves) stopwith(r, "Number of instruments cannot exceed" + fmti(14, 3));
        for (int i = 1; i <= h.noinst; ++i) h.nsperi(i) = readint(r);
    } else {
        h.noinst = noinst;
        if (noinst > h.nstaff) stopwith(r, "Number of instruments cannot exceed number of staves");
        h.nsperi(1) = h.nstaff - noinst + 1;
        for (int i = 2; i <= noinst; ++i) h.nsperi(i) = 1;
    }
    int sum = 0;
    for (int i = 1; i <= h.noinst; ++i) {
        if (h.nsperi(i) < 1) stopwith(r, "Every instrument must have at least one staff");
        sum += h.nsperi(i);
    }
    if (sum != h.nstaff) stopwith(r, "Staves of the instruments do not add up to the number of staves");
}

void readnumbers(HeaderReader& r) {
    Header& h = r.hdr;
    h.mtrnum = readint(r);
    h.mtrden = readint(r);
    h.mtrnumpr = readint(r);
    h.mtrdenpr = readint(r);
    h.mtrnum0 = readreal(r);
    h.keysig = readint(r);
    h.npages = readint(r);
    h.nsyst = readint(r);
    h.musicsize = readint(r);
    h.indentfrac = readreal(r);
}

void checknumbers(HeaderReader& r) {
    const Header& h = r.hdr;
    if (h.npages > h.nsyst) stopwith(r, "Error in input file: npages > nsyst");
    if (h.musicsize != 16 && h.musicsize != 20 && h.musicsize != 24 && h.musicsize != 29) {
        logmsg(r.io, "Musicsize must be 16, 20, 24, or 29");
        abortrun();
    }
}

void readnames(HeaderReader& r) {
    for (int i = 1; i <= r.hdr.noinst; ++i) {
        readcontentline(r);
        r.hdr.instname(i).assign(r.line.sub(1, kInstNameLen));
    }
}

void readclefs(HeaderReader& r) {
    readcontentline(r);
    static constexpr std::string_view clefs = "brnamstf01234567";
    for (int k = 1; k <= r.hdr.nstaff; ++k) {
        char c = r.line(k);
        if (clefs.find(c) == std::string_view::npos) headererror(r, k, "There should be a clef symbol here!");
        r.hdr.cleflet(k) = c;
    }
    if (r.line(r.hdr.nstaff + 1) != ' ') headererror(r, r.hdr.nstaff + 1, "There should be a blank here!");
    r.hdr.istreble = r.line(1) == 't';
}

void readpath(HeaderReader& r) {
    readcontentline(r);
    int end = Line::length;
    for (int k = 1; k <= Line::length; ++k) {
        if (r.line(k) == ' ') {
            end = k - 1;
            break;
        }
    }
    r.hdr.pathname = r.line.sub(1, end);
    char last = end >= 1 ? r.line(end) : ' ';
    if (last != '/' && last != ':' && last != '\\')
        headererror(r, end >= 1 ? end : 1, "Last character of pathname is not \"/\",\":\", or \"\\\"!");
}

// Bar and pickup lengths of the header meter; a bar needs some length.
void derivelengths(Io& io, Header& h) {
    if (h.mtrnum < 1) {
        conmsg(io, "Meter numerator must be at least 1");
        abortrun();
    }
    // Bar lengths are counted in time units; a larger numerator would pass
    // what an integer holds.
    if (h.mtrnum > kMaxMeterNum) {
        conmsg(io, "Meter numerator must be at most 999");
        abortrun();
    }
    int v = durvalue1(io, h.mtrden);
    h.lenbar = h.mtrnum * v;
    h.lenpickup = static_cast<int>(nint(h.mtrnum0 * v));
    if (h.lenpickup < 0) {
        conmsg(io, "The pickup (mtrnum0) cannot be negative");
        abortrun();
    }
}

}  // namespace

void readheader(Io& io, SourceStore& st, Header& hdr) {
    HeaderReader r{io, st, hdr};
    hdr = Header{};
    readcontentline(r);
    if (opensblock(r.line)) {
        readtexblock(r);
        r.col = 128;
    }
    readstaves(r);
    readinstruments(r);
    readnumbers(r);
    checknumbers(r);
    readnames(r);
    readclefs(r);
    readpath(r);
    derivelengths(io, hdr);
    hdr.nhdrlines = r.linecount;
    hdr.blockstart = st.srcnext;
    st.nlineread = r.linecount;
}

}  // namespace qtv
