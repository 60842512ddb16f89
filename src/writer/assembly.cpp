#include "assembly.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "../source/format.h"
#include "../source/messages.h"
#include "../source/outfiles.h"

namespace qtv {

namespace {

constexpr std::size_t kRecord = 129;
constexpr std::size_t kMaxType2Lines = 1000;

// A line as a blank-padded record of 129 characters.
std::string record(const std::string& line) {
    std::string r = line.substr(0, kRecord);
    r.resize(kRecord, ' ');
    return r;
}

std::string stripped(const std::string& line) {
    std::size_t n = line.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : line.substr(0, n + 1);
}

// The line as its record reads when stripped: cut to the record length,
// without trailing blanks; no padding is built for it.
std::string_view clipped(const std::string& line) {
    std::size_t n = std::min(line.size(), kRecord);
    while (n > 0 && line[n - 1] == ' ') --n;
    return std::string_view(line.data(), n);
}

std::string askwidth(double w) {
    if (w < 0.0) return fmtf(w, 5, 1);
    if (w < 0.995) return fmtf(w, 3, 2);
    if (w < 9.995) return fmtf(w, 4, 2);
    return fmtf(w, 5, 2);
}

// Cursor over one list of placeholder values.
struct Values {
    const std::vector<double>* list;
    std::size_t next = 0;
    bool left() const { return list && next < list->size(); }
    double take() { return (*list)[next++]; }
};

// The hard-space placeholder becomes "\hardspace{" + amount + "pt}%", built
// in the caller's buffer of the line's 19 characters.
constexpr std::size_t kHardLine = 19;
std::string_view hardline(const std::string& line, Values& amounts, char (&r)[kHardLine]) {
    const std::size_t n = std::min(line.size(), kHardLine);
    std::copy_n(line.begin(), n, r);
    std::fill(r + n, r + kHardLine, ' ');
    r[1] = 'h';
    double amount = amounts.left() ? amounts.take() : 0.0;
    // A field of four characters, asterisks when the amount does not fit.
    const std::string field = fmtf(amount, 4, 1);
    std::copy_n(field.begin(), 4, r + 11);
    return std::string_view(r, kHardLine);
}

// Hands emit the line as written: most lines hold no width placeholder and
// are handed on as they stand, without a copy.
template <typename Emit>
void filledline(const std::string& line, Values& widths, Emit& emit) {
    const std::string_view head(line.data(), std::min(line.size(), kRecord));
    if (!widths.left() || head.find("\\ask") == std::string_view::npos) {
        emit(clipped(line));
        return;
    }
    std::string r = record(line);
    for (std::size_t at = r.find("\\ask"); at != std::string::npos; at = r.find("\\ask")) {
        // A "\ask" with no width left to give (text the user wrote, say)
        // is left as it stands.
        if (!widths.left()) break;
        fillask(widths.take(), static_cast<int>(at) + 1, r);
    }
    emit(std::string_view(stripped(r)));
}

template <typename Emit>
void copyall(const std::vector<std::string>* from, Emit& emit, std::size_t limit) {
    if (!from) return;
    for (std::size_t i = 0; i < from->size() && i < limit; ++i) emit(clipped((*from)[i]));
}

// Hands emit the lines of the final file in order, each without trailing
// blanks; a view handed on is valid only during the call.
template <typename Emit>
void assemble(const AssemblyInput& in, Emit&& emit) {
    const std::vector<std::string>& body = *in.body;
    std::size_t k = 0;
    auto copy = [&](std::size_t n) {
        for (std::size_t i = 0; i < n && k < body.size(); ++i) emit(clipped(body[k++]));
    };
    copy(5);
    copyall(in.literalblock, emit, SIZE_MAX);
    copy(2);
    if (in.extramacros) emit(std::string_view("\\input musixpoi"));
    if (in.manybeams) emit(std::string_view("\\input musixbbm"));
    copyall(in.figdrop, emit, SIZE_MAX);
    Values widths{in.askwidths};
    Values amounts{in.hardamounts};
    bool type2open = in.type2open;
    // The type-2 strings go in after the line "\readmod" that asks for them.
    auto emitline = [&](std::string_view written) {
        emit(written);
        if (type2open && written.size() >= 8 && written.substr(1, 7) == "readmod") {
            type2open = false;
            copyall(in.type2, emit, kMaxType2Lines);
        }
    };
    for (; k < body.size(); ++k) {
        const std::string& line = body[k];
        if (line.rfind("\\xard", 0) == 0) {
            char hard[kHardLine];
            emitline(hardline(line, amounts, hard));
        } else {
            filledline(line, widths, emitline);
        }
    }
}

}  // namespace

void fillask(double w, int pos, std::string& rec) {
    rec.resize(kRecord, ' ');
    std::size_t at = static_cast<std::size_t>(pos - 1);
    if (at >= kRecord) return;
    std::string text = "\\ast{" + askwidth(w) + "}";
    std::size_t span = std::min<std::size_t>(9, kRecord - at);
    rec.replace(at, span, text);
    rec.resize(kRecord, ' ');
}

std::vector<std::string> assemblelines(const AssemblyInput& in) {
    std::vector<std::string> out;
    assemble(in, [&out](std::string_view line) { out.emplace_back(line); });
    return out;
}

void assembletex(Io& io, const std::string& target, const AssemblyInput& in) {
    // The lines are at most as long as the body's, with room for the pieces
    // put in. A small file is built whole and written at once; a larger one
    // goes out in pieces of about kPiece bytes through one buffer instead of
    // being built whole in fresh memory.
    constexpr std::size_t kPiece = 32768;
    std::size_t size = 4096;
    for (const std::string& l : *in.body) size += l.size() + 1;
    if (size <= kPiece) {
        std::string text;
        text.reserve(size);
        assemble(in, [&text](std::string_view line) {
            text += line;
            text += '\n';
        });
        stageoutput(io, target, text);
        return;
    }
    stageoutputpieces(io, target, [&in](const PutPiece& put) {
        std::string text;
        text.reserve(kPiece + 2 * kRecord);
        assemble(in, [&text, &put](std::string_view line) {
            text += line;
            text += '\n';
            if (text.size() >= kPiece) {
                put(text);
                text.clear();
            }
        });
        put(text);
    });
}

}  // namespace qtv
