#include "meterclef.h"

#include <algorithm>
#include <string>

#include "../source/format.h"
#include "../language/model.h"
#include "../source/messages.h"

namespace qtv {

namespace {

char digit(int k) { return static_cast<char>('0' + k); }

// The instrument whose staves reach `staff`, 0 when none does.
int ownerof(const WriterState& ws, int staff) {
    int last = 0;
    for (int i = 1; i <= ws.noinst; ++i) {
        last += ws.nsperi(i);
        if (staff <= last) return i;
    }
    return 0;
}

int firststaffof(const WriterState& ws, int inst) {
    int first = 1;
    for (int i = 1; i < inst; ++i) first += ws.nsperi(i);
    return first;
}

}  // namespace

std::string meterline(int n, int d) {
    const std::string head = "\\generalmeter";
    if (d == 0) return {};
    if (n < 0) return head + "{\\meterfracS{" + fmti(-n, 1) + "}{" + fmti(d, 1) + "}}%";
    if (n >= 1)
        return head + "{\\meterfrac{" + fmti(n, n <= 9 ? 1 : 2) + "}{" + fmti(d, d <= 9 ? 1 : 2) + "}}%";
    // A zero numerator selects a meter symbol by the denominator.
    if (d >= 1 && d <= 4) return head + "{\\meterN" + fmti(d, 1) + "}%";
    if (d == 5) return head + "\\allabreve%";
    if (d == 6) return head + "\\meterC%";
    if (d == 7) return head + "\\meterIIIS%";
    return {};
}

void writemeter(TexOut& tex, int n, int d) {
    std::string line = meterline(n, d);
    if (!line.empty()) tex.writeline(line);
}

void wsclef(Run& run, int staff, int code) {
    WriterState& ws = run.ws;
    ws.clefs(staff) = code < 7 ? digit(code) : '9';
    if (!ws.outputmode) return;
    int inst = ownerof(ws, staff);
    if (inst == 0) {
        conraw(run.io, "");
        conmsg(run.io, " Should not be here in wsclef!");
        abortrun();
    }
    std::string line = inst < 10 ? "\\setclef" + std::string(1, digit(inst)) : "\\setclef{" + fmti(inst, 2) + "}";
    int first = firststaffof(ws, inst);
    if (ws.nsperi(inst) == 1) {
        line += ws.clefs(first);
    } else {
        line += '{';
        for (int s = first; s < first + ws.nsperi(inst); ++s) {
            char c = ws.clefs(s);
            line += c == '9' ? '9' : digit(clefnumber(c));
        }
        line += '}';
    }
    run.tex.writeline(line + "%");
}

std::string clefchange(int code) {
    int p = 0;
    if (code == 0) p = 2;
    else if (code <= 4) p = 2 * code - 2;
    else if (code <= 6) p = 2 * code - 6;
    return std::string("\\qtvclef") + digit(std::min(code, 7)) + digit(p);
}

}  // namespace qtv
