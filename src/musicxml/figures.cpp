/*
 * Reads the source text of a figured-bass stack into a list of places and later links continuation
 * lines to the figures they prolong. figureplaces works on one stack alone and just marks a place
 * as a line; figurelines then needs the stacks of a part in sounding order and sets the start,
 * continue and stop marks in place.
 */
#include "figures.h"

namespace qtv {

namespace {

bool isdigit09(char c) { return c >= '0' && c <= '9'; }
bool islengthchar(char c) { return isdigit09(c) || c == '.'; }

const char* accidentalof(char c) { return c == '#' ? "sharp" : c == '-' ? "flat" : "natural"; }

}  // namespace

std::vector<MxFigure> figureplaces(const std::string& text) {
    std::vector<MxFigure> places;
    // Reading past the end yields a blank, so the end of the text and a blank stop the loop alike
    // and looking ahead needs no bounds test.
    auto at = [&](std::size_t k) { return k < text.size() ? text[k] : ' '; };
    for (std::size_t k = 0; at(k) != ' '; ++k) {
        const char c = at(k);
        MxFigure f;
        // The length after the 0 is swallowed here, so "0.5:" makes one place, not four.
        if (c == '0') {
            while (islengthchar(at(k + 1))) ++k;
            if (at(k + 1) == ':') ++k;
            f.line = true;
        } else if (c == '#' || c == '-' || c == 'n') {
            f.prefix = accidentalof(c);
            const char d = at(++k);
            if (d == ' ') {
                // The break is needed because k already stands on the blank; the loop's own step
                // would jump over it and read on.
                places.push_back(f);
                break;
            }
            if (isdigit09(d)) f.number = std::string(1, d);
        } else if (isdigit09(c)) {
            f.number = std::string(1, c);
        }
        places.push_back(f);
    }
    return places;
}

void figurelines(const std::vector<std::vector<MxFigure>*>& stacks) {
    for (std::size_t s = 1; s < stacks.size(); ++s) {
        std::vector<MxFigure>& now = *stacks[s];
        std::vector<MxFigure>& before = *stacks[s - 1];
        for (std::size_t p = 0; p < now.size(); ++p) {
            if (!now[p].line) continue;
            if (p >= before.size()) continue;
            MxFigure& held = before[p];
            if (held.line) {
                // The line goes on through a line before it.
                if (held.extend.empty()) continue;
                // For the stacks 6, 0, 0 the first pass gives start, stop; the second turns that
                // stop into continue and ends the third with stop.
                if (held.extend == "stop") held.extend = "continue";
            } else if (held.number.empty() && held.prefix.empty()) {
                continue;
            } else {
                held.extend = "start";
            }
            now[p].extend = "stop";
        }
    }
}

}  // namespace qtv
