// The helpers every TeX writer of a bar shares: the output line with its
// break rule, integer macro arguments, and the pitch codes of notes.
#pragma once

#include <string>
#include <string_view>

#include "../include/texout.h"

namespace qtv {

// Lines of the TeX body are broken before they would pass this many
// characters; every broken line then ends in "%".
constexpr int kTexLineLimit = 72;

// The piece that does not fit on the output line: the line is flushed and
// the piece starts the next one.
void addbrokentexstr(TexOut& tex, std::string_view text);

// Appends text to the output line. A piece that would take the line past
// 72 characters first flushes the line (with a trailing "%") and starts a
// new one, so a note group is only ever broken between macros. The common
// case, a piece that fits, is inline: the bar writers call it for every
// macro they write.
inline void addtexstr(TexOut& tex, std::string_view text) {
    // A measuring run keeps no TeX, so the line is never assembled.
    if (!tex.outputon) return;
    int n = static_cast<int>(text.size());
    // A piece too long for the whole buffer is always too long for the line.
    if (tex.ltexline + n > kTexLineLimit) {
        addbrokentexstr(tex, text);
        return;
    }
    // The columns after ltexline are always blank: every reset of the
    // line blanks it whole, so only the new text is written.
    tex.texline.put(tex.ltexline + 1, text);
    tex.ltexline += n;
}

// Writes the output line followed by "%" when it holds anything, and
// empties it.
void flushtexline(TexOut& tex);

// An integer macro argument: a bare digit for 0..9, else in braces.
std::string numarg(int n);
// The same argument appended to out.
void appendbracednum(std::string& out, int n);
inline void appendnumarg(std::string& out, int n) {
    if (n >= 0 && n <= 9)
        out += static_cast<char>('0' + n);
    else
        appendbracednum(out, n);
}

// The pitch code of a level against the staff's middle line: the note
// letter, preceded by octave marks in braces when the octave differs from
// the last one written (lastoct, which is updated). Bass staves (middle
// line 23) use upper-case letters.
std::string notename(int& lastoct, int level, int mid);
// The octave of a level as the pitch codes count it, rounded down, so that
// levels below the lowest octave still get a letter and an octave.
inline int octaveof(int level) {
    int q = (level + 1) / 7;
    if ((level + 1) % 7 < 0) --q;
    return q - 4;
}

// The braced code of a letter in a new octave, appended to out; lastoct
// becomes octave. Returns its length.
int appendoctavecode(std::string& out, int& lastoct, int octave, char letter);
// The pitch code of notename appended to out; returns its length.
inline int appendnotename(std::string& out, int& lastoct, int level, int mid) {
    int octave = octaveof(level);
    char letter = static_cast<char>((mid == 23 ? 'A' : 'a') + (level + 1 - 7 * (octave + 4)));
    if (octave != lastoct) return appendoctavecode(out, lastoct, octave, letter);
    out += letter;
    return 1;
}

// A one-letter pitch code gets a leading blank, so that it does not fuse
// with the macro name it follows ("\qu c", not "\quc").
void padnote(std::string& code);

// notename followed by padnote.
std::string paddednote(int& lastoct, int level, int mid);
// The same padded code appended to out.
void appendpaddednote(std::string& out, int& lastoct, int level, int mid);

// The octave a voice starts from at each note group: -2 on a bass staff.
inline int startoct(int mid) { return mid == 23 ? -2 : 0; }

}  // namespace qtv
