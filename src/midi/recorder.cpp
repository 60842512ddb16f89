#include "recorder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../include/score.h"
#include "../source/format.h"
#include "../source/messages.h"

namespace qtv {

namespace {

// Appends one byte; the track's buffer grows as needed.
void putbyte(MidiState& m, int t, int b) {
    m.nmidi(t) += 1;
    m.imidi.grow(t, m.nmidi(t));
    m.imidi(t, m.nmidi(t)) = static_cast<std::int16_t>(b);
}

// Appends a delta time; deltas are never longer than 4 bytes.
void putdelta(Io& io, MidiState& m, int t, int d) {
    int nbytes = 0;
    std::uint32_t packed = isetvarlen(io, d, nbytes);
    if (nbytes > 4) {
        conmsg(io, "You got >4 bytes, something is bogus.");
        abortrun();
    }
    for (int i = nbytes - 1; i >= 0; --i) putbyte(m, t, static_cast<int>((packed >> (8 * i)) & 0xFF));
}

// Key note of a natural note B at step s (0 = B, 1 = C, ... 6 = A) in key k.
int keynote(int b, int s, int k) {
    static constexpr std::string_view sharps = "4152630";
    static constexpr std::string_view flats = "0362514";
    const char c = static_cast<char>('0' + s);
    const int p = static_cast<int>(sharps.find(c)) + 1;
    const int q = static_cast<int>(flats.find(c)) + 1;
    if (k >= p) return b + 1;
    if (-k >= q) return b - 1;
    return b;
}

int naturalnote(int L) { return static_cast<int>(std::trunc(L * 12.0 / 7.0 + 11.0)); }

// Keeps a transposed note inside the MIDI range by whole octaves.
int inrange(int n) {
    if (n > 127) n -= 12 * ((n - 127 + 11) / 12);
    if (n < 0) n += 12 * ((-n + 11) / 12);
    return n;
}

int findacc(const ListRange<int, 0, kMidiLastTrack>& levs, int n, int t, int L) {
    for (int j = 1; j <= n; ++j)
        if (levs(t, j) == L) return j;
    return 0;
}

// The note being recorded ends a tie from the bar before at its own level:
// only such a note takes an accidental over the bar line.
bool tiedoverbarline(const MidiState& m, int t, int L) { return m.tiepend(t) && m.tielev(t) == L; }

// MIDI note number of level L: the key decides unless an accidental of the
// note, of the bar or carried over the bar line applies.
int notenumber(MidiState& m, int t, int L, int a, int k) {
    const int b = naturalnote(L);
    const int kn = keynote(b, ((L % 7) + 7) % 7, k);
    bool offset = true;
    int x = 0;
    if (a > 0) {
        x = accsemis(a);
    } else if (int j = findacc(m.baracclev, m.nbaracc(t), t, L); j > 0) {
        x = m.baraccsemi(t, j);
    } else if (int c = tiedoverbarline(m, t, L) ? findacc(m.carracclev, m.ncarracc(t), t, L) : 0; c > 0) {
        x = m.carraccsemi(t, c);
        m.carraccused(t, c) = true;
    } else {
        offset = false;
    }
    int n = offset ? (m.relacc ? kn : b) + x : kn;
    return inrange(n + m.trktrans(t));
}

// The bar remembers the last accidental given on each level.
void rememberacc(MidiState& m, int t, int L, int a) {
    int n = m.nbaracc(t);
    if (int j = findacc(m.baracclev, n, t, L); j > 0) {
        for (int i = j; i < n; ++i) {
            m.baracclev(t, i) = m.baracclev(t, i + 1);
            m.baraccsemi(t, i) = m.baraccsemi(t, i + 1);
        }
        --n;
    }
    ++n;
    m.baracclev.grow(t, n);
    m.baraccsemi.grow(t, n);
    m.baracclev(t, n) = L;
    m.baraccsemi(t, n) = accsemis(a);
    m.nbaracc(t) = n;
}

// Only the carried accidentals this note used stay carried.
void keepusedcarried(MidiState& m, int t) {
    int kept = 0;
    for (int j = 1; j <= m.ncarracc(t); ++j) {
        if (!m.carraccused(t, j)) continue;
        ++kept;
        m.carracclev(t, kept) = m.carracclev(t, j);
        m.carraccsemi(t, kept) = m.carraccsemi(t, j);
    }
    for (int j = 1; j <= m.carraccused.count(t); ++j) m.carraccused(t, j) = false;
    m.ncarracc(t) = kept;
}

void addrest(MidiState& m, int t, double d) {
    if (m.restpend(t)) {
        m.restdur(t) += d;
    } else {
        m.restdur(t) = d;
        m.restpend(t) = true;
    }
}

// Note-on events of the note and its chord notes. Returns false when the
// call ends here (a rest, or a chord note being collected).
bool noteons(Io& io, MidiState& m, int t, int L, int a, int k, double d, bool rest, int& note) {
    const int n = m.nchordmid;
    for (int i = 0; i <= n; ++i) {
        if (!m.chordcollect) {
            if (rest) {
                addrest(m, t, d);
                return false;
            }
            int delta = (i == 0 && m.nmidi(t) > 0) ? m.midigap : 0;
            if (m.restpend(t)) {
                m.restpend(t) = false;
                delta += static_cast<int>(nint(m.restdur(t) * kMidiTicksPerUnit));
            }
            putdelta(io, m, t, delta);
            putbyte(m, t, 0x90 + midichan(t));
        }
        if (i == 0) note = notenumber(m, t, L, a, k);
        if (m.chordcollect) {
            m.chordmidi(m.nchordmid) = note;
        } else {
            putbyte(m, t, i == 0 ? note : m.chordmidi(i));
        }
        if (i == 0 && !m.tiepend(t) && m.tielev(t) == L) m.tienote(t) = note;
        if (i == 0 && a > 0) rememberacc(m, t, L, a);
        if (m.chordcollect) return false;
        putbyte(m, t, m.trkvel(t));
    }
    if (!m.tiepend(t) && m.tielev(t) > 0) m.tiepos(t) = m.nmidi(t);
    return true;
}

// Delta of the main note-off: the note sounds midigap ticks less than its
// value; septuplet notes are corrected so that seven of them fill the beat.
int offdelta(MidiState& m, int t, double d, bool offonly) {
    const int tt = static_cast<int>(nint(d * kMidiTicksPerUnit));
    int delta = tt - m.midigap;
    if (offonly && nint(m.restdur(t) * kMidiTicksPerUnit) != m.miditime) delta = tt;
    if (tt == 69) {
        m.sept8cnt(t) += 1;
        if ((m.sept8cnt(t) - 1) % 7 > 3) delta = tt - m.midigap - 1;
    }
    if (tt == 34) {
        m.sept16cnt(t) += 1;
        if ((m.sept16cnt(t) - 1) % 7 > 4) delta = tt - m.midigap + 1;
    }
    return delta;
}

void noteoffs(Io& io, MidiState& m, int t, double d, bool offonly, int note) {
    for (int i = 0; i <= m.nchordmid; ++i) {
        if (i == 0) {
            putdelta(io, m, t, offdelta(m, t, d, offonly));
        } else {
            putbyte(m, t, 0);
        }
        putbyte(m, t, 0x80 + midichan(t));
        putbyte(m, t, i == 0 ? note : m.chordmidi(i));
        putbyte(m, t, 0);
        if (offonly) return;
    }
}

struct TieEvent {
    int time;
    int status, note, vel;
};

// Joins the tied notes into one: the note-off of the tie start and the
// note-on of the tie end are taken out, and the deltas are recomputed.
void mergetie(Io& io, MidiState& m, int t) {
    std::vector<TieEvent> ev;
    int p = m.tiepos(t);
    int time = 0;
    while (p < m.nmidi(t)) {
        int nbytes = 0;
        time += igetvarlen(io, m, t, p, nbytes);
        p += nbytes;
        if (p + 3 > m.nmidi(t)) internalstop("unreadable MIDI event in a tie");
        ev.push_back({time, m.imidi(t, p + 1), m.imidi(t, p + 2), m.imidi(t, p + 3)});
        p += 3;
    }
    std::size_t first = ev.size(), second = ev.size();
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].note != m.tienote(t)) continue;
        if (first == ev.size()) {
            first = i;
        } else {
            second = i;
            break;
        }
    }
    const bool found = second < ev.size();
    if (!found) logmsg(io, "Program error, tied notes, send source to Dr. Rix");
    m.nmidi(t) = m.tiepos(t);
    int last = 0;
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (found && (i == first || i == second)) continue;
        putdelta(io, m, t, ev[i].time - last);
        last = ev[i].time;
        putbyte(m, t, ev[i].status);
        putbyte(m, t, ev[i].note);
        putbyte(m, t, ev[i].vel);
    }
}

// A tie whose end note sounds the pitch of its start joins the two notes,
// whatever accidentals they are written with.
void settletie(Io& io, MidiState& m, int t, int note) {
    if (m.tiepend(t)) {
        if (m.tieendlev(t) > 0 && note == m.tienote(t)) mergetie(io, m, t);
        m.tiepend(t) = false;
        m.tieendlev(t) = 0;
        if (!m.tiecont) m.tielev(t) = 0;
    }
    if (m.tielev(t) > 0) m.tiepend(t) = true;
}

}  // namespace

std::uint32_t isetvarlen(Io& io, int v, int& nbytes) {
    if (v < 0 || v >= (1 << 28)) {
        conmsg(io, "Problem in function isetvarlen");
        abortrun();
    }
    std::uint32_t rest = static_cast<std::uint32_t>(v);
    std::uint32_t packed = rest & 0x7F;
    nbytes = 1;
    rest >>= 7;
    while (rest != 0) {
        packed |= ((rest & 0x7F) | 0x80) << (8 * nbytes);
        ++nbytes;
        rest >>= 7;
    }
    return packed;
}

int igetvarlen(Io& io, const MidiState& m, int t, int p, int& nbytes) {
    int v = 0;
    for (nbytes = 1; nbytes <= 4; ++nbytes) {
        const int b = m.imidi(t, p + nbytes) & 0xFF;
        v = v * 128 + (b & 0x7F);
        if ((b & 0x80) == 0) return v;
    }
    conmsg(io, "Messup in igetvarlen");
    abortrun();
}

int accsemis(int a) {
    static constexpr int semis[8] = {0, -1, 1, 0, 0, -2, 2, 0};
    return (a >= 0 && a <= 7) ? semis[a] : 0;
}

void midinote(Io& io, MidiState& m, int t, int L, int a, int k, double d, bool rest, bool offonly) {
    if (rest) m.ncarracc(t) = 0;
    int note = 0;
    if (offonly) {
        // A lone note-off carries a delta only; its pitch is the plain level.
        note = inrange(naturalnote(L) + m.trktrans(t));
    } else if (!noteons(io, m, t, L, a, k, d, rest, note)) {
        return;
    }
    noteoffs(io, m, t, d, offonly, note);
    if (offonly) return;
    keepusedcarried(m, t);
    settletie(io, m, t, note);
    m.nchordmid = 0;
}

namespace {

// A conductor event at tick `at`, which never lies before the last one.
void condevent(Io& io, MidiState& m, int at, char kind, int v, int w) {
    const int c = m.nmidtrk;
    at = std::max(at, m.lastcondtime);
    putdelta(io, m, c, at - m.lastcondtime);
    putbyte(m, c, 0xFF);
    switch (kind) {
        case 't': {
            const long us = nint(60000000.0 / v);
            putbyte(m, c, 0x51);
            putbyte(m, c, 3);
            for (int shift = 16; shift >= 0; shift -= 8) putbyte(m, c, static_cast<int>((us >> shift) & 0xFF));
            break;
        }
        case 'm': {
            const int e = w >= 1 ? static_cast<int>(std::log(w) / std::log(2.0) + 0.0001) : 0;
            for (int b : {0x58, 4, v & 0xFF, e, 24, 8}) putbyte(m, c, b);
            break;
        }
        case 'k':
            for (int b : {0x59, 2, v & 0xFF, 0}) putbyte(m, c, b);
            break;
        default:
            conmsg(io, "Program flameout in midievent");
            abortrun();
    }
    m.lastcondtime = at;
}

void recordkey(Io& io, MidiState& m, double tick) {
    m.keypending = false;
    m.keytick = tick;
    condevent(io, m, static_cast<int>(nint(tick)), 'k', m.keynew, 0);
}

}  // namespace

void midievent(Io& io, MidiState& m, char kind, int v, int w) { condevent(io, m, m.miditime, kind, v, w); }

int meterdenom(int digit, int i) {
    const int u = durtable(digit);
    return u > 0 ? (64 << i) / u : 0;
}

void midimeter(Io& io, MidiState& m, int num, int dendigit) { midievent(io, m, 'm', num, meterdenom(dendigit)); }

int meterbeats(int lenbar, int dendigit) {
    const int u = durtable(dendigit);
    return u > 0 ? lenbar / u : 0;
}

void midikeychange(Io& io, MidiState& m, int oldkey, int newkey, int barinblock, double inbar) {
    // Only a change written at the very end of the previous block can still
    // be waiting: it stood at this block's start.
    if (m.keypending) recordkey(io, m, m.miditime);
    m.keypending = true;
    m.keyold = oldkey;
    m.keynew = newkey;
    m.keybar = m.nbarsrec + barinblock;
    m.keyinbar = inbar;
}

void midikeyinbar(Io& io, MidiState& m) {
    const int bar = m.nbarsrec + 1;
    if (!m.keypending || bar < m.keybar) return;
    recordkey(io, m, m.miditime + (bar == m.keybar ? kMidiTicksPerUnit * m.keyinbar : 0.0));
}

int midikeyat(const MidiState& m, double inbar, int key) {
    if (m.keypending) return m.keyold;
    if (m.miditime + kMidiTicksPerUnit * inbar < m.keytick - 0.01) return m.keyold;
    return key;
}

void assignchan(Io& io, MidiState& m, int nstaff) {
    int ntracks = 0;
    for (int s = nstaff; s >= 1; --s) ntracks += m.twovoice(s) ? 2 : 1;
    if (ntracks > kMidiLastTrack) {
        logmsg(io, "MIDI output allows at most " + fmti(kMidiLastTrack, 0) +
                       " tracks (staves plus second voices), this piece needs " + fmti(ntracks, 0));
        abortrun();
    }
    m.nmidtrk = 0;
    for (int s = nstaff; s >= 1; --s) {
        if (m.twovoice(s)) m.staftrk(s, 2) = m.nmidtrk++;
        m.staftrk(s, 1) = m.nmidtrk++;
    }
    for (int s = nstaff; s >= 1; --s) {
        for (int v = 1; v <= (m.twovoice(s) ? 2 : 1); ++v) {
            const int t = m.staftrk(s, v);
            m.trkvel(t) = m.midivel(s);
            m.trkbal(t) = m.midibal(s);
            m.trktrans(t) = m.miditrans(s);
        }
    }
}

int miditrack(const MidiState& m, int iv, int slot) {
    if (slot == 2 && !m.twovoice(iv)) return -1;
    return m.staftrk(iv, slot);
}

void midistart(Io& io, MidiState& m, int key, int mtrnum, int mtrden, double pickupbeats) {
    midievent(io, m, 'k', key, 0);
    if (pickupbeats <= 0) {
        midimeter(io, m, mtrnum, mtrden);
        return;
    }
    for (int i = 0; i <= 5; ++i) {
        const double x = pickupbeats * (1 << i);
        if (std::fabs(x - std::round(x)) < 0.001) {
            midievent(io, m, 'm', static_cast<int>(std::round(x)), meterdenom(mtrden, i));
            return;
        }
    }
    conmsg(io, "Problem finding meter for pickup bar");
    midievent(io, m, 'm', static_cast<int>(nint(pickupbeats)), meterdenom(mtrden, 6));
}

// Accidentals end with the bar, except for a note tied over the bar line:
// the accidental in force at the tie's start is carried to the tied note (from
// this bar, or, for a tie through a whole bar, from the bar before).
void midibarstart(MidiState& m, int t) {
    const int L = m.tiepend(t) ? m.tielev(t) : 0;
    int lev = 0, semi = 0;
    if (int j = L > 0 ? findacc(m.baracclev, m.nbaracc(t), t, L) : 0; j > 0) {
        lev = L;
        semi = m.baraccsemi(t, j);
    } else if (int c = L > 0 ? findacc(m.carracclev, m.ncarracc(t), t, L) : 0; c > 0) {
        lev = L;
        semi = m.carraccsemi(t, c);
    }
    for (int j = 1; j <= m.carraccused.count(t); ++j) m.carraccused(t, j) = false;
    m.ncarracc(t) = lev > 0 ? 1 : 0;
    if (lev > 0) {
        m.carracclev.grow(t, 1);
        m.carraccsemi.grow(t, 1);
        m.carraccused.grow(t, 1);
        m.carracclev(t, 1) = lev;
        m.carraccsemi(t, 1) = semi;
    }
    m.nbaracc(t) = 0;
}

void midibarend(MidiState& m, int lenbar) {
    m.miditime += kMidiTicksPerUnit * lenbar;
    ++m.nbarsrec;
}

void midimultibarrest(Io& io, MidiState& m, int extra) {
    for (int t = 0; t < m.nmidtrk; ++t) midinote(io, m, t, 0, 0, 0, extra, true, false);
    m.miditime += kMidiTicksPerUnit * extra;
}

void midiendpickup(Io& io, MidiState& m, int mtrnum, int mtrden) { midimeter(io, m, mtrnum, mtrden); }

void midisecondvoice(MidiState& m, int iv) {
    if (m.midion) m.twovoice(iv) = true;
}

void midisilentvoice(Io& io, MidiState& m, int iv, double dur) {
    if (m.twovoice(iv)) midinote(io, m, m.staftrk(iv, 2), 0, 0, 0, dur, true, false);
}

void midichordbegin(MidiState& m) {
    m.nchordmid = 0;
    m.chordcollect = true;
}

void midichordnote(Io& io, MidiState& m, int t, int L, int a, int k) {
    if (m.nchordmid == kMidiChordNotes) {
        conraw(io, "");
        conmsg(io, "21 chord notes is too many for midi processor");
        abortrun();
    }
    m.nchordmid += 1;
    midinote(io, m, t, L, a, k, 0.0, false, false);
}

void midichordend(MidiState& m) { m.chordcollect = false; }

void miditiecall(MidiState& m) { m.tiecont = false; }

void miditiestart(MidiState& m, int t, int L, bool endedtoo) {
    // A new tie (not one that goes on from this note) learns its pitch when
    // its start note is recorded.
    if (!m.tiepend(t)) m.tienote(t) = -1;
    m.tielev(t) = L;
    if (endedtoo) m.tiecont = true;
}

void miditieend(MidiState& m, int t, int L) {
    if (m.tielev(t) == 0) return;
    m.tieendlev(t) = L;
}

}  // namespace qtv
