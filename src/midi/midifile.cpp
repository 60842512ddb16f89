/*
 * Wraps the event bytes already recorded per track into a complete MIDI file held in one string,
 * then stages that string for output. The conductor track has the highest index, nmidtrk, but is
 * written first; the channel tracks 0 to nmidtrk - 1 follow. Each track chunk states its length
 * ahead of its data, so the recorded bytes are gathered before the chunk header goes out. The
 * recorder must have finished, since deltas and note events are copied as they stand.
 */
#include "midifile.h"

#include "../source/format.h"
#include "../source/messages.h"
#include "../source/outfiles.h"
#include "recorder.h"

namespace qtv {

namespace {

// Big-endian, as chunk lengths require: 6 becomes 00 00 00 06.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void putbytes(std::string& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out += static_cast<char>(b & 0xFF);
}

// A length as a variable-length quantity (names are normally below 128).
void putvarlen(std::string& out, std::uint32_t v) {
    // The lowest seven bits go in first and higher groups are put in front with bit 7 set: 200
    // becomes 81 48. Zero still yields one byte.
    std::string groups(1, static_cast<char>(v & 0x7F));
    for (v >>= 7; v != 0; v >>= 7) groups.insert(groups.begin(), static_cast<char>((v & 0x7F) | 0x80));
    out += groups;
}

// Must agree with putvarlen, because channeltrack counts these bytes before writing them.
int varlenbytes(std::uint32_t v) {
    int n = 1;
    while (v >>= 7) ++n;
    return n;
}

// Bytes of track t over all its sections; the last section runs to the end.
std::string trackevents(const MidiState& m, int t) {
    std::string ev;
    for (int k = 1; k <= m.nmidsec; ++k) {
        const int first = m.midisecbeg(k, t);
        const int last = k < m.nmidsec ? m.midisecend(k, t) : m.nmidi(t);
        // Positions count from 1 and both ends are included, so a section whose end lies before
        // its beginning adds nothing.
        for (int p = first; p <= last; ++p) ev += static_cast<char>(m.imidi(t, p) & 0xFF);
    }
    return ev;
}

void endoftrack(std::string& out) { putbytes(out, {0x00, 0xFF, 0x2F, 0x00}); }

void conductortrack(std::string& out, const MidiState& m, const Job& job) {
    const std::string text = job.base() + ".mid, produced by QTV " + kVersion;
    const std::string ev = trackevents(m, m.nmidtrk);
    out += "MTrk";
    // The first 4 covers 00 FF 01 and a one-byte text length, the second the end-of-track event.
    put32(out, static_cast<std::uint32_t>(ev.size() + text.size() + 4 + 4));
    putbytes(out, {0x00, 0xFF, 0x01});
    putvarlen(out, static_cast<std::uint32_t>(text.size()));
    out += text;
    out += ev;
    endoftrack(out);
}

// The staff that owns each channel track, in the order of the assignment.
Range<int, 0, kMidiLastTrack> trackstaves(const MidiState& m, int nstaff) {
    Range<int, 0, kMidiLastTrack> staff;
    int t = 0;
    // Has to follow the numbering in assignchan: with two staves and a second voice on staff 2,
    // tracks 0 and 1 belong to staff 2 and track 2 to staff 1.
    for (int s = nstaff; s >= 1 && t < m.nmidtrk; --s) {
        staff(t++) = s;
        if (m.twovoice(s) && t < m.nmidtrk) staff(t++) = s;
    }
    return staff;
}

// The instrument that owns each staff; the staff counts must add up.
Table<int, kMidiStaves> staffinstruments(Io& io, const MidiInstruments& inst) {
    Table<int, kMidiStaves> owner;
    int sum = 0;
    for (int i = 1; i <= kMidiStaves; ++i) {
        // Staff counts 2 and 1 with nstaff 3 give owners 1, 1, 2. The bound keeps writes inside
        // the table when the counts run too high; a sum that never equals nstaff stops the run.
        for (int k = 0; k < inst.nsperi(i) && sum + k + 1 <= kMidiStaves; ++k) owner(sum + k + 1) = i;
        sum += inst.nsperi(i);
        if (sum == inst.nstaff) return owner;
    }
    conmsg(io, "Screwup!");
    abortrun();
}

void channeltrack(Io& io, std::string& out, const MidiState& m, int t, int staff, const std::string& name) {
    const int c = midichan(t);
    const std::string ev = trackevents(m, t);
    const auto n = static_cast<std::uint32_t>(name.size());
    // Program change 3, pan controller 4 and end of track 4 make 11. A six-letter name adds 3 + 1
    // + 6.
    std::uint32_t length = static_cast<std::uint32_t>(ev.size()) + 11;
    if (n > 0) length += 3 + static_cast<std::uint32_t>(varlenbytes(n)) + n;
    out += "MTrk";
    put32(out, length);
    putbytes(out, {0x00, 0xC0 + c, m.midinst(staff)});
    putbytes(out, {0x00, 0xB0 + c, 0x0A, m.trkbal(t)});
    if (n > 0) {
        putbytes(out, {0x00, 0xFF, 0x03});
        putvarlen(out, n);
        out += name;
    }
    logmsg(io, "MIDI instrument " + fmti(t, 2) + " is " + fmti(m.midinst(staff), 3));
    out += ev;
    endoftrack(out);
}

// The bytes recorded per track, channel tracks first, ten to a line.
void reportbytes(Io& io, const MidiState& m) {
    std::string line = " " + std::string(" Bytes used:");
    int onthisline = 0;
    for (int t = 0; t <= m.nmidtrk; ++t) {
        // Flushing before the eleventh number, not after the tenth, avoids an empty last line.
        if (onthisline == 10) {
            conraw(io, line);
            lograw(io, line);
            line.clear();
            onthisline = 0;
        }
        line += fmti(m.nmidi(t), 6);
        ++onthisline;
    }
    conraw(io, line);
    lograw(io, line);
}

}  // namespace

std::string midibytes(Io& io, const MidiState& m, const Job& job, const MidiInstruments& inst) {
    const Table<int, kMidiStaves> owner = staffinstruments(io, inst);
    const Range<int, 0, kMidiLastTrack> staff = trackstaves(m, inst.nstaff);
    std::string out = "MThd";
    put32(out, 6);
    putbytes(out, {0x00, 0x01});
    // The track count includes the conductor; 00 F0 sets 240 ticks per quarter note.
    putbytes(out, {(m.nmidtrk + 1) >> 8, m.nmidtrk + 1, 0x00, 0xF0});
    conductortrack(out, m, job);
    for (int t = 0; t < m.nmidtrk; ++t) channeltrack(io, out, m, t, staff(t), inst.instname(owner(staff(t))));
    reportbytes(io, m);
    return out;
}

void writemidi(Io& io, const MidiState& m, const Job& job, const MidiInstruments& inst) {
    stageoutput(io, job.base() + ".mid", midibytes(io, m, job, inst));
}

void writemidifile(Io& io, const MidiState& m, const Job& job, const MidiInstruments& inst) {
    logmsg(io, " ");
    logmsg(io, "Writing " + job.base() + ".mid");
    writemidi(io, m, job, inst);
}

MidiInstruments midiinstruments(const Header& hdr) {
    MidiInstruments inst;
    inst.nstaff = hdr.nstaff;
    inst.noinst = hdr.noinst;
    for (int i = 1; i <= kMidiStaves; ++i) {
        inst.nsperi(i) = hdr.nsperi(i);
        // A name left empty here gets no name event in channeltrack.
        inst.instname(i) = hdr.instname(i).trimmed();
    }
    return inst;
}

void writemidifile(Io& io, const MidiState& m, const Job& job, const Header& hdr) {
    writemidifile(io, m, job, midiinstruments(hdr));
}

}  // namespace qtv
