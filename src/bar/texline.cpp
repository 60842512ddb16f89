#include "texline.h"

#include <cstdlib>

namespace qtv {

void addtexstr(TexOut& tex, std::string_view text) {
    // A measuring run keeps no TeX, so the line is never assembled.
    if (!tex.outputon) return;
    int n = static_cast<int>(text.size());
    if (tex.ltexline + n > kTexLineLimit) {
        // The line goes out even when empty, as a bare "%", so that a piece
        // too long for any line still starts on a line of its own.
        tex.writeline(tex.texline.sub(1, tex.ltexline) + "%");
        tex.ltexline = 0;
        tex.texline.assign("");
    }
    // A single piece longer than the whole line buffer (a long heading
    // text, say) cannot be held; it gets a line of its own instead.
    if (n > Text<80>::length) {
        tex.writeline(std::string(text) + "%");
        return;
    }
    // The columns after ltexline are always blank: every reset of the
    // line blanks it whole, so only the new text is written.
    tex.texline.put(tex.ltexline + 1, text);
    tex.ltexline += n;
}

void flushtexline(TexOut& tex) {
    if (tex.ltexline > 0) tex.writeline(tex.texline.sub(1, tex.ltexline) + "%");
    tex.ltexline = 0;
    tex.texline.assign("");
}

std::string numarg(int n) {
    std::string s;
    appendnumarg(s, n);
    return s;
}

void appendnumarg(std::string& out, int n) {
    if (n >= 0 && n <= 9) {
        out += static_cast<char>('0' + n);
        return;
    }
    out += '{';
    out += std::to_string(n);
    out += '}';
}

namespace {

// Integer division rounding toward minus infinity, so that levels below
// the lowest octave still get a letter and an octave.
int floordiv(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The octave of a level, as the octave marks of pitch codes count it.
int octaveof(int level) { return floordiv(level + 1, 7) - 4; }

}  // namespace

std::string notename(int& lastoct, int level, int mid) {
    std::string code;
    appendnotename(code, lastoct, level, mid);
    return code;
}

int appendnotename(std::string& out, int& lastoct, int level, int mid) {
    int m = ((level + 1) % 7 + 7) % 7;
    char letter = static_cast<char>('a' + m);
    int octave = octaveof(level);
    if (mid == 23) letter = static_cast<char>(letter - 'a' + 'A');
    if (octave == lastoct) {
        out += letter;
        return 1;
    }
    char mark = octave > lastoct ? '\'' : '`';
    int marks = std::abs(octave - lastoct);
    out += '{';
    out.append(static_cast<std::size_t>(marks), mark);
    out += letter;
    out += '}';
    lastoct = octave;
    return marks + 3;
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
