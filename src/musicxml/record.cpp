/*
 * Records typeset bars as MusicXML data, collected in a MusicXmlState that lives across bars.
 * mxstart sets up the parts, mxframe supplies the bar line, key and meter facts, mxrecordbar adds
 * a measure to each part and mxfinish closes the last one and joins the figures. Within a bar a
 * BarRecorder first makes the measures and notes, then runs passes that add to those notes,
 * finding them through a table of indices by voice and note number. Slurs, ties, hairpins, clefs
 * and endings that outlast a bar are kept in the state, so bars must be recorded in playing order.
 */
#include "record.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "../bar/beams.h"
#include "../bar/timeline.h"
#include "../language/model.h"
#include "figures.h"

namespace qtv {

namespace {

constexpr int kNoKey = 99;

// The exact fraction a time of the bar timeline stands for: its shares are
// whole units divided among at most a few hundred notes.
Ratio exact(double t) {
    // The sign is taken off for the search and put back at the end. The smallest fitting
    // denominator wins: 5.3333333 fails with 1 and 2 and becomes 16/3. A time that fits none is
    // rounded to millionths.
    const double x = std::fabs(t);
    for (std::int64_t den = 1; den <= 100000; ++den) {
        const double n = std::round(x * static_cast<double>(den));
        if (std::fabs(n / static_cast<double>(den) - x) < 1e-7) {
            const auto num = static_cast<std::int64_t>(n);
            return Ratio(t < 0 ? -num : num, den);
        }
    }
    return Ratio(static_cast<std::int64_t>(std::round(t * 1000000.0)), 1000000);
}

int accsemitones(int code) {
    // Codes 3, 4 and 7 give 0 like code 0, so callers test for code > 0 first to tell a natural
    // from no accidental.
    static constexpr int semis[8] = {0, -1, 1, 0, 0, -2, 2, 0};
    return code >= 0 && code < 8 ? semis[code] : 0;
}

// The written value and dots of a note of d time units: d = v (2 - 2^-k).
void valueof(int d, int& units, int& dots) {
    units = 0;
    dots = 0;
    for (int k = 0; k <= 3; ++k) {
        // Solving the formula for v gives v = d * 2^k / (2^(k+1) - 1). For d = 24, k = 0 gives 24,
        // which is no power of two, and k = 1 gives 48 / 3 = 16, a dotted quarter. For d = 28, k =
        // 2 gives 112 / 7 = 16 with two dots.
        const int num = d << k;
        const int den = (2 << k) - 1;
        if (num % den != 0) continue;
        const int v = num / den;
        // The bit test passes powers of two. A length of 0 or one that no value with up to three
        // dots can express leaves units at 0, and the document then names no note type.
        if (v >= 1 && v <= 128 && (v & (v - 1)) == 0) {
            units = v;
            dots = k;
            return;
        }
    }
}

// Where a staff of the current instrument set goes: the part of the header
// instrument it is taken from (a movement break may bring a new set) and
// the staff within that part, 1 its top one.
struct StaffAt {
    int part = -1;
    int staff = 1;
};

// Walks the current instruments from the first, adding up their staves until the one holding iv is
// found. A result with part -1 means the staff belongs to no recorded part, and callers must skip
// it.
StaffAt locate(const MusicXmlState& mx, const WriterState& ws, int iv) {
    int below = 0;
    for (int k = 1; k <= ws.noinst; ++k) {
        const int n = std::max(ws.nsperi(k), 1);
        if (iv > below + n) {
            below += n;
            continue;
        }
        const int h = ws.instfrom(k);
        // mxstart puts each new part in front, so header instrument 1 is the last part: with three
        // parts, h = 1 gives index 2.
        const int p = static_cast<int>(mx.parts.size()) - h;
        if (h < 1 || p < 0) return {};
        const MxPart& part = mx.parts[static_cast<std::size_t>(p)];
        const int staves = part.laststaff - part.firststaff + 1;
        // Staves are counted upward here but downward in MusicXML. In a part of two staves the
        // first one becomes staff 2 and the second staff 1. The clamp covers a set that gives the
        // instrument more staves than the header did.
        return {p, std::clamp(staves - (iv - below) + 1, 1, staves)};
    }
    return {};
}

// Voice numbers: four to a staff, as the notation programs number them.
int partvoice(int staff, int j) { return 4 * (staff - 1) + j; }

// Reduces an ending's text to a list of numbers: "1. 2." drops the full stops, turns the blank
// into a comma and gives "1,2". Text without digits, or starting with 0, gives "1", since the
// number attribute may not be empty.
std::string endingnumber(const std::string& text) {
    std::string num;
    for (char c : text) {
        if (c >= '0' && c <= '9') num += c;
        else if ((c == ',' || c == ' ') && !num.empty() && num.back() != ',') num += ',';
    }
    while (!num.empty() && num.back() == ',') num.pop_back();
    if (num.empty() || num[0] == '0') return "1";
    return num;
}

// Where a note of the bar went: part, voice in the measure, note.
struct NoteAt {
    int part = -1;
    std::size_t voice = 0;
    std::size_t note = 0;
};

// Works on one bar and is then thrown away; what must outlast the bar is written to mx. The passes
// rely on each other's results, in the order mxrecordbar calls them.
struct BarRecorder {
    MusicXmlState& mx;
    const BarContext& ctx;
    const ScoreModel& sm;
    TimelineClock clk;
    std::size_t firstmeasure = 0;  // index of this bar's measure in every part
    // Per voice index and note of the bar.
    std::vector<std::vector<NoteAt>> at;
    // The key at the bar's start and a change inside it.
    struct Keys {
        int before = 0;
        int after = 0;
        // This start value lies beyond the times of a bar and means that there is no key change,
        // so keyat then answers with the key before.
        Ratio from = Ratio(1000000);
        int keyat(Ratio t) const { return t < from ? before : after; }
    } keys;

    BarRecorder(MusicXmlState& m, const BarContext& c) : mx(m), ctx(c), sm(c.sm), clk(c) {}

    MxMeasure& measure(int part) { return mx.parts[static_cast<std::size_t>(part)].measures[firstmeasure]; }
    MxNote& note(const NoteAt& a) { return measure(a.part).voices[a.voice].notes[a.note]; }
    // Note numbers start at 1 and slot 0 stays unset. Loops that run while has is true therefore
    // end after the voice's last note, and a voice that was not recorded has none.
    bool has(int ivx, int ip) const {
        return ivx >= 1 && ivx < static_cast<int>(at.size()) && ip >= 1 &&
               ip < static_cast<int>(at[static_cast<std::size_t>(ivx)].size()) &&
               at[static_cast<std::size_t>(ivx)][static_cast<std::size_t>(ip)].part >= 0;
    }
    // Does no range check, so has must have said yes for the same pair.
    NoteAt where(int ivx, int ip) const { return at[static_cast<std::size_t>(ivx)][static_cast<std::size_t>(ip)]; }

    void openmeasures();
    void notes();
    void chordnotes();
    void slurs();
    void pitches();
    void beams();
    void xtuplets();
    void graces();
    void dynamics();
    void ornaments();
    void trills();
    std::uint32_t trillbits(int ivx, int ip) const;
    void keychanges();
    void clefchanges();
    void multirest();
    void figures();
    int freeslur(int part) const;
};

// Adds this bar's measure to the parts and finishes the previous one with what is known only now.
// Key, meter and ending in mx still describe the earlier bars inside the loop and are updated
// after it, so that all parts see the same old values.
void BarRecorder::openmeasures() {
    const MxFrame& f = mx.frame;
    const bool first = mx.parts.empty() || mx.parts.front().measures.empty();
    for (std::size_t p = 0; p < mx.parts.size(); ++p) {
        MxPart& part = mx.parts[p];
        // The bar line before this bar closes the previous measure.
        if (!part.measures.empty()) {
            MxMeasure& prev = part.measures.back();
            // The strongest sign wins: a repeat hides a double bar given at the same place.
            if (f.rightrepeat) prev.repeatbackward = true;
            else if (f.heavydouble) prev.rightstyle = "light-heavy";
            else if (f.doublebar) prev.rightstyle = "light-light";
            // The closing number comes from mx.voltanumber, which a new ending in the same frame
            // overwrites only after the loop. So a second ending can start right where the first
            // one stops.
            if (f.voltaend && mx.voltaopen) {
                prev.endingstop = f.voltabox ? "stop" : "discontinue";
                prev.endingstopnumber = mx.voltanumber;
            }
        }
        MxMeasure m;
        m.number = std::to_string(f.shown);
        m.implicit = f.pickup;
        m.length = Ratio(ctx.bs.setup.lenbar);
        // The first measure states divisions, staves, key and meter in full; later ones show key
        // and meter just where they differ from those in force.
        if (first) {
            m.divisions = true;
            m.staves = part.laststaff - part.firststaff + 1;
        }
        if (first || f.key != mx.key) m.key = f.key;
        if (first || (f.meterchange && (f.mtrnumpr != mx.timenum || f.mtrdenpr != mx.timeden))) {
            m.timenum = f.mtrnumpr;
            m.timeden = f.mtrdenpr;
        }
        m.repeatforward = f.leftrepeat;
        if (f.voltastart) {
            m.endingnumber = endingnumber(f.voltatext);
            m.endingstart = f.voltatext;
        }
        m.newsystem = f.systemstart && !first;
        m.newpage = f.pagestart && !first;
        part.measures.push_back(m);
        // Parts gain measures in step, in multirest too, so one index serves for all of them.
        firstmeasure = part.measures.size() - 1;
    }
    if (f.voltaend) mx.voltaopen = false;
    if (f.voltastart) {
        mx.voltaopen = true;
        mx.voltanumber = endingnumber(f.voltatext);
    }
    mx.key = f.key;
    if (first || f.meterchange) {
        mx.timenum = f.mtrnumpr;
        mx.timeden = f.mtrdenpr;
    }
}

// Every note and rest of every voice, with its place and value.
void BarRecorder::notes() {
    const BarSetup& su = ctx.bs.setup;
    at.assign(kMaxVoices + 1, {});
    eachvoice(sm, [&](int iv, int ivx) {
        const StaffAt where = locate(mx, ctx.ws, iv);
        const int part = where.part;
        if (part < 0) return;
        const int n = ctx.bs.nnotesbar(ivx);
        if (n < 1) return;
        MxMeasure& m = measure(part);
        MxVoice v;
        v.staff = where.staff;
        // The first voice of a staff has the staff's own number as its index; any other index is
        // the second voice.
        v.voice = partvoice(v.staff, ivx == iv ? 1 : 2);
        auto& slots = at[static_cast<std::size_t>(ivx)];
        slots.assign(static_cast<std::size_t>(n) + 1, NoteAt{});
        for (int ip = 1; ip <= n; ++ip) {
            MxNote x;
            x.start = exact(clk.start(ivx, ip));
            x.dur = exact(clk.sound(ivx, ip));
            x.rest = isrest(sm, ivx, ip);
            const std::uint32_t fb = sm.flgbeam(ivx, ip);
            if (x.rest) {
                x.hidden = bittest(fb, kBlankRestBit);
                // Both the sounding and the written length must equal the bar. A rest in a pickup
                // bar does not count, as that bar is shorter than its meter says.
                x.measurerest = !su.pickupbar && x.dur == Ratio(su.lenbar) && sm.notedur(ivx, ip) == su.lenbar;
            } else {
                MxHead h;
                h.level = sm.notelev(ivx, ip);
                h.acc = readfield(sm.flgacc(ivx, ip), kAccCodeField);
                x.heads.push_back(h);
            }
            // Xtuplet notes other than the last have a written duration of 0 and get no value
            // here; the xtuplets pass fills it in.
            if (!x.measurerest) valueof(sm.notedur(ivx, ip), x.typeunits, x.dots);
            // Repeats and double bars written before a note inside the bar.
            if (ivx == 1 && ip > 1 && x.start.num > 0) {
                x.midforward = bittest(fb, kLeftRepeatBit);
                x.midbackward = bittest(fb, kRightRepeatBit);
                if (!x.midforward && !x.midbackward && bittest(fb, kDoubleBarBit)) x.midstyle = "light-light";
            }
            // The voice is not in the measure yet, so the current number of voices is the index it
            // will get when it is pushed below.
            slots[static_cast<std::size_t>(ip)] = NoteAt{part, m.voices.size(), v.notes.size()};
            v.notes.push_back(x);
        }
        m.voices.push_back(v);
    });
    // A part the current instruments leave out rests through the bar unseen.
    for (std::size_t p = 0; p < mx.parts.size(); ++p) {
        MxMeasure& m = measure(static_cast<int>(p));
        if (!m.voices.empty()) continue;
        MxVoice v;
        MxNote x;
        x.rest = true;
        x.measurerest = !su.pickupbar;
        x.hidden = true;
        x.dur = Ratio(su.lenbar);
        v.notes.push_back(x);
        m.voices.push_back(v);
    }
}

// Chord notes go behind the main note, which stays head 0. This has to precede the slur, pitch and
// ornament passes, because they look heads up by level.
void BarRecorder::chordnotes() {
    for (int i = 1; i <= sm.nchd; ++i) {
        const std::uint32_t w = sm.crdnote(i);
        const int ivx = readfield(w, kCrdVoiceField), ip = readfield(w, kCrdIpField);
        if (!has(ivx, ip)) continue;
        MxNote& x = note(where(ivx, ip));
        if (x.rest) continue;
        MxHead h;
        h.level = readfield(w, kCrdLevelField);
        h.acc = bittest(w, kCrdAccBit) ? readfield(w, kCrdAccCodeField) : 0;
        x.heads.push_back(h);
    }
}

// Finds the lowest slur number not open in the part: with 1 and 3 in use it returns 2. Ties are
// left out because they are written without numbers.
int BarRecorder::freeslur(int part) const {
    for (int k = 1;; ++k) {
        bool used = false;
        for (const auto& s : mx.openslurs)
            if (!s.tie && static_cast<int>(s.part) == part && s.number == k) used = true;
        if (!used) return k;
    }
}

// The head of a note at a level: that head, or the main one.
std::size_t headat(const MxNote& x, int level) {
    for (std::size_t h = 0; h < x.heads.size(); ++h)
        if (x.heads[h].level == level) return h;
    // Head 0 is also the answer when no head has the level, so a caller that needs an exact match
    // must compare the level itself.
    return 0;
}

// Slur and tie marks in the order they were written; a mark starts or ends
// the slur or tie of its ID in its staff and voice.
void BarRecorder::slurs() {
    for (int i = 1; i <= sm.nslurent; ++i) {
        const std::uint32_t e = sm.slurent(i), pos = sm.slurpos(i);
        const int staff = readfield(e, kSlurStaffField);
        const int vn = readfield(e, kSlurVoiceField) + 1;
        if (staff < 1 || staff > sm.nstaff || vn > sm.nvmx(staff)) continue;
        const int ivx = sm.ivmx(staff, vn);
        const int ip = readfield(e, kSlurIpField);
        if (!has(ivx, ip)) continue;
        const NoteAt a = where(ivx, ip);
        MxNote& x = note(a);
        if (x.rest) continue;
        const int id = readfield(e, kSlurIdField);
        const int level = readfield(pos, kSlurLevelField);
        const bool tie = bittest(pos, kSlurTieOptBit) || id == kSlurTieId;
        if (bittest(e, kSlurStartBit)) {
            MusicXmlState::OpenSlur s;
            s.staff = staff;
            s.voice = vn;
            s.id = id;
            s.tie = tie;
            s.part = static_cast<std::size_t>(a.part);
            s.measure = firstmeasure;
            s.mvoice = a.voice;
            s.note = a.note;
            s.head = headat(x, level);
            s.level = x.heads[s.head].level;
            if (tie) {
                x.heads[s.head].tiestart = true;
            } else {
                // The number must be picked before the slur joins the open list, or it would count
                // itself as used.
                s.number = freeslur(a.part);
                x.slurs.emplace_back(s.number, true);
            }
            mx.openslurs.push_back(s);
            continue;
        }
        // Searching from the newest entry back makes a stop close the latest start with the same
        // staff, voice and ID.
        for (std::size_t k = mx.openslurs.size(); k-- > 0;) {
            // This is a copy, since the entry is erased before its fields are used.
            const auto s = mx.openslurs[k];
            if (s.staff != staff || s.voice != vn || s.id != id) continue;
            mx.openslurs.erase(mx.openslurs.begin() + static_cast<std::ptrdiff_t>(k));
            if (s.tie) {
                const std::size_t h = headat(x, s.level);
                if (x.heads[h].level == s.level) {
                    x.heads[h].tiestop = true;
                    break;
                }
                // A tie between two pitches is drawn as a slur.
                MxNote& from = mx.parts[s.part].measures[s.measure].voices[s.mvoice].notes[s.note];
                // The tie mark at the start has to be taken back, or the note would keep a tie
                // that nothing ends. Both notes then receive the two ends of a slur under one
                // number.
                if (s.head < from.heads.size()) from.heads[s.head].tiestart = false;
                const int num = freeslur(a.part);
                from.slurs.emplace_back(num, true);
                x.slurs.emplace_back(num, false);
            } else {
                x.slurs.emplace_back(s.number, false);
            }
            break;
        }
    }
}

// A key change in the bar: the earliest note that carries one, in any
// voice, and the block's new key from its time on.
void BarRecorder::keychanges() {
    Keys& k = keys;
    // mx.key is the key at the start of the bar at this point, as openmeasures has just set it.
    k.before = k.after = mx.key;
    eachvoice(sm, [&](int, int ivx) {
        for (int ip = 1; has(ivx, ip); ++ip) {
            if (!bittest(sm.flgchd(ivx, ip), kKeyChangeBit)) continue;
            const Ratio t = note(where(ivx, ip)).start;
            if (!(t < k.from)) continue;
            k.from = t;
            k.after = ctx.ws.keysig;
        }
    });
    if (k.from == Ratio(1000000) || k.after == k.before) return;
    // A change on the first beat is simply the measure's key and is shown in its opening
    // attributes.
    if (k.from == Ratio(0)) {
        for (std::size_t p = 0; p < mx.parts.size(); ++p) measure(static_cast<int>(p)).key = k.after;
    } else {
        // Each part shows the change before its first note that starts there.
        for (std::size_t p = 0; p < mx.parts.size(); ++p) {
            MxMeasure& m = measure(static_cast<int>(p));
            if (m.voices.empty()) continue;
            for (MxNote& x : m.voices.front().notes) {
                if (x.start < k.from) continue;
                // One voice carries the change for the part; marking the others as well would
                // write the key again.
                x.keybefore = k.after;
                break;
            }
        }
    }
    // The next bar compares its key with this one, so it does not show the change a second time.
    mx.key = k.after;
}

std::vector<std::pair<int, int>>& voicelist(std::vector<std::vector<std::pair<int, int>>>& lists, std::size_t i) {
    // Lists are made when first asked for. The returned reference lasts until a later call has to
    // enlarge the same outer list.
    if (lists.size() <= i) lists.resize(i + 1);
    return lists[i];
}

int findlevel(const std::vector<std::pair<int, int>>& list, int level) {
    for (std::size_t j = list.size(); j-- > 0;)
        if (list[j].first == level) return static_cast<int>(j);
    return -1;
}

// The sounding pitches: an accidental holds for the rest of the bar in its
// voice; a note tied over the bar line keeps the accidental of its tie's
// start; otherwise the key decides. With accidentals relative to the key
// an accidental moves the key's note.
void BarRecorder::pitches() {
    const bool relacc = ctx.midi.relacc;
    eachvoice(sm, [&](int iv, int ivx) {
        if (!has(ivx, 1)) return;
        const int vn = ivx == iv ? 1 : 2;
        auto& memory = voicelist(mx.baracc, static_cast<std::size_t>(ivx));
        // The index is unique per staff and voice, since the voice is 1 or 2: staff 1 uses 4 and
        // 5, staff 2 uses 7 and 8.
        auto& carry = voicelist(mx.tiecarry, static_cast<std::size_t>(3 * iv + vn));
        // Accidentals expire at the bar line. Those of the last bar remain readable through the
        // carry list, for tied notes alone.
        memory.clear();
        std::vector<std::pair<int, int>> nextcarry;
        for (int ip = 1; has(ivx, ip); ++ip) {
            MxNote& x = note(where(ivx, ip));
            const int key = keys.keyat(x.start);
            // Chord notes first, then the main note, as the performance
            // takes them.
            for (std::size_t n = 0; n < x.heads.size(); ++n) {
                // The rotation visits three heads as 1, 2, 0. An accidental on a chord note thus
                // already counts for a main note at the same level.
                MxHead& h = x.heads[(n + 1) % x.heads.size()];
                const int ka = keyalter(h.level, key);
                int semis = 0;
                bool given = true;
                if (h.acc > 0) {
                    semis = accsemitones(h.acc);
                    // The old entry goes first, so the memory holds one accidental per level, the
                    // latest.
                    if (int j = findlevel(memory, h.level); j >= 0) memory.erase(memory.begin() + j);
                    memory.emplace_back(h.level, semis);
                } else if (int j = findlevel(memory, h.level); j >= 0) {
                    semis = memory[static_cast<std::size_t>(j)].second;
                } else if (int c = h.tiestop ? findlevel(carry, h.level) : -1; c >= 0) {
                    semis = carry[static_cast<std::size_t>(c)].second;
                } else {
                    given = false;
                }
                // With one sharp in the key, F has ka = 1. A natural on it gives 0 in absolute
                // mode, a sharp gives 1; in relative mode the sharp gives 1 + 1 = 2. Without any
                // accidental in force the result is ka.
                h.alter = given ? (relacc ? ka + semis : semis) : ka;
                if (h.tiestart) nextcarry.emplace_back(h.level, relacc && given ? semis : h.alter);
            }
        }
        // The new list replaces the old one only after the whole bar, because tied notes in this
        // bar still read the accidentals of the last.
        carry = nextcarry;
    });
}

// Beam levels of the notes of one beam, from the number of beams of each.
void beamlevels(std::vector<MxNote*>& notes, const std::vector<int>& mult, const std::vector<int>& breakafter) {
    const std::size_t n = notes.size();
    if (n < 2) return;
    for (std::size_t i = 0; i < n; ++i) {
        for (int l = 1; l <= mult[i]; ++l) {
            // breakafter: 0 none, 1 the sub-beams restart, 2 the beam stops
            auto joined = [&](std::size_t a, std::size_t b) {
                // Neighbours share level l if both have that many beams and no break lies between
                // them. A break of 1 spares level 1, so the main beam runs on.
                return mult[a] >= l && mult[b] >= l && !(breakafter[a] == 2 || (breakafter[a] == 1 && l >= 2));
            };
            const bool prev = i > 0 && joined(i - 1, i);
            const bool next = i + 1 < n && joined(i, i + 1);
            // A level shared with neither side becomes a hook, pointing back except on the first
            // note. For beam counts 1 and 2, level 1 gives begin and end, and level 2 on the
            // second note gives a backward hook.
            std::string v = prev && next ? "continue" : prev ? "end" : next ? "begin" : i > 0 ? "backward hook" : "forward hook";
            notes[i]->beams.push_back(v);
        }
    }
}

void BarRecorder::beams() {
    eachvoice(sm, [&](int, int ivx) {
        if (!has(ivx, 1)) return;
        std::vector<bool> beamed(static_cast<std::size_t>(ctx.bs.nnotesbar(ivx)) + 2, false);
        for (int ib = 1; ib <= ctx.bm.nbeams(ivx); ++ib) {
            const int first = ctx.bm.beamfirst(ivx, ib), last = ctx.bm.beamlast(ivx, ib);
            const char stem = ctx.bm.beamdir(ivx, ib) == 'u' ? 'u' : 'd';
            std::vector<MxNote*> notes;
            std::vector<int> mult, breakafter;
            for (int ip = first; ip <= last && has(ivx, ip); ++ip) {
                // Rests under a beam are marked too but get no beam entry; the beam joins the
                // notes on either side of them.
                beamed[static_cast<std::size_t>(ip)] = true;
                MxNote& x = note(where(ivx, ip));
                if (x.rest) continue;
                x.stem = stem;
                // These pointers hold because no note is added to any voice during this pass.
                notes.push_back(&x);
                mult.push_back(std::max(beammult(sm, ivx, ip), 0));
                const std::uint32_t w = sm.flgacc(ivx, ip);
                breakafter.push_back(bittest(w, kFbInterruptBit) ? 2 : bittest(sm.flgbeam(ivx, ip), kFbRestartBit) ? 1 : 0);
            }
            beamlevels(notes, mult, breakafter);
        }
        for (int ip = 1; has(ivx, ip); ++ip) {
            MxNote& x = note(where(ivx, ip));
            // Notes outside beams get their own stem direction. Whole notes and breves, from 64
            // units up, have no stem, so typeunits must be final here and xtuplets has to run
            // first.
            if (x.rest || beamed[static_cast<std::size_t>(ip)] || x.typeunits >= 64) continue;
            x.stem = stemdir(ctx, clk, ivx, ip) == 'u' ? 'u' : 'd';
        }
    });
}

// An xtuplet: its notes share its total, a doubled note taking two shares;
// each is written with the value the bar writer's beams give one share.
void BarRecorder::xtuplets() {
    eachvoice(sm, [&](int, int ivx) {
        for (int ip = 1; has(ivx, ip); ++ip) {
            // A duration of 0 marks a member of an xtuplet; the first note after the zeros is its
            // last member and carries the total length.
            if (sm.notedur(ivx, ip) != 0) continue;
            int last = ip;
            int shares = 0;
            while (has(ivx, last) && sm.notedur(ivx, last) == 0) ++last;
            // A group without its last note has no total, so the rest of the voice is left as it
            // is.
            if (!has(ivx, last)) return;
            for (int k = ip; k <= last; ++k) shares += bittest(sm.flgacc(ivx, k), kXtupDBit) ? 2 : 1;
            const int total = sm.notedur(ivx, last);
            // The value of one share: from a note that takes just one.
            int unit = 0;
            for (int k = ip; k <= last && unit == 0; ++k) {
                const std::uint32_t a = sm.flgacc(ivx, k);
                // A note tells the share's value only if it is neither doubled nor dotted and does
                // not follow a note that changes its length.
                const bool plain = !bittest(a, kXtupDBit) && !bittest(a, kXtupFBit) && !bittest(a, kXtupDotBit) &&
                                   !(k > ip && (bittest(sm.flgacc(ivx, k - 1), kXtupDotBit) ||
                                                bittest(sm.flgacc(ivx, k - 1), kXtupFBit)));
                const int field = beamfield(sm, ivx, k);
                // Field 12 stands for 1 unit and every step down doubles it: field 9 gives 8, an
                // eighth, and field 8 a quarter.
                if (plain && !isrest(sm, ivx, k) && field >= 5 && field <= 12) unit = 1 << (12 - field);
            }
            if (unit == 0)
                for (unit = 1; unit * shares < total && unit < 128; unit *= 2) {
                }
            int actual = shares, normal = 0;
            // Three eighths in a total of 16 give normal = 16 / 8 = 2, hence 3 in the time of 2.
            // If the total is no multiple of the unit, the ratio of written to sounding length is
            // used: five quarters in 24 units are 80 to 24.
            if (total % unit == 0) {
                normal = total / unit;
            } else {
                const Ratio r(static_cast<std::int64_t>(shares) * unit, total);
                actual = static_cast<int>(r.num);
                normal = static_cast<int>(r.den);
            }
            const bool number = !bittest(sm.flgbeam(ivx, ip), kXtupNoNumberBit);
            for (int k = ip; k <= last; ++k) {
                MxNote& x = note(where(ivx, k));
                const std::uint32_t a = sm.flgacc(ivx, k);
                x.dots = 0;
                x.typeunits = unit;
                if (bittest(a, kXtupDBit)) x.typeunits = 2 * unit;
                else if (bittest(a, kXtupDotBit)) x.dots = 1;
                else if (k > ip && bittest(sm.flgacc(ivx, k - 1), kXtupDotBit)) x.typeunits = std::max(unit / 2, 1);
                x.measurerest = false;
                x.actual = actual;
                x.normal = normal;
                x.tupletnumber = number;
            }
            note(where(ivx, ip)).tupletstart = true;
            note(where(ivx, last)).tupletstop = true;
            // Goes on after the group, so its last note is not looked at again.
            ip = last;
        }
    });
}

void BarRecorder::graces() {
    for (int g = 1; g <= sm.ngracegrp; ++g) {
        const int ivx = sm.gracev(g), ip = sm.graceip(g);
        if (!has(ivx, ip)) continue;
        const NoteAt a = where(ivx, ip);
        MxNote& x = note(a);
        // The count is tested first because the list of after-graces may be shorter than the
        // number of groups.
        const bool after = g <= sm.graceafter.count() && sm.graceafter(g);
        const int n = sm.gracen(g), mult = std::clamp(sm.gracemult(g), 0, 4);
        const int key = keys.keyat(x.start);
        const auto& memory = voicelist(mx.baracc, static_cast<std::size_t>(ivx));
        std::vector<MxGrace> group;
        for (int k = 0; k < n; ++k) {
            const int j = sm.gracefirst(g) + k;
            if (j < 1 || j > sm.ngracenotes) break;
            MxGrace gr;
            gr.head.level = sm.gracelev(j);
            gr.head.acc = sm.graceacc(j) & 7;
            // The note's own accidental decides, then one left in the voice's bar memory, then the
            // key. This needs the memory and the key change, so pitches and keychanges must have
            // run.
            if (gr.head.acc > 0) gr.head.alter = accsemitones(gr.head.acc);
            else if (int m = findlevel(memory, gr.head.level); m >= 0) gr.head.alter = memory[static_cast<std::size_t>(m)].second;
            else gr.head.alter = keyalter(gr.head.level, key);
            // A quarter halved once per beam: 1 gives an eighth of 8 units, 4 gives a 64th of 1
            // unit. The clamp above keeps the result from reaching 0.
            gr.typeunits = 16 >> mult;
            gr.slash = n == 1 && sm.gracex(g);
            gr.up = sm.graceup(g);
            if (n > 1)
                for (int l = 1; l <= mult; ++l) gr.beams.push_back(k == 0 ? "begin" : k == n - 1 ? "end" : "continue");
            group.push_back(gr);
        }
        if (group.empty()) continue;
        if (sm.graceslur(g) && !x.rest) {
            const int num = freeslur(a.part);
            // Graces after the note are slurred from the note to the last grace, those before it
            // from the first grace to the note.
            if (after) {
                x.slurs.emplace_back(num, true);
                group.back().slurstop = true;
            } else {
                group.front().slurstart = true;
                x.slurs.emplace_back(num, false);
            }
            for (MxGrace& gr : group) gr.slurnumber = num;
        }
        auto& into = after ? x.graceafter : x.gracebefore;
        // Several groups may hang on one note; they are joined in the order they are stored.
        into.insert(into.end(), group.begin(), group.end());
    }
}

std::string dynamicname(int mark) {
    static const char* const names[] = {"pppp", "ppp", "pp", "p", "mp", "mf", "f", "fp", "sfz", "ff", "fff", "ffff"};
    return mark >= 1 && mark <= 12 ? names[mark - 1] : "";
}

void BarRecorder::dynamics() {
    const bool ps = ctx.ws.psslurs;
    int text = 0;
    for (int i = 1; i <= sm.ndynm; ++i) {
        const std::uint32_t w = sm.dynw(i);
        const int ivx = readfield(w, kDynVoiceField), ip = readfield(w, kDynIpField);
        const int mark = readfield(w, kDynMarkField);
        // Counted before the note is checked, because texts are stored in the order of their
        // marks. Skipping the count for an unrecorded note would give later marks the wrong text.
        if (mark == kDynTextMark) ++text;
        if (!has(ivx, ip)) continue;
        const NoteAt a = where(ivx, ip);
        MxNote& x = note(a);
        MxDirection d;
        if (mark == kDynTextMark) {
            if (text <= sm.ndyntxt) d.words = sm.dyntxt(text).trimmed();
            if (d.words.empty()) continue;
        } else if (mark < kHairpinOpenCode) {
            d.dynamic = dynamicname(mark);
        } else {
            // Font hairpins open with one code and tell their kind when they
            // close; PostScript ones tell it when they open (the mark's index
            // less one) and close with one code.
            const bool opens = ps ? mark != kHairpinCloseCode : mark == kHairpinOpenCode;
            if (opens) {
                // A font hairpin is entered as a crescendo for now; its stop puts the right kind
                // in.
                d.wedge = ps && mark == kDynDecrescMark - 1 ? "diminuendo" : "crescendo";
                d.wedgenumber = 1;
                for (const auto& o : mx.openwedges)
                    if (static_cast<int>(o.part) == a.part) ++d.wedgenumber;
                MusicXmlState::OpenWedge o;
                o.ivx = ivx;
                o.part = static_cast<std::size_t>(a.part);
                o.measure = firstmeasure;
                o.mvoice = a.voice;
                o.note = a.note;
                // The direction is pushed at the end of the loop, so the present size is its
                // future index. With it the stop can find the start again, even from a later bar.
                o.dir = x.directions.size();
                mx.openwedges.push_back(o);
            } else {
                d.wedge = "stop";
                for (std::size_t k = mx.openwedges.size(); k-- > 0;) {
                    const auto o = mx.openwedges[k];
                    if (o.ivx != ivx) continue;
                    MxDirection& start =
                        mx.parts[o.part].measures[o.measure].voices[o.mvoice].notes[o.note].directions[o.dir];
                    // Reaches back to the opening mark, possibly in an earlier measure, and sets
                    // the kind that only the closing code tells.
                    if (!ps) start.wedge = mark == kDynDecrescMark ? "diminuendo" : "crescendo";
                    d.wedgenumber = start.wedgenumber;
                    mx.openwedges.erase(mx.openwedges.begin() + static_cast<std::ptrdiff_t>(k));
                    break;
                }
            }
        }
        x.directions.push_back(d);
    }
}

// Ornaments, articulations and fermatas of the note and its chord notes;
// the parentheses belong to the head they are written at.
void addornaments(MxNote& x, std::size_t head, std::uint32_t w) {
    auto add = [](std::vector<std::string>& list, const std::string& e) {
        if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
    };
    if (bittest(w, kOrnShakeBit)) add(x.ornaments, "inverted-mordent");
    // "s" is drawn as the mordent.
    if (bittest(w, kOrnMordentBit) || bittest(w, kOrnMtrBit)) add(x.ornaments, "mordent");
    // The cross and the plus trill signs have no element of their own.
    if (bittest(w, kOrnXtrBit)) add(x.otherornaments, "x");
    if (bittest(w, kOrnPtrBit)) add(x.otherornaments, "+");
    if (bittest(w, kOrnPzBit) || bittest(w, kOrnUpzBit)) add(x.articulations, "staccato");
    if (bittest(w, kOrnUppzBit)) add(x.articulations, "staccatissimo");
    if (bittest(w, kOrnStBit)) add(x.articulations, "tenuto");
    if (bittest(w, kOrnUsfBit)) add(x.articulations, "accent");
    if (bittest(w, kOrnUsfzBit)) add(x.articulations, "strong-accent");
    if (bittest(w, kOrnFermataBit)) x.fermata = "upright";
    if (bittest(w, kOrnFermataBelowBit)) x.fermata = "inverted";
    // The editor's question puts the accidental in parentheses, or stands
    // alone as "(?)".
    const bool query = bittest(w, kOrnEdQueryBit);
    const std::string open = query ? "(" : "";
    // The prefix and the leading "(" are a private code that the document writer takes apart
    // again, turning the bracket into a parentheses attribute.
    if (bittest(w, kOrnEdSharpBit)) add(x.ornaments, "accidental-mark:" + open + "sharp");
    if (bittest(w, kOrnEdFlatBit)) add(x.ornaments, "accidental-mark:" + open + "flat");
    if (bittest(w, kOrnEdNaturalBit)) add(x.ornaments, "accidental-mark:" + open + "natural");
    if (query && !bittest(w, kOrnEdSharpBit) && !bittest(w, kOrnEdFlatBit) && !bittest(w, kOrnEdNaturalBit))
        add(x.otherornaments, "(?)");
    // A rest has no heads, and the size test keeps its parentheses from being stored anywhere.
    if ((bittest(w, kOrnLParenBit) || bittest(w, kOrnRParenBit)) && head < x.heads.size())
        x.heads[head].parentheses = true;
}

void BarRecorder::ornaments() {
    eachvoice(sm, [&](int, int ivx) {
        for (int ip = 1; has(ivx, ip); ++ip) {
            MxNote& x = note(where(ivx, ip));
            const std::uint32_t w = sm.flgorn(ivx, ip);
            addornaments(x, 0, w);
            if (bittest(w, kArpeggioBit) && !x.rest) x.arpeggiate = true;
            if (bittest(w, kOrnSegnoBit)) {
                MxDirection d;
                d.segno = true;
                d.below = false;
                x.directions.push_back(d);
            }
        }
    });
    for (int i = 1; i <= sm.nchd; ++i) {
        const std::uint32_t w = sm.crdnote(i);
        const int ivx = readfield(w, kCrdVoiceField), ip = readfield(w, kCrdIpField);
        if (!has(ivx, ip)) continue;
        MxNote& x = note(where(ivx, ip));
        addornaments(x, x.rest ? 0 : headat(x, readfield(w, kCrdLevelField)), sm.crdorn(i));
        if (bittest(w, kCrdArpBit) && !x.rest) x.arpeggiate = true;
    }
    for (int i = 1; i <= sm.nbrcs; ++i) {
        const std::uint32_t w = sm.brcsw(i);
        const int ivx = readfield(w, kBrcVoiceField), ip = readfield(w, kBrcIpField);
        if (!has(ivx, ip)) continue;
        MxNote& x = note(where(ivx, ip));
        x.articulations.push_back(bittest(w, kBrcBreathBit) ? "breath-mark" : "caesura");
    }
}

// The trill letters of a note and its chord notes.
std::uint32_t BarRecorder::trillbits(int ivx, int ip) const {
    const std::uint32_t mask = bitmask(kOrnTrillBit) | bitmask(kOrnTrill2Bit);
    std::uint32_t w = sm.flgorn(ivx, ip) & mask;
    // Chord notes count as well because a trill may be written at any note of the chord, and it
    // still belongs to the one MxNote.
    for (int i = 1; i <= sm.nchd; ++i) {
        const std::uint32_t c = sm.crdnote(i);
        if (readfield(c, kCrdVoiceField) == ivx && readfield(c, kCrdIpField) == ip) w |= sm.crdorn(i) & mask;
    }
    return w;
}

// A trill without a length is the "tr" sign alone. With a length, "T" is
// the sign and a wavy line, "Tt" the wavy line alone; the line reaches over
// as many notes of the voice as its length (in note spacings) rounded up,
// within the bar and up to the next trill.
void BarRecorder::trills() {
    eachvoice(sm, [&](int, int ivx) {
        for (int ip = 1; has(ivx, ip); ++ip) {
            const std::uint32_t w = trillbits(ivx, ip);
            if (w == 0) continue;
            double len = 0.0;
            for (int j = 1; j <= sm.ntrl; ++j)
                if (sm.trillv(j) == ivx && sm.trillip(j) == ip) len = sm.trilllen(j);
            MxNote& x = note(where(ivx, ip));
            // The sign goes in front of the other ornaments, which is why this pass runs after
            // ornaments.
            if (len < 0.01 || bittest(w, kOrnTrillBit)) x.ornaments.insert(x.ornaments.begin(), "trill-mark");
            if (len < 0.01 || x.rest) continue;
            // The small allowance absorbs rounding: a length of 2.3 reaches over 3 notes, while
            // 2.005 stays at 2. The line covers at least its own note.
            const int reach = std::max(static_cast<int>(std::ceil(len - 0.01)), 1);
            int last = ip;
            while (last - ip + 1 < reach && has(ivx, last + 1) && trillbits(ivx, last + 1) == 0) ++last;
            x.wavystart = true;
            note(where(ivx, last)).wavystop = true;
        }
    });
}

void BarRecorder::clefchanges() {
    const Ratio len(ctx.bs.setup.lenbar);
    for (int iv = 1; iv <= sm.nstaff; ++iv) {
        const StaffAt at = locate(mx, ctx.ws, iv);
        if (at.part < 0 || sm.nclefch(iv) < 1) continue;
        // The clef in force is kept per staff of a part.
        const std::size_t slot = static_cast<std::size_t>(at.part) * (kMaxVoices + 1) + static_cast<std::size_t>(at.staff);
        if (mx.clefmid.size() <= slot) mx.clefmid.resize(slot + 1, 0);
        int& current = mx.clefmid[slot];
        // The first entry is the clef at the start of the bar; it is written only when it differs
        // from the one in force.
        if (sm.clefchmid(iv, 1) != current) {
            current = sm.clefchmid(iv, 1);
            measure(at.part).clefs.push_back(MxClef{at.staff, current});
        }
        for (int k = 2; k <= sm.nclefch(iv); ++k) {
            const Ratio t = exact(sm.clefchtime(iv, k));
            // A change at or after the end of the bar leaves current untouched, so the next bar
            // sees a difference and shows the clef there. The same happens when no note starts
            // late enough to carry it.
            if (!(t < len) || sm.clefchmid(iv, k) == current) continue;
            for (int ip = 1; has(iv, ip); ++ip) {
                MxNote& x = note(where(iv, ip));
                if (x.start < t) continue;
                x.clefbefore = sm.clefchmid(iv, k);
                current = x.clefbefore;
                break;
            }
        }
    }
}

// Figures of the bass (the first voice of staff 1) that fall in the bar,
// each on the note it sounds with.
void BarRecorder::figures() {
    const double len = ctx.bs.setup.lenbar;
    for (int i = 1; i <= sm.nfigr; ++i) {
        const double t = sm.figtime(i) - ctx.bs.barstart;
        // Bars meet without overlap: a figure within 0.001 of the end counts for the next bar, and
        // one just before the start is moved to 0.
        if (t < -0.001 || t > len - 0.001) continue;
        const Ratio at = exact(std::max(t, 0.0));
        for (int ip = 1; has(1, ip); ++ip) {
            MxNote& x = note(where(1, ip));
            if (at < x.start || !(at < x.start + x.dur)) continue;
            // The offset is relative to the note. A figure at 24 under a note that starts at 16
            // and lasts 16 is stored at 8.
            x.figures.push_back(MxFigureStack{figureplaces(sm.figtext(i).trimmed()), at - x.start});
            break;
        }
    }
}

// A multibar rest of n bars: its first measure, then n - 1 more of rests.
void BarRecorder::multirest() {
    const int n = ctx.bs.setup.mbrnbars;
    if (n < 1) return;
    for (std::size_t p = 0; p < mx.parts.size(); ++p) {
        MxPart& part = mx.parts[p];
        MxMeasure& m = part.measures[firstmeasure];
        m.multirest = n;
        MxMeasure rest;
        rest.length = m.length;
        for (const MxVoice& v : m.voices) {
            MxVoice r;
            r.staff = v.staff;
            r.voice = v.voice;
            MxNote x;
            x.rest = true;
            x.measurerest = true;
            x.dur = m.length;
            r.notes.push_back(x);
            rest.voices.push_back(r);
        }
        // The number is read before the first push_back, which may move the measures and leave m
        // dangling. A measure shown as 5 with n = 4 is followed by 6, 7 and 8.
        const int shown = std::stoi(m.number);
        for (int k = 1; k < n; ++k) {
            MxMeasure copy = rest;
            copy.number = std::to_string(shown + k);
            part.measures.push_back(copy);
        }
    }
}

}  // namespace

// midlevel is the level of the staff's middle line, with middle C at 29. The treble clef has B
// above it there, level 35, and the alto clef has C itself.
MxClefSign clefsign(int midlevel) {
    switch (midlevel) {
        case 37: return {'G', 1};
        case 35: return {'G', 2};
        case 33: return {'C', 1};
        case 31: return {'C', 2};
        case 29: return {'C', 3};
        case 27: return {'C', 4};
        case 25: return {'C', 5};
        case 23: return {'F', 4};
        default: return {'F', 5};
    }
}

// Both strings list level mod 7 in the order in which the keys add sharps or flats, so a note's
// place is the number of sharps or flats needed to alter it. With key 2, F is at place 1 and C at
// place 2, both sharp; G at place 3 stays natural.
int keyalter(int level, int key) {
    static constexpr std::string_view sharps = "4152630";
    static constexpr std::string_view flats = "0362514";
    // The shift by 7 keeps negative levels within 0 to 6, so both searches find the digit.
    const char s = static_cast<char>('0' + ((level % 7) + 7) % 7);
    const int p = static_cast<int>(sharps.find(s)) + 1;
    const int q = static_cast<int>(flats.find(s)) + 1;
    if (key >= p) return 1;
    if (-key >= q) return -1;
    return 0;
}

// Clears what an earlier run left and keeps just the on switch. It must run before the first bar,
// as openmeasures adds measures to the parts made here.
void mxstart(MusicXmlState& mx, const WriterState& ws) {
    MusicXmlState fresh;
    fresh.on = mx.on;
    mx = fresh;
    int staff = 0;
    for (int i = 1; i <= ws.noinst; ++i) {
        MxPart p;
        p.name = ws.instname(i).trimmed();
        p.firststaff = staff + 1;
        staff += std::max(ws.nsperi(i), 1);
        // The last instrument may claim more staves than exist, so it is cut off there; one that
        // would start beyond them ends the list.
        p.laststaff = std::min(staff, ws.nstaff);
        if (p.firststaff > p.laststaff) break;
        mx.parts.insert(mx.parts.begin(), p);
    }
    mx.key = ws.lay.startkey;
}

void mxframe(MusicXmlState& mx, const MxFrame& frame) { mx.frame = frame; }

void mxrecordbar(MusicXmlState& mx, const BarContext& ctx) {
    BarRecorder r(mx, ctx);
    // The order matters. Measures, notes and chord notes must exist first; pitches needs the keys
    // and the tie marks; graces needs the accidentals that pitches leaves; beams needs the values
    // set by xtuplets; and multirest adds measures once the bar is complete.
    r.openmeasures();
    r.notes();
    r.chordnotes();
    r.keychanges();
    r.clefchanges();
    r.slurs();
    r.pitches();
    r.xtuplets();
    r.beams();
    r.graces();
    r.dynamics();
    r.ornaments();
    r.trills();
    r.figures();
    r.multirest();
}

// To be called after the last bar, since a bar line is otherwise recorded with the bar that
// follows it. An ending still open is stopped here in all parts before the flag is cleared.
void mxfinish(MusicXmlState& mx, char endsym) {
    for (MxPart& part : mx.parts) {
        if (part.measures.empty()) continue;
        MxMeasure& last = part.measures.back();
        if (endsym == 'r') last.repeatbackward = true;
        else if (endsym == 'd') last.rightstyle = "light-light";
        else if (endsym == 'b' || endsym == 'z') last.rightstyle = "regular";
        else last.rightstyle = "light-heavy";
        if (mx.voltaopen) {
            last.endingstop = "stop";
            last.endingstopnumber = mx.voltanumber;
        }
    }
    mx.voltaopen = false;
    for (MxPart& part : mx.parts) {
        // The pointers lead into the notes themselves, so they are gathered once no more measures
        // are added. Waiting for the end also lets a continuation line hold a figure from an
        // earlier bar.
        std::vector<std::vector<MxFigure>*> stacks;
        for (MxMeasure& m : part.measures)
            for (MxVoice& v : m.voices)
                for (MxNote& n : v.notes)
                    for (MxFigureStack& f : n.figures) stacks.push_back(&f.places);
        figurelines(stacks);
    }
}

}  // namespace qtv
