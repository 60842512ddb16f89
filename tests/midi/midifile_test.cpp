// The MIDI file: header chunk, conductor track with its text event, one
// chunk per channel track with program, pan and track name, the recorded
// sections, and the console report.
#include "midi/midifile.h"

#include <gtest/gtest.h>

#include "include/run.h"
#include "midi/recorder.h"
#include "source/outfiles.h"
#include "miditest.h"
#include "testutil.h"

namespace {

using miditest::hex;
using miditest::Recorder;

// The bytes are appended one at a time, so the zeros in the chunk lengths and delta times stay in
// the string; a char literal turned into a std::string would end at the first of them.
std::string bytes(const std::string& hexbytes) {
    std::string s;
    for (int b : hex(hexbytes)) s += static_cast<char>(b);
    return s;
}

// The name and its length are separate fields that have to agree: "duet" goes with a length of 4.
qtv::Job job(const std::string& name) {
    qtv::Job j;
    j.jobname.assign(name);
    j.jobnamelen = static_cast<int>(name.size());
    return j;
}

// Two staves, one instrument each; the first is named, the second not.
qtv::MidiInstruments duetinstruments() {
    // The staves per instrument add up to nstaff, 1 + 1 = 2. The second instrument gets no name,
    // so the track of staff 2 has no title event.
    qtv::MidiInstruments inst;
    inst.nstaff = 2;
    inst.noinst = 2;
    inst.nsperi(1) = 1;
    inst.nsperi(2) = 1;
    inst.instname(1) = "Violin";
    return inst;
}

// Staff 1 (violin, program 40) plays a half note middle C and rests; staff 2
// (pan 9) holds a whole C an octave lower. Tempo 96, key C, meter 4/4.
void recordduet(Recorder& r) {
    r.m.midinst(1) = 40;
    r.m.midibal(2) = 9;
    // Tracks run from the last staff up: staff 2 gets track 0 and staff 1 track 1. This is why
    // midinote below takes 1 for the violin and 0 for the lower C.
    qtv::assignchan(r.io, r.m, 2);
    qtv::midistart(r.io, r.m, 0, 4, 4, 0);
    // 60000000 / 96 = 625000 microseconds a quarter, the bytes 09 89 68 in the conductor track.
    qtv::midievent(r.io, r.m, 't', 96, 0);
    // Durations count 64 to the whole note and 15 ticks to the unit, so 32 is 480 ticks. Level 29
    // comes out as note 60, and level 22 below as note 48.
    qtv::midinote(r.io, r.m, 1, 29, 0, 0, 32, false, false);
    // The rest fills the bar, 32 + 32 = 64, but adds no event: the track ends at the note-off.
    qtv::midinote(r.io, r.m, 1, 0, 0, 0, 32, true, false);
    qtv::midinote(r.io, r.m, 0, 22, 0, 0, 64, false, false);
    qtv::midibarend(r.m, 64);
}

TEST(MidiFile, TwoStaffScoreByteForByte) {
    Recorder r(2);
    recordduet(r);
    // Delta times carry seven bits a byte: 83 56 is 3 x 128 + 86 = 470 and 87 36 is 7 x 128 + 54 =
    // 950, each ten ticks short of the written 480 and 960.
    const std::string expected =
        // Header: format 1, 3 tracks, 240 ticks per quarter.
        "MThd" + bytes("00 00 00 06 00 01 00 03 00 F0") +
        // Conductor: 4 + 31 text + 21 events + 4 = 60 bytes.
        "MTrk" + bytes("00 00 00 3C 00 FF 01 1F") + "duet.mid, produced by QTV 2.515" +
        bytes("00 FF 59 02 00 00  00 FF 58 04 04 02 18 08  00 FF 51 03 09 89 68  00 FF 2F 00") +
        // Track 0 is staff 2 on channel 0, unnamed: 9 event bytes + 11.
        "MTrk" + bytes("00 00 00 14  00 C0 06  00 B0 0A 09  00 90 30 7F  87 36 80 30 00  00 FF 2F 00") +
        // Track 1 is staff 1 on channel 1, named: 9 + 11 + 6 + 4.
        "MTrk" + bytes("00 00 00 1E  00 C1 28  00 B1 0A 40  00 FF 03 06") + "Violin" +
        bytes("00 91 3C 7F  83 56 81 3C 00  00 FF 2F 00");
    qtvtest::TempDir dir;
    r.io.workdir = dir.path();
    qtv::writemidifile(r.io, r.m, job("duet"), duetinstruments());
    qtv::commitoutputs(r.io);
    EXPECT_EQ(qtvtest::readfile(dir / "duet.mid"), expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "duet.mid.part"));
    // Each count leaves out what the writer adds itself, such as program, pan, names and the end
    // of track. The conductor comes last with key 6, meter 8 and tempo 7 bytes, 21 in all.
    EXPECT_EQ(r.console(), (std::vector<std::string>{"  ", " Writing duet.mid", " MIDI instrument  0 is   6",
                                                     " MIDI instrument  1 is  40", "  Bytes used:     9     9    21"}));
}

TEST(MidiFile, ReadBackByAnIndependentReader) {
    Recorder r(2);
    r.m.midinst(2) = 42;  // cello
    // recordduet sets the program of staff 1 only, so the 42 given to staff 2 stays.
    recordduet(r);
    qtvtest::TempDir dir;
    r.io.workdir = dir.path();
    qtv::writemidi(r.io, r.m, job("duet"), duetinstruments());
    qtv::commitoutputs(r.io);
    // Times here are absolute ticks and tracks count from 1 with the conductor first, so track 0
    // of the recorder is track 2 here. The meter's denominator is a power of two: 4, 2 means 4/4.
    EXPECT_EQ(miditest::midicsv(dir / "duet.mid"),
              (std::vector<std::string>{
                  "0, 0, Header, 1, 3, 240",
                  "1, 0, Start_track",
                  "1, 0, Text_t, \"duet.mid, produced by QTV 2.515\"",
                  "1, 0, Key_signature, 0, \"major\"",
                  "1, 0, Time_signature, 4, 2, 24, 8",
                  "1, 0, Tempo, 625000",
                  "1, 0, End_track",
                  "2, 0, Start_track",
                  "2, 0, Program_c, 0, 42",
                  "2, 0, Control_c, 0, 10, 9",
                  "2, 0, Note_on_c, 0, 48, 127",
                  "2, 950, Note_off_c, 0, 48, 0",
                  "2, 950, End_track",
                  "3, 0, Start_track",
                  "3, 0, Program_c, 1, 40",
                  "3, 0, Control_c, 1, 10, 64",
                  "3, 0, Title_t, \"Violin\"",
                  "3, 0, Note_on_c, 1, 60, 127",
                  "3, 470, Note_off_c, 1, 60, 0",
                  "3, 470, End_track",
                  "0, 0, End_of_file",
              }));
}

TEST(MidiFile, SecondVoiceTrackComesFirstWithTheSameProgram) {
    Recorder r(1);
    // The second voice has to be set before assignchan hands out the tracks: one staff then gives
    // two channel tracks, three with the conductor.
    r.m.twovoice(1) = true;
    r.m.midinst(1) = 70;
    qtv::assignchan(r.io, r.m, 1);
    qtv::MidiInstruments inst;
    inst.nsperi(1) = 1;
    qtvtest::TempDir dir;
    r.io.workdir = dir.path();
    qtv::writemidi(r.io, r.m, job("ab"), inst);
    qtv::commitoutputs(r.io);
    auto csv = miditest::midicsv(dir / "ab.mid");
    EXPECT_EQ(csv[0], "0, 0, Header, 1, 3, 240");
    // No note was recorded, yet both tracks must carry the program of their common staff.
    EXPECT_NE(std::find(csv.begin(), csv.end(), "2, 0, Program_c, 0, 70"), csv.end());
    EXPECT_NE(std::find(csv.begin(), csv.end(), "3, 0, Program_c, 1, 70"), csv.end());
    EXPECT_EQ(r.console()[0], " MIDI instrument  0 is  70");
}

TEST(MidiFile, ByteReportContinuesAfterTenTracks) {
    Recorder r(12);
    qtv::MidiInstruments inst;
    inst.nstaff = 12;
    inst.nsperi(1) = 12;
    // Twelve staves and the conductor make tracks 0 to 12. Each gets its own number as its byte
    // count, so a count printed in the wrong place shows up.
    for (int t = 0; t <= 12; ++t) {
        r.m.nmidi(t) = t;
        r.m.imidi.grow(t, t);
    }
    qtv::midibytes(r.io, r.m, job("x"), inst);
    auto con = r.console();
    ASSERT_GE(con.size(), 2u);
    // Ten counts of six columns fill the first line; the other three go on a line without the
    // label.
    EXPECT_EQ(con[con.size() - 2], "  Bytes used:     0     1     2     3     4     5     6     7     8     9");
    EXPECT_EQ(con.back(), "    10    11    12");
}

TEST(MidiFile, StaffCountsThatDoNotAddUpLeaveNoFile) {
    Recorder r(3);
    qtv::MidiInstruments inst;
    inst.nstaff = 3;
    // 2 + 2 = 4 staves do not match the 3 of the score, which stops the run.
    inst.nsperi(1) = 2;
    inst.nsperi(2) = 2;
    qtvtest::TempDir dir;
    r.io.workdir = dir.path();
    qtvtest::writefile(dir / "trio.mid", "old");
    EXPECT_THROW(qtv::writemidi(r.io, r.m, job("trio"), inst), qtv::RunStop);
    EXPECT_EQ(r.console(), std::vector<std::string>{" Screwup!"});
    EXPECT_EQ(qtvtest::readfile(dir / "trio.mid"), "old");
    // The older trio.mid keeps its contents, and no partial file may be left beside it.
    EXPECT_EQ(qtvtest::filesin(dir.path()), std::vector<std::string>{"trio.mid"});
}

}  // namespace

namespace {

TEST(MidiFile, DriverCallsTakeStavesAndNamesFromTheHeader) {
    auto run = std::make_unique<qtv::Run>();
    std::ostringstream out;
    qtvtest::TempDir dir;
    run->io.out = &out;
    run->io.workdir = dir.path();
    run->job = job("solo");
    run->hdr.nstaff = 2;
    run->hdr.noinst = 1;
    run->hdr.nsperi(1) = 2;
    run->hdr.instname(1).assign("Piano");
    qtv::assignchan(run->io, run->midi, run->hdr.nstaff);
    EXPECT_EQ(run->midi.nmidtrk, 2);
    // This call takes the header itself in place of a MidiInstruments, so nstaff, noinst, nsperi
    // and instname have to be filled in first.
    qtv::writemidifile(run->io, run->midi, run->job, run->hdr);
    qtv::commitoutputs(run->io);
    auto csv = miditest::midicsv(dir / "solo.mid");
    // Both staves belong to the one instrument and carry its trimmed name.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), "2, 0, Title_t, \"Piano\""), 1);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), "3, 0, Title_t, \"Piano\""), 1);
}

}  // namespace
