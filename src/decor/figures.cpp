#include "figures.h"

#include <cmath>
#include <vector>

#include "../bar/texline.h"
#include "../source/format.h"

namespace qtv {

namespace {

constexpr int kFigureChars = 10;

// A distance in note spacings with two decimals, in the narrowest field its
// size allows.
std::string noteskips(double y) {
    int w = 3;
    if (y < -9.995)
        w = 6;
    else if (y < -0.995 || y > 9.995)
        w = 5;
    else if (y < -0.0001 || y > 0.995)
        w = 4;
    return "\\off{" + fmtf(y, w, 2) + "\\noteskip}";
}

// Character k of the figure; past its end the stack reads as ended.
char at(const Text<10>& text, int k) { return k >= 1 && k <= kFigureChars ? text(k) : ' '; }

bool islengthchar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::string figu(int p, const std::string& what) { return "\\Figu" + numarg(p) + "{" + what + "}"; }

// The small accidental in front of a figure, and the one standing alone.
const char* smallaccidental(char c) { return c == '#' ? "\\fsmsh" : c == '-' ? "\\fsmfl" : "\\fsmna"; }
const char* aloneaccidental(char c) { return c == '#' ? "\\sharpfig" : c == '-' ? "\\flatfig" : "\\natfig"; }

}  // namespace

std::vector<std::string> figurepieces(const Text<10>& text, double voff, double x) {
    std::vector<std::string> out;
    bool shifted = std::fabs(x) > 0.0001;
    if (shifted) out.push_back(noteskips(-x));
    // Each item takes the next place of the stack, four levels higher.
    int p = static_cast<int>(nint(-voff));
    for (int k = 1; k <= kFigureChars; p += 4, ++k) {
        char c = at(text, k);
        if (c == ' ') break;
        if (c == '0') {
            // A continuation line; the digits and points after the 0 are its length.
            std::string run;
            while (islengthchar(at(text, k + 1))) run += at(text, ++k);
            out.push_back("\\Cont" + numarg(p) + "{" + run + "}");
            // A ":" after the length only separates; anything else is the next item.
            if (at(text, k + 1) == ':') ++k;
        } else if (c == '#' || c == '-' || c == 'n') {
            char d = at(text, ++k);
            if (d == ' ') {
                out.push_back(figu(p - 1, aloneaccidental(c)));
                break;
            }
            out.push_back(figu(p - 1, smallaccidental(c)));
            out.push_back(figu(p, std::string(1, d)));
        } else if (c != '_') {
            out.push_back(figu(p, std::string(1, c)));
        }
    }
    if (shifted) out.push_back(noteskips(x));
    return out;
}

void writefigures(const BarContext& ctx, double upto, double t, double step) {
    const ScoreModel& sm = ctx.sm;
    int& next = ctx.ws.fignext;
    while (next <= sm.nfigr) {
        double ft = sm.figtime(next) - ctx.bs.barstart;
        if (ft >= upto) return;
        double x = step > 0.0 ? (t - ft) / step : 0.0;
        for (const std::string& piece : figurepieces(sm.figtext(next), sm.figvoff(next), x)) addtexstr(ctx.tex, piece);
        ++next;
    }
}

}  // namespace qtv
