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
std::string clipped(const std::string& line) {
    std::size_t n = std::min(line.size(), kRecord);
    while (n > 0 && line[n - 1] == ' ') --n;
    return line.substr(0, n);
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

// The hard-space placeholder becomes "\hardspace{" + amount + "pt}%".
std::string hardline(const std::string& line, Values& amounts) {
    std::string r = record(line);
    r[1] = 'h';
    double amount = amounts.left() ? amounts.take() : 0.0;
    r.replace(11, 4, fmtf(amount, 4, 1));
    return r.substr(0, 19);
}

std::string filledline(const std::string& line, Values& widths) {
    // Most lines hold no width placeholder and are copied as they are.
    const std::string_view head(line.data(), std::min(line.size(), kRecord));
    if (!widths.left() || head.find("\\ask") == std::string_view::npos) return clipped(line);
    std::string r = record(line);
    for (std::size_t at = r.find("\\ask"); at != std::string::npos; at = r.find("\\ask")) {
        // A "\ask" with no width left to give (text the user wrote, say)
        // is left as it stands.
        if (!widths.left()) break;
        fillask(widths.take(), static_cast<int>(at) + 1, r);
    }
    return stripped(r);
}

void copyall(const std::vector<std::string>* from, std::vector<std::string>& to, std::size_t limit) {
    if (!from) return;
    for (std::size_t i = 0; i < from->size() && i < limit; ++i) to.push_back(clipped((*from)[i]));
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
    const std::vector<std::string>& body = *in.body;
    std::size_t k = 0;
    auto copy = [&](std::size_t n) {
        for (std::size_t i = 0; i < n && k < body.size(); ++i) out.push_back(clipped(body[k++]));
    };
    copy(5);
    copyall(in.literalblock, out, SIZE_MAX);
    copy(2);
    if (in.extramacros) out.push_back("\\input musixpoi");
    if (in.manybeams) out.push_back("\\input musixbbm");
    copyall(in.figdrop, out, SIZE_MAX);
    Values widths{in.askwidths};
    Values amounts{in.hardamounts};
    bool type2open = in.type2open;
    for (; k < body.size(); ++k) {
        const std::string& line = body[k];
        std::string written = line.rfind("\\xard", 0) == 0 ? hardline(line, amounts) : filledline(line, widths);
        out.push_back(written);
        if (type2open && written.size() >= 8 && written.compare(1, 7, "readmod") == 0) {
            type2open = false;
            copyall(in.type2, out, kMaxType2Lines);
        }
    }
    return out;
}

void assembletex(Io& io, const std::string& target, const AssemblyInput& in) {
    std::string text;
    const std::vector<std::string> lines = assemblelines(in);
    std::size_t size = 0;
    for (const std::string& l : lines) size += l.size() + 1;
    text.reserve(size);
    for (const std::string& l : lines) {
        text += l;
        text += '\n';
    }
    stageoutput(io, target, text);
}

}  // namespace qtv
