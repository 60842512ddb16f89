/*
 * Reads the header in its fixed order: an optional TeX block, the numbers, the instrument names,
 * the clefs and the path, and then derives the bar lengths. The steps share one HeaderReader,
 * whose line buffer and column carry the position from one number to the next. The staff and
 * instrument counts come first because the later steps loop over them. No step returns a failure:
 * a bad value is reported at its place in the source and ends the run.
 */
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

// Where a header number stands, so that a value out of range is reported
// at its place.
struct NumberPlace {
    // A copy of the line, since the reader's buffer may have moved on when a value is checked; the
    // meter, for one, is checked only after the path has been read.
    Line line{};
    int col = 1;
    int lineno = 0;
};

// The header reader's line buffer, column and its own line counter, and the
// places of the numbers that later checks refer to.
struct HeaderReader {
    Io& io;
    SourceStore& st;
    Header& hdr;
    Line line{};
    int col = 0;
    int linecount = 0;
    NumberPlace last{};  // the number read last
    NumberPlace nstaff{}, noinst{}, nsperi{}, mtrnum{}, mtrden{}, mtrnum0{}, npages{}, musicsize{};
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
        // Tested before readline does its own check, so that an unclosed block gets this message
        // and not the general one.
        if (r.st.srcnext > r.st.nsrclines)
            stopwith(r, "You did not terminate type 0 TeX input with \"---\"");
        // Lines that begin with "%" are kept as part of the TeX text, so comments are not skipped
        // here.
        readline(r);
        if (opensblock(r.line)) return;
        r.hdr.texlines.push_back(r.line.trimmed());
    }
}

double readreal(HeaderReader& r) {
    int start = 1;
    double v = readhdrnum(r.io, r.st, r.line, r.col, r.linecount, &start);
    // The next number overwrites this place, so a caller that needs it for a later check must copy
    // it at once.
    r.last = NumberPlace{r.line, start, r.linecount};
    return v;
}

int readint(HeaderReader& r) { return static_cast<int>(nint(readreal(r))); }

// A header value that cannot be used, reported at the number that gave it.
[[noreturn]] void valueerror(HeaderReader& r, const NumberPlace& at, const std::string& msg) {
    r.st.nlineread = at.lineno;
    srcstop(r.io, r.st, at.line, at.col, 0, msg);
}

void readstaves(HeaderReader& r) {
    Header& h = r.hdr;
    h.nstaff = readint(r);
    r.nstaff = r.last;
    if (h.nstaff >= 15) valueerror(r, r.nstaff, "Number of voices cannot exceed" + fmti(14, 3));
    if (h.nstaff < 1) valueerror(r, r.nstaff, "Number of staves must be at least 1");
}

// The instruments and their staff counts; the counts must cover the staves.
void readinstruments(HeaderReader& r) {
    Header& h = r.hdr;
    int noinst = readint(r);
    r.noinst = r.last;
    r.nsperi = r.last;
    if (noinst < 1) {
        // A negative number announces a list of staff counts: with 4 staves, -2 followed by 3 and
        // 1 gives two instruments of 3 staves and 1 staff.
        h.noinst = -noinst;
        if (h.noinst == 0) valueerror(r, r.noinst, "Number of instruments must be at least 1");
        if (h.noinst > kMaxStaves) valueerror(r, r.noinst, "Number of instruments cannot exceed" + fmti(14, 3));
        for (int i = 1; i <= h.noinst; ++i) {
            h.nsperi(i) = readint(r);
            if (h.nsperi(i) < 1) valueerror(r, r.last, "Every instrument must have at least one staff");
        }
        r.nsperi = r.last;
    } else {
        h.noinst = noinst;
        if (noinst > h.nstaff) valueerror(r, r.noinst, "Number of instruments cannot exceed number of staves");
        // A positive number gives the first instrument the staves left over and the others one
        // each: 5 staves and 3 instruments make 3, 1 and 1.
        h.nsperi(1) = h.nstaff - noinst + 1;
        for (int i = 2; i <= noinst; ++i) h.nsperi(i) = 1;
    }
    int sum = 0;
    for (int i = 1; i <= h.noinst; ++i) sum += h.nsperi(i);
    // The positive form adds up by construction, so only a list of counts can fail here. The
    // report points at the last count of the list.
    if (sum != h.nstaff)
        valueerror(r, r.nsperi, "Staves of the instruments do not add up to the number of staves");
}

void readnumbers(HeaderReader& r) {
    Header& h = r.hdr;
    h.mtrnum = readint(r);
    r.mtrnum = r.last;
    h.mtrden = readint(r);
    r.mtrden = r.last;
    h.mtrnumpr = readint(r);
    h.mtrdenpr = readint(r);
    // The pickup stays a real number because it may be a fraction of a beat; it is rounded only
    // once it is in time units.
    h.mtrnum0 = readreal(r);
    r.mtrnum0 = r.last;
    h.keysig = readint(r);
    h.npages = readint(r);
    r.npages = r.last;
    h.nsyst = readint(r);
    h.musicsize = readint(r);
    r.musicsize = r.last;
    h.indentfrac = readreal(r);
}

void checknumbers(HeaderReader& r) {
    const Header& h = r.hdr;
    if (h.npages > h.nsyst) valueerror(r, r.npages, "Error in input file: npages > nsyst");
    if (h.musicsize != 16 && h.musicsize != 20 && h.musicsize != 24 && h.musicsize != 29)
        valueerror(r, r.musicsize, "Musicsize must be 16, 20, 24, or 29");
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
    // The clef letters stand side by side, one for each staff, so a letter in this column means
    // that there are more clefs than staves.
    if (r.line(r.hdr.nstaff + 1) != ' ') headererror(r, r.hdr.nstaff + 1, "There should be a blank here!");
    r.hdr.istreble = r.line(1) == 't';
}

void readpath(HeaderReader& r) {
    readcontentline(r);
    int end = Line::length;
    // The path ends before the first blank and so cannot contain one. On a line that starts with a
    // blank, end becomes 0 and the check below reports column 1.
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
void derivelengths(HeaderReader& r) {
    Header& h = r.hdr;
    if (h.mtrnum < 1) valueerror(r, r.mtrnum, "Meter numerator must be at least 1");
    // Bar lengths are counted in time units; a larger numerator would pass
    // what an integer holds.
    if (h.mtrnum > kMaxMeterNum) valueerror(r, r.mtrnum, "Meter numerator must be at most 999");
    if (durtable(h.mtrden) == 0)
        valueerror(r, r.mtrden, "You entered an invalid note-length value: " + std::to_string(h.mtrden));
    // Both lengths use the value of one beat: if that is 16, a numerator of 3 gives a bar of 48
    // and a pickup of 1.5 gives 24.
    int v = durtable(h.mtrden);
    h.lenbar = h.mtrnum * v;
    h.lenpickup = static_cast<int>(nint(h.mtrnum0 * v));
    if (h.lenpickup < 0) valueerror(r, r.mtrnum0, "The pickup (mtrnum0) cannot be negative");
}

}  // namespace

void readheader(Io& io, SourceStore& st, Header& hdr) {
    HeaderReader r{io, st, hdr};
    hdr = Header{};
    readcontentline(r);
    if (opensblock(r.line)) {
        readtexblock(r);
        // Leaves the closing "---" line behind, so that the first number is sought on a later
        // line. Without a TeX block the line just read holds that number, and the column stays 0.
        r.col = 128;
    }
    readstaves(r);
    readinstruments(r);
    readnumbers(r);
    checknumbers(r);
    readnames(r);
    readclefs(r);
    readpath(r);
    derivelengths(r);
    hdr.nhdrlines = r.linecount;
    // The store now stands on the first line after the header, where the music begins.
    hdr.blockstart = st.srcnext;
    st.nlineread = r.linecount;
}

}  // namespace qtv
