/*
 * Keeps the whole source as one string without separators, plus a table of line lengths, and hands
 * it out line by line or character by character. srcnext and srcpos move together: the next line's
 * number and the 0-based offset where it starts. While a macro plays, lines come from the same
 * string through positions of the macro's own, and the reading place in the store stays put.
 * loadsource leaves srcnext and srcpos behind the last line, so they must be set back to 1 and 0
 * before a pass reads.
 */
#include "store.h"

#include <string>

#include "../include/runstop.h"
#include "messages.h"
#include "srcerror.h"

namespace qtv {

void checklinelength(Io& io, const std::string& raw, int lineno, const std::string& file) {
    if (trimlen(raw, static_cast<int>(raw.size())) <= 128) return;
    std::string where = file.empty() ? "" : " of include file " + file;
    // The error file gets the number first, since abortrun ends the run.
    if (!writeerrfile(io, lineno)) errfilefailed(io);
    logmsg(io, "Line " + std::to_string(lineno) + where + " is longer than 128 characters");
    abortrun();
}

void loadsource(Io& io, SourceStore& st, std::istream& file) {
    st.srcnext = 1;
    st.srcpos = 0;
    st.srctext.clear();
    st.pristinekept = false;
    std::string raw;
    bool more = true;
    // The end of the file must be met inside the loop, so a file with kMaxSrcLines lines is
    // already refused.
    for (int n = 0; n < kMaxSrcLines; ++n) {
        if (!std::getline(file, raw)) {
            more = false;
            break;
        }
        // A line written on a system that ends lines with CR LF reads the same.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        checklinelength(io, raw, n + 1, "");
        int len = trimlen(raw, 128);
        // No stored line has length 0 after loading; an empty one becomes a single blank.
        if (len == 0) {
            raw = " ";
            len = 1;
        }
        if (st.srcpos + len > kMaxSrcChars) {
            logmsg(io, "Too many characters in input file (more than 65536)");
            abortrun();
        }
        st.srclinelen(st.srcnext) = len;
        st.srctext.append(raw, 0, static_cast<std::size_t>(len));
        st.srcpos += len;
        ++st.srcnext;
    }
    if (more) {
        logmsg(io, "Too many lines in input file");
        abortrun();
    }
    st.nsrclines = st.srcnext - 1;
}

void keeppristine(SourceStore& st) {
    // Only the first call copies. A later one would save changed text as the original, so the call
    // must come before the change; loadsource clears the flag for a new text.
    if (st.pristinekept) return;
    st.pristinetext = st.srctext;
    st.pristinelen.resize(static_cast<std::size_t>(st.nsrclines));
    for (int k = 1; k <= st.nsrclines; ++k) st.pristinelen[static_cast<std::size_t>(k - 1)] = st.srclinelen(k);
    st.pristinekept = true;
}

// The saved copy and its flag stay, so the store can be put back again after further changes.
void restorepristine(SourceStore& st) {
    if (!st.pristinekept) return;
    const int n = static_cast<int>(st.pristinelen.size());
    st.srctext = st.pristinetext;
    for (int k = 1; k <= n; ++k) st.srclinelen(k) = st.pristinelen[static_cast<std::size_t>(k - 1)];
    // Lines a change added past the loaded ones held no length when loaded.
    for (int k = n + 1; k <= st.nsrclines; ++k) st.srclinelen(k) = 0;
    st.nsrclines = n;
}

void readstoreline(SourceStore& st, Line& line) {
    if (st.srcnext > st.nsrclines) internalstop("read past the last stored line");
    int len = st.srclinelen(st.srcnext);
    std::string_view text = std::string_view(st.srctext).substr(static_cast<std::size_t>(st.srcpos),
                                                                static_cast<std::size_t>(len));
    // A blank line with the text put over it in one piece (cut to the line
    // length, as assign would).
    line = Line();
    line.put(1, text.substr(0, static_cast<std::size_t>(Line::length)));
    st.srcpos += len;
    ++st.srcnext;
}

std::string storedline(const SourceStore& st, int k) {
    int pos = 0;
    for (int i = 1; i < k; ++i) pos += st.srclinelen(i);
    return st.srctext.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(st.srclinelen(k)));
}

namespace {

// Characters a..b of the store (1-based positions), blank when out of text.
std::string storerange(const SourceStore& st, int a, int b) {
    if (b < a) return {};
    if (a < 1 || b > static_cast<int>(st.srctext.size()))
        internalstop("macro text outside the source store");
    return st.srctext.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}

void playmacroline(SourceStore& st, MacroTables& mac, Line& line) {
    int m = mac.macroid;
    int first;
    if (mac.macroline == mac.macfirstline(m)) {
        // macropos is the offset of the current line's start, so that column c lies at position
        // macropos + c. A macro starting at position 205 in column 5 gives 200; if that line is 40
        // long, the next one starts at 241.
        mac.macropos = mac.macfirstpos(m) - mac.macfirstcol(m);
        first = mac.macfirstpos(m);
    } else if (mac.macroline > mac.maclastline(m)) {
        // Playback is over: the buffer is left alone, and linepending tells nextcharline to bring
        // back the interrupted line.
        mac.linepending = true;
        mac.macroplaying = false;
        return;
    } else {
        mac.macropos += st.srclinelen(mac.macroline - 1);
        first = mac.macropos + 1;
    }
    int last = mac.macroline == mac.maclastline(m) ? mac.maclastpos(m)
                                                  : mac.macropos + st.srclinelen(mac.macroline);
    std::string text = storerange(st, first, last);
    line.assign(text.empty() ? std::string(" ") : text);
    ++mac.macroline;
}

}  // namespace

void nextsrcline(SourceStore& st, MacroTables& mac, Line& line, bool& endflag) {
    if (mac.macroplaying) {
        playmacroline(st, mac, line);
        return;
    }
    if (st.srcnext > st.nsrclines) {
        endflag = true;
        return;
    }
    readstoreline(st, line);
}

// The fetch at a line end: the next line from macro playback or the store.
void nextcharline(SourceStore& st, MacroTables& mac, bool& endflag, Line& line, int& col, char& ch) {
    if (col == 128) {
        nextsrcline(st, mac, line, endflag);
        // At the end of the store col and ch keep their old values, so a caller must look at
        // endflag before using ch.
        if (endflag) return;
        if (mac.linepending) {
            // savedcol is the last column already read, since the step below moves on to the one
            // after it. The line was counted when first read, so nlineread stays.
            col = mac.savedcol;
            line = mac.savedline;
            mac.linepending = false;
        } else {
            col = 0;
            if (!mac.macroplaying) ++st.nlineread;
        }
        if (mac.macrecording && mac.recorder) mac.recorder(line, col);
    }
    ++col;
    ch = line(col);
}

}  // namespace qtv
