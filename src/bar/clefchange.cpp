/*
 * Keeps the current clef of each staff and turns clef changes into TeX. storeclefchange goes
 * through wsclef, which updates ws.clefs and in output mode writes the clefs of the whole
 * instrument; writeclefchange later appends the macro at the note. Both read the code from the
 * same field of the note's beam flags, so it must not change between the two calls.
 */
#include "clefchange.h"

#include <algorithm>
#include <string>

#include "../language/model.h"
#include "../source/format.h"
#include "../source/messages.h"
#include "barnotes.h"
#include "texline.h"

namespace qtv {

namespace {

// The instrument whose staves reach `staff`, 0 when none does.
int ownerof(const WriterState& ws, int staff) {
    // With instruments of 2 and 1 staves the running total is 2, then 3, so staff 3 belongs to
    // instrument 2.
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

int clefcodeof(const BarContext& ctx, int ivx, int ip) {
    return readfield(ctx.sm.flgbeam(ivx, ip), kClefNumberField);
}

// A shift around the clef, in points: one decimal, three characters below
// 9.95 and four above.
std::string clefshifttext(double w) { return fmtf(w, w < 9.95 ? 3 : 4, 1); }

}  // namespace

void storeclefchange(const BarContext& ctx, int ivx, int ip) { wsclef(ctx, staffof(ctx.io, ctx.sm, ivx), clefcodeof(ctx, ivx, ip)); }

void writeclefchange(const BarContext& ctx, int ivx, int ip) {
    double w = ctx.bs.clefshift(ivx);
    // The two moves are equal and opposite, so the clef is drawn to the left and the note keeps
    // its position.
    if (w > 0) addtexstr(ctx.tex, "\\off{-" + clefshifttext(w) + "pt}");
    addtexstr(ctx.tex, clefchange(clefcodeof(ctx, ivx, ip)));
    if (w > 0) addtexstr(ctx.tex, "\\off{" + clefshifttext(w) + "pt}");
}

void wsclef(const BarContext& ctx, int staff, int code) {
    WriterState& ws = ctx.ws;
    // Stored before the output test and before the line is built, since the line below reads the
    // clefs back from ws.clefs.
    ws.clefs(staff) = code < 7 ? digit(code) : '9';
    if (!ws.outputmode) return;
    int inst = ownerof(ws, staff);
    if (inst == 0) {
        conraw(ctx.io, "");
        conmsg(ctx.io, " Should not be here in wsclef!");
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
    ctx.tex.writeline(line + "%");
}

std::string clefchange(int code) {
    // Codes 1 to 4 give 0, 2, 4, 6 and codes 5 and 6 give 4 and 6, so code 3 ends in "34"; from 7
    // on the ending is "70".
    int p = 0;
    if (code == 0) p = 2;
    else if (code <= 4) p = 2 * code - 2;
    else if (code <= 6) p = 2 * code - 6;
    return std::string("\\qtvclef") + digit(std::min(code, 7)) + digit(p);
}

}  // namespace qtv
