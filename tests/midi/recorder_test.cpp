// The recording of notes, rests, chords, ties and conductor events into the
// track buffers. Every expected byte string is worked out from the timing
// rules: 15 ticks per time unit, notes shortened by the gap of 10 ticks,
// note numbers from level, key and accidentals.
#include "midi/recorder.h"

#include <gtest/gtest.h>

#include "miditest.h"

namespace {

using miditest::hex;
using miditest::recorded;
using miditest::Recorder;

void note(Recorder& r, int L, double d, int a = 0, int k = 0, int t = 0) {
    qtv::midinote(r.io, r.m, t, L, a, k, d, false, false);
}
void rest(Recorder& r, double d, int t = 0) { qtv::midinote(r.io, r.m, t, 0, 0, 0, d, true, false); }

TEST(MidiVarlen, PacksAndReadsBack) {
    struct Row {
        int v;
        const char* bytes;
    } rows[] = {{0, "00"}, {127, "7F"}, {128, "81 00"}, {240, "81 70"}, {480, "83 60"},
                {16383, "FF 7F"}, {16384, "81 80 00"}, {(1 << 28) - 1, "FF FF FF 7F"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.v);
        Recorder r;
        int n = 0;
        std::uint32_t packed = qtv::isetvarlen(r.io, row.v, n);
        std::vector<int> bytes;
        for (int i = n - 1; i >= 0; --i) bytes.push_back(static_cast<int>((packed >> (8 * i)) & 0xFF));
        EXPECT_EQ(bytes, hex(row.bytes));
        r.m.imidi.grow(0, static_cast<long>(bytes.size()) + 5);
        for (std::size_t i = 0; i < bytes.size(); ++i) r.m.imidi(0, static_cast<long>(i) + 6) = static_cast<std::int16_t>(bytes[i]);
        int m = 0;
        EXPECT_EQ(qtv::igetvarlen(r.io, r.m, 0, 5, m), row.v);
        EXPECT_EQ(m, n);
    }
}

TEST(MidiVarlen, RefusesNegativeAndTooLargeValuesAndCorruptBytes) {
    for (int v : {-1, 1 << 28}) {
        Recorder r;
        int n = 0;
        EXPECT_THROW(qtv::isetvarlen(r.io, v, n), qtv::RunStop);
        EXPECT_EQ(r.console(), std::vector<std::string>{" Problem in function isetvarlen"});
    }
    Recorder r;
    r.m.imidi.grow(0, 4);
    for (int p = 1; p <= 4; ++p) r.m.imidi(0, p) = 0x80;
    int n = 0;
    EXPECT_THROW(qtv::igetvarlen(r.io, r.m, 0, 0, n), qtv::RunStop);
    EXPECT_EQ(r.console(), std::vector<std::string>{" Messup in igetvarlen"});
}

TEST(MidiNotes, QuarterNotesAndRestsWithTheGap) {
    Recorder r;
    // First note of a track: no gap before it; off after 240 - 10 ticks.
    note(r, 29, 16);
    EXPECT_EQ(recorded(r.m, 0), hex("00 90 3C 7F  81 66 80 3C 00"));
    // The next note starts 10 ticks after that note-off.
    note(r, 29, 16);
    EXPECT_EQ(recorded(r.m, 0), hex("00 90 3C 7F  81 66 80 3C 00  0A 90 3C 7F  81 66 80 3C 00"));

    // Three quarter rests on a fresh track: the note-on waits 720 ticks.
    Recorder s;
    for (int i = 0; i < 3; ++i) rest(s, 16);
    EXPECT_EQ(s.m.nmidi(0), 0);
    note(s, 29, 16);
    EXPECT_EQ(recorded(s.m, 0), hex("85 50 90 3C 7F  81 66 80 3C 00"));
}

TEST(MidiNotes, VelocityChannelAndTranspositionOfTheTrack) {
    Recorder r(2);
    r.m.midivel(1) = 99;
    r.m.miditrans(1) = -12;
    qtv::assignchan(r.io, r.m, 2);  // staff 1 is track 1 (channel 1)
    note(r, 29, 8, 0, 0, 1);
    EXPECT_EQ(recorded(r.m, 1), hex("00 91 30 63  6E 81 30 00"));

    // A transposition beyond the MIDI range is folded back by octaves.
    for (auto [trans, n] : {std::pair{120, 120}, std::pair{-120, 0}, std::pair{60, 120}}) {
        SCOPED_TRACE(trans);
        Recorder t;
        t.m.trktrans(0) = trans;
        note(t, 29, 16);
        EXPECT_EQ(t.m.imidi(0, 3), n);
    }
}

// Note number of a level in a key with an accidental code, on a fresh track.
int notenumber(int L, int a, int k, bool relacc = false) {
    Recorder r;
    r.m.relacc = relacc;
    note(r, L, 16, a, k);
    return r.m.imidi(0, 3);
}

TEST(MidiNotes, NoteNumbersFromLevelKeyAndAccidental) {
    struct Row {
        int L, a, k;
        bool relacc;
        int n;
        const char* what;
    } rows[] = {
        {29, 0, 0, false, 60, "middle C"},
        {28, 0, 0, false, 59, "B below"},
        {36, 0, 0, false, 72, "C an octave up"},
        {32, 0, 2, false, 66, "F in D major"},
        {29, 0, 2, false, 61, "C in D major"},
        {30, 0, 2, false, 62, "D in D major"},
        {35, 0, -1, false, 70, "B in F major"},
        {31, 0, -1, false, 64, "E in F major"},
        {31, 0, -2, false, 63, "E in B flat major"},
        {33, 0, -3, false, 67, "G in E flat major"},
        {28, 0, 7, false, 60, "B in C sharp major"},
        {32, 3, 2, false, 65, "natural F in D major"},
        {32, 2, 2, false, 66, "sharp F in D major, absolute"},
        {32, 2, 2, true, 67, "sharp F in D major, relative"},
        {32, 3, 2, true, 66, "natural F in D major, relative"},
        {31, 1, 0, false, 63, "flat E"},
        {29, 6, 0, false, 62, "double sharp C"},
        {29, 5, 0, false, 58, "double flat C"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(notenumber(row.L, row.a, row.k, row.relacc), row.n);
    }
}

TEST(MidiNotes, AccidentalsLastForTheBar) {
    Recorder r;
    auto lastnote = [&] { return r.m.imidi(0, r.m.nmidi(0) - 1); };
    note(r, 32, 4, 2);  // F sharp
    EXPECT_EQ(lastnote(), 66);
    note(r, 32, 4);  // F in the same bar stays sharp
    EXPECT_EQ(lastnote(), 66);
    note(r, 32, 4, 3);  // a natural replaces the sharp
    EXPECT_EQ(lastnote(), 65);
    note(r, 32, 4, 2);
    qtv::midibarstart(r.m, 0);
    EXPECT_EQ(r.m.nbaracc(0), 0);
    note(r, 32, 4);  // the bar line ends the sharp: no tie carries it over
    EXPECT_EQ(lastnote(), 65);
}

TEST(MidiNotes, ATieOverTheBarLineCarriesTheAccidentalToTheTiedNoteOnly) {
    auto lastnote = [](Recorder& r) { return r.m.imidi(0, r.m.nmidi(0) - 1); };
    Recorder r;
    note(r, 32, 16, 2);  // F sharp, tied over the bar line
    qtv::miditiecall(r.m);
    qtv::miditiestart(r.m, 0, 32, false);
    note(r, 32, 16, 2);
    qtv::midibarstart(r.m, 0);
    qtv::miditiecall(r.m);
    qtv::miditieend(r.m, 0, 32);
    note(r, 32, 16);  // the tied note: merged, so the last byte is its note-off
    EXPECT_EQ(lastnote(r), 66);
    note(r, 32, 16);  // the next F of the bar is natural
    EXPECT_EQ(lastnote(r), 65);

    // A whole note tied through a full bar into the next keeps the sharp.
    Recorder w;
    qtv::miditiestart(w.m, 0, 32, false);
    note(w, 32, 64, 2);
    qtv::midibarstart(w.m, 0);
    qtv::miditiecall(w.m);
    qtv::miditieend(w.m, 0, 32);
    qtv::miditiestart(w.m, 0, 32, true);
    note(w, 32, 64);
    qtv::midibarstart(w.m, 0);
    qtv::miditiecall(w.m);
    qtv::miditieend(w.m, 0, 32);
    note(w, 32, 64);
    // One note-on and one note-off, 3 x 960 - 10 ticks apart.
    EXPECT_EQ(recorded(w.m, 0), hex("00 90 42 7F  96 36 80 42 00"));

    // A rest ends what a tie carried.
    Recorder s;
    qtv::miditiestart(s.m, 0, 32, false);
    note(s, 32, 16, 2);
    qtv::midibarstart(s.m, 0);
    EXPECT_EQ(s.m.ncarracc(0), 1);
    rest(s, 16);
    EXPECT_EQ(s.m.ncarracc(0), 0);
}

// The bar remembers an accidental on every level that had one, however
// many: sharps on thirty levels, then plain notes of those levels all sound
// sharp (level 20 is A, note 45; level 29 middle C, 60; level 49 B, 95).
TEST(MidiNotes, EveryAlteredLevelOfABarIsRemembered) {
    Recorder r;
    for (int L = 20; L < 50; ++L) note(r, L, 4, 2);
    EXPECT_EQ(r.m.nbaracc(0), 30);
    auto lastnote = [&] { return r.m.imidi(0, r.m.nmidi(0) - 1); };
    for (auto [L, n] : {std::pair{20, 46}, std::pair{29, 61}, std::pair{49, 96}}) {
        note(r, L, 4);
        EXPECT_EQ(lastnote(), n) << L;
    }
}

TEST(MidiNotes, SeptupletsFillTheBeatExactly) {
    // Sixteenths of 16/7 units round to 34 ticks; the 6th and 7th last one
    // tick longer (off delta 25). Eighths of 32/7 round to 69; the 5th to
    // 7th last one tick less (off delta 58).
    struct Row {
        double d;
        const char* offs;
        int total;
    } rows[] = {{16.0 / 7, "18 18 18 18 18 19 19", 240}, {32.0 / 7, "3B 3B 3B 3B 3A 3A 3A", 480}};
    for (const auto& row : rows) {
        Recorder r;
        for (int i = 0; i < 7; ++i) note(r, 29, row.d);
        auto bytes = recorded(r.m, 0);
        std::vector<int> offs;
        int ticks = 0;
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            ticks += bytes[i];
            if (bytes[i + 1] == 0x80) offs.push_back(bytes[i]);
        }
        EXPECT_EQ(offs, hex(row.offs));
        EXPECT_EQ(ticks + 10, row.total);  // the next note-on comes after the gap
    }
}

TEST(MidiNotes, ChordSoundsAllNotesTogether) {
    Recorder r;
    qtv::midichordbegin(r.m);
    qtv::midichordnote(r.io, r.m, 0, 31, 0, 0);
    qtv::midichordnote(r.io, r.m, 0, 33, 0, 0);
    qtv::midichordend(r.m);
    EXPECT_EQ(r.m.nmidi(0), 0);
    note(r, 29, 16);
    EXPECT_EQ(recorded(r.m, 0), hex("00 90 3C 7F 00 90 40 7F 00 90 43 7F  81 66 80 3C 00 00 80 40 00 00 80 43 00"));
    EXPECT_EQ(r.m.nchordmid, 0);
    // The next note is a single note again, after the gap.
    note(r, 29, 16);
    EXPECT_EQ(r.m.nmidi(0), 25 + 9);

    Recorder big;
    qtv::midichordbegin(big.m);
    for (int i = 0; i < 20; ++i) qtv::midichordnote(big.io, big.m, 0, 20 + i, 0, 0);
    EXPECT_THROW(qtv::midichordnote(big.io, big.m, 0, 40, 0, 0), qtv::RunStop);
    EXPECT_EQ(big.console(), (std::vector<std::string>{"", " 21 chord notes is too many for midi processor"}));
}

TEST(MidiNotes, TiedNotesSoundAsOne) {
    // Two tied quarters: one note-on, one note-off 470 ticks later.
    Recorder r;
    qtv::miditiecall(r.m);
    qtv::miditiestart(r.m, 0, 29, false);
    note(r, 29, 16);
    qtv::miditiecall(r.m);
    qtv::miditieend(r.m, 0, 29);
    note(r, 29, 16);
    EXPECT_EQ(recorded(r.m, 0), hex("00 90 3C 7F  83 56 80 3C 00"));
    // The note after the tie is a fresh note.
    note(r, 30, 16);
    EXPECT_EQ(recorded(r.m, 0), hex("00 90 3C 7F  83 56 80 3C 00  0A 90 3E 7F  81 66 80 3E 00"));

    // A chain of three tied quarters: one note of 720 - 10 ticks.
    Recorder c;
    qtv::miditiestart(c.m, 0, 29, false);
    note(c, 29, 16);
    qtv::miditiecall(c.m);
    qtv::miditieend(c.m, 0, 29);
    qtv::miditiestart(c.m, 0, 29, true);
    note(c, 29, 16);
    qtv::miditiecall(c.m);
    qtv::miditieend(c.m, 0, 29);
    note(c, 29, 16);
    EXPECT_EQ(recorded(c.m, 0), hex("00 90 3C 7F  85 46 80 3C 00"));

    // A tie to another pitch is dropped: two separate notes.
    Recorder d;
    qtv::miditiestart(d.m, 0, 29, false);
    note(d, 29, 16);
    qtv::miditiecall(d.m);
    qtv::miditieend(d.m, 0, 30);
    note(d, 30, 16);
    EXPECT_EQ(recorded(d.m, 0), hex("00 90 3C 7F  81 66 80 3C 00  0A 90 3E 7F  81 66 80 3E 00"));
}

TEST(MidiEvents, ConductorEvents) {
    Recorder r;  // one staff: the conductor is track 1
    qtv::midievent(r.io, r.m, 't', 96, 0);
    qtv::midievent(r.io, r.m, 'm', 6, 8);
    qtv::midievent(r.io, r.m, 'k', -3, 0);
    qtv::midibarend(r.m, 48);  // a bar of 6/8: 720 ticks
    qtv::midievent(r.io, r.m, 'm', 4, 4);
    qtv::midievent(r.io, r.m, 'k', 2, 0);
    EXPECT_EQ(recorded(r.m, 1), hex("00 FF 51 03 09 89 68  00 FF 58 04 06 03 18 08  00 FF 59 02 FD 00"
                                    "  85 50 FF 58 04 04 02 18 08  00 FF 59 02 02 00"));
    EXPECT_EQ(r.m.lastcondtime, 720);
    EXPECT_THROW(qtv::midievent(r.io, r.m, 'x', 1, 1), qtv::RunStop);
    EXPECT_EQ(r.console().back(), " Program flameout in midievent");
}

TEST(MidiEvents, StartOfPieceWithAndWithoutPickup) {
    struct Row {
        double pickup;
        const char* meter;
    } rows[] = {{0, "04 02"}, {1.5, "03 03"}, {1, "01 02"}, {0.25, "01 04"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pickup);
        Recorder r;
        qtv::midistart(r.io, r.m, 1, 4, 4, row.pickup);
        EXPECT_EQ(recorded(r.m, 1), hex(std::string("00 FF 59 02 01 00  00 FF 58 04 ") + row.meter + " 18 08"));
    }
    // After the pickup bar of 1.5 beats (24 units, 360 ticks) the full meter.
    Recorder p;
    qtv::midistart(p.io, p.m, 0, 4, 4, 1.5);
    qtv::midibarend(p.m, 24);
    qtv::midiendpickup(p.io, p.m, 4, 4);
    EXPECT_EQ(recorded(p.m, 1), hex("00 FF 59 02 00 00  00 FF 58 04 03 03 18 08  82 68 FF 58 04 04 02 18 08"));

    Recorder r;
    qtv::midistart(r.io, r.m, 0, 4, 4, 1.0 / 3);
    EXPECT_EQ(r.console(), std::vector<std::string>{" Problem finding meter for pickup bar"});
    EXPECT_EQ(recorded(r.m, 1), hex("00 FF 59 02 00 00  00 FF 58 04 00 08 18 08"));
}

TEST(MidiTracks, LastStaffFirstAndSecondVoiceBeforeFirst) {
    Recorder r(3);
    r.m.twovoice(2) = true;
    r.m.midivel(2) = 50;
    r.m.midibal(3) = 5;
    r.m.miditrans(1) = 24;
    qtv::assignchan(r.io, r.m, 3);
    EXPECT_EQ(r.m.nmidtrk, 4);
    EXPECT_EQ(qtv::miditrack(r.m, 3, 1), 0);
    EXPECT_EQ(qtv::miditrack(r.m, 2, 2), 1);
    EXPECT_EQ(qtv::miditrack(r.m, 2, 1), 2);
    EXPECT_EQ(qtv::miditrack(r.m, 1, 1), 3);
    EXPECT_EQ(qtv::miditrack(r.m, 1, 2), -1);
    EXPECT_EQ(r.m.trkbal(0), 5);
    EXPECT_EQ(r.m.trkvel(1), 50);
    EXPECT_EQ(r.m.trkvel(2), 50);
    EXPECT_EQ(r.m.trkvel(3), 127);
    EXPECT_EQ(r.m.trktrans(3), 24);

    // Fourteen tracks is the most; the channels skip 9.
    Recorder wide(14);
    EXPECT_EQ(wide.m.nmidtrk, 14);
    EXPECT_EQ(qtv::midichan(8), 8);
    EXPECT_EQ(qtv::midichan(9), 10);
    wide.m.twovoice(5) = true;
    EXPECT_THROW(qtv::assignchan(wide.io, wide.m, 14), qtv::RunStop);
    EXPECT_EQ(wide.console().back(),
              " MIDI output allows at most 14 tracks (staves plus second voices), this piece needs 15");
}

TEST(MidiTracks, SecondVoiceTrackRestsInBlocksWithoutIt) {
    Recorder r;
    qtv::midisecondvoice(r.m, 1);  // MIDI not on yet: no track of its own
    EXPECT_FALSE(r.m.twovoice(1));
    r.m.midion = true;
    qtv::midisecondvoice(r.m, 1);
    qtv::assignchan(r.io, r.m, 1);
    ASSERT_EQ(r.m.nmidtrk, 2);
    // The second voice is track 0. A block of two 4/4 bars without it
    // (1920 ticks = 15 x 128), then its first note.
    EXPECT_EQ(qtv::miditrack(r.m, 1, 2), 0);
    qtv::midisilentvoice(r.io, r.m, 1, 128);
    note(r, 29, 16, 0, 0, 0);
    EXPECT_EQ(recorded(r.m, 0), hex("8F 00 90 3C 7F  81 66 80 3C 00"));
    EXPECT_EQ(r.m.nmidi(1), 0);
}

// A track's buffer grows with the music: ten thousand quarter notes (9
// bytes each after the first, which has no gap delta) are kept whole, and
// a tie merge far into the track still finds its notes.
TEST(MidiTracks, ALongTrackIsKeptWhole) {
    Recorder r;
    for (int i = 0; i < 10000; ++i) note(r, 29, 16);
    ASSERT_EQ(r.m.nmidi(0), 9 * 10000);
    std::vector<int> bytes = recorded(r.m, 0);
    EXPECT_EQ(std::vector<int>(bytes.end() - 9, bytes.end()), hex("0A 90 3C 7F  81 66 80 3C 00"));
    qtv::miditiestart(r.m, 0, 29, false);
    note(r, 29, 16);
    qtv::miditieend(r.m, 0, 29);
    note(r, 29, 16);
    // One note of 480 ticks: on after the gap, off after 470 (83 56).
    bytes = recorded(r.m, 0);
    EXPECT_EQ(bytes.size(), 9u * 10000 + 9);
    EXPECT_EQ(std::vector<int>(bytes.end() - 9, bytes.end()), hex("0A 90 3C 7F  83 56 80 3C 00"));
}

// A key change read with its block sounds from where it stands: here bar 2,
// 8 units (120 ticks) in. Before that place notes keep the old key; its
// event (delta 1080 = 88 38) is recorded when bar 2 starts. A change
// standing at the end of a block (bar 4 of a piece whose third bar ends the
// block) is recorded when the next block's change is read, at that block's
// start (2880: delta 1800 = 8E 08), before the new one (delta 0).
TEST(MidiEvents, KeyChangeRecordedWhereItStands) {
    Recorder r;
    qtv::midistart(r.io, r.m, 0, 4, 4, 0);
    qtv::midikeychange(r.io, r.m, 0, 2, 2, 8.0);
    qtv::midikeyinbar(r.io, r.m);
    EXPECT_EQ(qtv::midikeyat(r.m, 12.0, 2), 0);
    qtv::midibarend(r.m, 64);
    qtv::midikeyinbar(r.io, r.m);
    EXPECT_EQ(qtv::midikeyat(r.m, 0.0, 2), 0);
    EXPECT_EQ(qtv::midikeyat(r.m, 8.0, 2), 2);
    EXPECT_EQ(qtv::midikeyat(r.m, 12.0, 2), 2);
    qtv::midibarend(r.m, 64);
    EXPECT_EQ(qtv::midikeyat(r.m, 0.0, 2), 2);
    EXPECT_EQ(recorded(r.m, 1), hex("00 FF 59 02 00 00  00 FF 58 04 04 02 18 08  88 38 FF 59 02 02 00"));

    qtv::midikeychange(r.io, r.m, 2, 3, 2, 0.0);
    qtv::midikeyinbar(r.io, r.m);
    qtv::midibarend(r.m, 64);
    qtv::midikeychange(r.io, r.m, 3, -1, 1, 0.0);
    qtv::midikeyinbar(r.io, r.m);
    EXPECT_EQ(recorded(r.m, 1), hex("00 FF 59 02 00 00  00 FF 58 04 04 02 18 08  88 38 FF 59 02 02 00"
                                    "  8E 08 FF 59 02 03 00  00 FF 59 02 FF 00"));
}

// A multibar rest of three 4/4 bars: every track rests the bar it is written
// in and two more, so each first note comes after 2880 ticks (96 40), and
// the conductor's clock stands there.
TEST(MidiNotes, MultibarRestLastsItsBarsInEveryTrack) {
    Recorder r(2);
    rest(r, 64, 0);
    rest(r, 64, 1);
    qtv::midimultibarrest(r.io, r.m, 128);
    qtv::midibarend(r.m, 64);
    EXPECT_EQ(r.m.miditime, 2880);
    note(r, 29, 16, 0, 0, 0);
    note(r, 29, 16, 0, 0, 1);
    EXPECT_EQ(recorded(r.m, 0), hex("96 40 90 3C 7F  81 66 80 3C 00"));
    EXPECT_EQ(recorded(r.m, 1), hex("96 40 91 3C 7F  81 66 81 3C 00"));
}

}  // namespace
