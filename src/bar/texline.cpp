#include "texline.h"

#include <cstdlib>
#include <utility>

namespace qtv {

namespace {

// Writes the first n columns of the output line followed by "%", built in
// one piece.
void writebrokenline(TexOut& tex, int n) {
    std::string line;
    line.reserve(static_cast<std::size_t>(n) + 1);
    line.append(tex.texline.view(1, n));
    line += '%';
    tex.writeline(std::move(line));
}

}  // namespace

// A piece that does not fit on the output line: the line goes out even
// when empty, as a bare "%", so that a piece too long for any line still
// starts on a line of its own. A single piece longer than the whole line
// buffer (a long heading text, say) cannot be held; it gets a line of its
// own instead.
void addbrokentexstr(TexOut& tex, std::string_view text) {
    writebrokenline(tex, tex.ltexline);
    tex.ltexline = 0;
    tex.texline.assign("");
    int n = static_cast<int>(text.size());
    if (n > Text<80>::length) {
        tex.writeline(std::string(text) + "%");
        return;
    }
    tex.texline.put(1, text);
    tex.ltexline = n;
}

void flushtexline(TexOut& tex) {
    if (tex.ltexline > 0 && tex.outputon) writebrokenline(tex, tex.ltexline);
    tex.ltexline = 0;
    tex.texline.assign("");
}

std::string numarg(int n) {
    std::string s;
    appendnumarg(s, n);
    return s;
}

void appendbracednum(std::string& out, int n) {
    out += '{';
    out += std::to_string(n);
    out += '}';
}

std::string notename(int& lastoct, int level, int mid) {
    std::string code;
    appendnotename(code, lastoct, level, mid);
    return code;
}

int appendoctavecode(std::string& out, int& lastoct, int octave, char letter) {
    // "{", the octave marks, the letter and "}", appended in one piece.
    int n = std::abs(octave - lastoct) + 3;
    std::size_t at = out.size();
    out.append(static_cast<std::size_t>(n), octave > lastoct ? '\'' : '`');
    out[at] = '{';
    out[at + static_cast<std::size_t>(n) - 2] = letter;
    out[at + static_cast<std::size_t>(n) - 1] = '}';
    lastoct = octave;
    return n;
}

void padnote(std::string& code) {
    if (code.size() == 1) code.insert(code.begin(), ' ');
}

std::string paddednote(int& lastoct, int level, int mid) {
    std::string code;
    appendpaddednote(code, lastoct, level, mid);
    return code;
}

void appendpaddednote(std::string& out, int& lastoct, int level, int mid) {
    // A code is a single letter exactly when the octave stays.
    if (octaveof(level) == lastoct) out += ' ';
    appendnotename(out, lastoct, level, mid);
}

}  // namespace qtv
