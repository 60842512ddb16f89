// The MIDI command "I": the settings it stores in both passes, the events it
// records in the second, and every error with the column it points at.
#include "midi/midicommands.h"

#include <gtest/gtest.h>

#include "midi/midifile.h"
#include "midi/recorder.h"
#include "source/outfiles.h"
#include "miditest.h"
#include "testutil.h"

namespace {

using miditest::hex;
using miditest::recorded;
using miditest::Recorder;

struct Outcome {
    bool stopped = false;
    std::string message;  // the error message, when stopped
    int column = 0;       // the column the error markers point at
    int col = 0;          // where the reader left the column
};

// Reads the command at the start of text; errors are reported at bar 3.
Outcome readcmd(Recorder& r, const std::string& text, bool checkonly, int nstaff = 1, int lenbar = 64,
                int mtrden = 4) {
    qtvtest::TempDir dir;
    r.io.workdir = dir.path();
    r.out.str("");
    qtv::SourceStore st;
    qtv::Line line(text);
    int col = 1;
    char ch = line(1);
    qtv::MidiCmdPlace place;
    place.nstaff = nstaff;
    place.bar = 3;
    place.lenbar = lenbar;
    place.mtrden = mtrden;
    Outcome o;
    try {
        qtv::midicmd(r.io, st, r.m, line, col, ch, place, checkonly);
    } catch (const qtv::RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
        o.stopped = true;
        auto con = r.console();
        const std::string head = " ERROR in line 0, bar 3 ";
        if (con.size() >= 4 && con[2].rfind(head, 0) == 0) {
            o.message = con[2].substr(head.size());
            o.column = static_cast<int>(con[3].find('v'));
        }
        EXPECT_EQ(qtvtest::readfile(dir / "qtvaerr.dat"), "     0\n");
    }
    o.col = col;
    return o;
}

TEST(MidiCommand, StaffSettingsInBothPasses) {
    struct Row {
        const char* text;
        int inst1, inst2, vel1, vel2, bal1, bal2, trans1, trans2;
    } rows[] = {
        {"Iivlvc ", 40, 42, 127, 127, 64, 64, 0, 0},
        {"Ii41:43 ", 40, 42, 127, 127, 64, 64, 0, 0},
        {"Ii41vc ", 40, 42, 127, 127, 64, 64, 0, 0},
        {"Iipict ", 0, 7, 127, 127, 64, 64, 0, 0},
        {"Ii128:1 ", 127, 0, 127, 127, 64, 64, 0, 0},
        {"Iv100:90b10:120 ", 6, 6, 99, 89, 9, 119, 0, 0},
        {"Iv1:128b128:1 ", 6, 6, 0, 127, 127, 0, 0, 0},
        {"IT+12-12 ", 6, 6, 127, 127, 64, 64, 12, -12},
        {"IT-24+0 ", 6, 6, 127, 127, 64, 64, -24, 0},
        {"Iiflobv90:80T+12+12 ", 73, 68, 89, 79, 64, 64, 12, 12},
    };
    for (bool checkonly : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.text) + (checkonly ? " first pass" : " second pass"));
            Recorder r(2);
            Outcome o = readcmd(r, row.text, checkonly, 2);
            EXPECT_FALSE(o.stopped) << o.message;
            EXPECT_EQ(o.col, static_cast<int>(std::string(row.text).size()));  // on the closing blank
            EXPECT_EQ(r.m.midinst(1), row.inst1);
            EXPECT_EQ(r.m.midinst(2), row.inst2);
            EXPECT_EQ(r.m.midivel(1), row.vel1);
            EXPECT_EQ(r.m.midivel(2), row.vel2);
            EXPECT_EQ(r.m.midibal(1), row.bal1);
            EXPECT_EQ(r.m.midibal(2), row.bal2);
            EXPECT_EQ(r.m.miditrans(1), row.trans1);
            EXPECT_EQ(r.m.miditrans(2), row.trans2);
        }
    }
}

TEST(MidiCommand, FirstPassRecordsNothingButTheGap) {
    Recorder r(2);
    EXPECT_FALSE(readcmd(r, "It80p4g5MR1 ", true, 2).stopped);
    EXPECT_EQ(r.m.nmidi(2), 0);
    EXPECT_EQ(r.m.miditime, 0);
    EXPECT_FALSE(r.m.temposet);
    EXPECT_EQ(r.m.midigap, 5);
    EXPECT_TRUE(r.m.mmacrec);
    EXPECT_EQ(r.m.mmactime(1), 0);
}

TEST(MidiCommand, TempoGivenOrDefault) {
    // 60000000 / 80 = 750000 microseconds a quarter; no default follows.
    Recorder r;
    readcmd(r, "It80 ", false);
    EXPECT_EQ(recorded(r.m, 1), hex("00 FF 51 03 0B 71 B0"));
    // Without a tempo the first command supplies 96; later ones add nothing.
    Recorder d;
    readcmd(d, "Iivl ", false);
    readcmd(d, "Iivc ", false);
    EXPECT_EQ(recorded(d.m, 1), hex("00 FF 51 03 09 89 68"));
}

TEST(MidiCommand, PauseIsABarOfRestOnEveryTrack) {
    // "Ip8" in 4/4: meter 8/16, 480 ticks of rest on both channel tracks,
    // then 4/4 again; the default tempo comes at the end of the command.
    Recorder r(2);
    readcmd(r, "Ip8 ", false, 2, 64, 4);
    EXPECT_EQ(recorded(r.m, 2), hex("00 FF 58 04 08 04 18 08  83 60 FF 58 04 04 02 18 08  00 FF 51 03 09 89 68"));
    EXPECT_EQ(r.m.miditime, 480);
    qtv::midinote(r.io, r.m, 0, 29, 0, 0, 16, false, false);
    EXPECT_EQ(recorded(r.m, 0), hex("83 60 90 3C 7F  81 66 80 3C 00"));
    EXPECT_TRUE(r.m.restpend(1));
    EXPECT_DOUBLE_EQ(r.m.restdur(1), 32.0);
}

TEST(MidiCommand, MacroRecordedAndReplayed) {
    // One staff in 2/4. Bar 1: a half E. Then macro 1 records bar 2 (a
    // quarter C and a quarter rest) and is played once as bar 3; bar 4 is a
    // half D. The flushes at the macro borders put a note-off of level 30
    // (note 62) in the tracks that are behind: the rest on track 0, the
    // conductor track's silence.
    Recorder r;
    qtv::midistart(r.io, r.m, 0, 2, 4, 0);
    readcmd(r, "It120 ", false, 1, 32);
    qtv::midinote(r.io, r.m, 0, 31, 0, 0, 32, false, false);
    qtv::midibarend(r.m, 32);
    EXPECT_FALSE(readcmd(r, "IMR1 ", false, 1, 32).stopped);
    qtv::midinote(r.io, r.m, 0, 29, 0, 0, 16, false, false);
    qtv::midinote(r.io, r.m, 0, 0, 0, 0, 16, true, false);
    qtv::midibarend(r.m, 32);
    EXPECT_FALSE(readcmd(r, "IM ", false, 1, 32).stopped);
    EXPECT_EQ(r.m.mmactime(1), 480);
    EXPECT_FALSE(readcmd(r, "IMP1 ", false, 1, 32).stopped);
    EXPECT_EQ(r.m.miditime, 1440);
    qtv::midinote(r.io, r.m, 0, 30, 0, 0, 32, false, false);
    qtv::midibarend(r.m, 32);

    qtvtest::TempDir dir;
    r.io.workdir = dir.path();
    qtv::Job job;
    job.jobname.assign("mac");
    job.jobnamelen = 3;
    qtv::MidiInstruments inst;
    inst.nsperi(1) = 1;
    qtv::writemidi(r.io, r.m, job, inst);
    qtv::commitoutputs(r.io);
    EXPECT_EQ(miditest::midicsv(dir / "mac.mid"),
              (std::vector<std::string>{
                  "0, 0, Header, 1, 2, 240",
                  "1, 0, Start_track",
                  "1, 0, Text_t, \"mac.mid, produced by QTV 2.515\"",
                  "1, 0, Key_signature, 0, \"major\"",
                  "1, 0, Time_signature, 2, 2, 24, 8",
                  "1, 0, Tempo, 500000",
                  "1, 480, Note_off_c, 1, 62, 0",
                  "1, 960, Note_off_c, 1, 62, 0",
                  "1, 1440, Note_off_c, 1, 62, 0",
                  "1, 1440, End_track",
                  "2, 0, Start_track",
                  "2, 0, Program_c, 0, 6",
                  "2, 0, Control_c, 0, 10, 64",
                  "2, 0, Note_on_c, 0, 64, 127",
                  "2, 470, Note_off_c, 0, 64, 0",
                  "2, 480, Note_on_c, 0, 60, 127",
                  "2, 710, Note_off_c, 0, 60, 0",
                  "2, 950, Note_off_c, 0, 62, 0",
                  "2, 960, Note_on_c, 0, 60, 127",
                  "2, 1190, Note_off_c, 0, 60, 0",
                  "2, 1430, Note_off_c, 0, 62, 0",
                  "2, 1440, Note_on_c, 0, 62, 127",
                  "2, 1910, Note_off_c, 0, 62, 0",
                  "2, 1910, End_track",
                  "0, 0, End_of_file",
              }));
}

// Every play adds two sections to each track, as many as the plays need:
// forty plays of a one-bar macro after its recording make 81 sections, and
// the clock moves on by forty bars.
TEST(MidiCommand, AMacroPlaysAsOftenAsAsked) {
    Recorder r;
    readcmd(r, "IMR1 ", false);
    qtv::midibarend(r.m, 64);
    readcmd(r, "IM ", false);
    for (int i = 1; i <= 40; ++i) ASSERT_FALSE(readcmd(r, "IMP1 ", false).stopped) << i;
    EXPECT_EQ(r.m.nmidsec, 81);
    EXPECT_EQ(r.m.miditime, 41 * 960);
    // The last play's section of the conductor track is the macro's range.
    EXPECT_EQ(r.m.midisecbeg(80, 1), r.m.mmacstart(1, 1));
    EXPECT_EQ(r.m.midisecend(80, 1), r.m.mmacend(1, 1));
}

TEST(MidiCommand, EveryErrorAtItsColumn) {
    struct Row {
        const char* text;
        int nstaff;
        const char* message;
        int column;
    } rows[] = {
        {"Itx ", 1, "Expected a number here for the midi tempo!", 3},
        {"It0 ", 1, "Midi tempo must be at least 4!", 3},
        {"Ipx ", 1, "Expected a number here for the pause!", 3},
        {"Ip256 ", 1, "Midi pause cannot exceed 255 sixteenths!", 5},
        {"Iixx ", 1, "Unrecognized 2-letter midi instrument name!", 4},
        {"Ii0 ", 1, "Expected a midi instrument number here!", 3},
        {"Ii41 ", 2, "Expected a midi instrument number here!", 5},
        {"Ii129 ", 1, "Midi instrument number must be in range 1-128!", 5},
        {"Iv0 ", 1, "Expected a midi velocity number here!", 3},
        {"Iv200 ", 1, "Midi velocity must be in range 1-128!", 5},
        {"Ibx ", 1, "Expected a balance number here!", 3},
        {"Ib10:129 ", 2, "Midi balance must be in range 1-128!", 8},
        {"IT12 ", 1, "Expected \"+\" or \"-\" for midi transposition here!", 3},
        {"IT+x ", 1, "Expected a number here!", 4},
        {"IT+7-0 ", 2, "Midi transposition limited to multiples of 12!", 5},
        {"Igx ", 1, "Expected an integer here for the midi gap!", 3},
        {"IMR1MR2 ", 1, "You tried to record a MidiMacro while already recording!", 6},
        {"IMRt90 ", 1, "Expected MidiMacro ID number here!", 4},
        {"IMP0 ", 1, "Expected MidiMacro ID number here!", 4},
        {"IMR1MP1 ", 1, "You tried to play a MidiMacro before ending recording!", 7},
        {"IM1 ", 1, "Illegal character in MidiMacro sub-command!", 3},
        {"IM ", 1, "You tried to end a MidiMacro before starting one!", 2},
        {"Ix ", 1, "Illegal character in MIDI input data!", 2},
        {"Iivlx ", 1, "Illegal character in MIDI input data!", 5},
    };
    for (bool checkonly : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.text) + (checkonly ? " first pass" : " second pass"));
            Recorder r(row.nstaff);
            Outcome o = readcmd(r, row.text, checkonly, row.nstaff);
            EXPECT_TRUE(o.stopped);
            EXPECT_EQ(o.message, row.message);
            EXPECT_EQ(o.column, row.column);
        }
    }
}

TEST(MidiCommand, MacroChecksThatNeedTheRecordingOnlyInTheSecondPass) {
    struct Row {
        const char* text;
        const char* message;
        int column;
    } rows[] = {
        {"IMR21 ", "MidiMacro ID cannot exceed 20!", 5},
        {"IMP21 ", "MidiMacro ID cannot exceed 20!", 5},
        {"IMP2 ", "Cannot play a MIDI macro before recording it!", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Recorder first;
        EXPECT_FALSE(readcmd(first, row.text, true).stopped);
        Recorder second;
        Outcome o = readcmd(second, row.text, false);
        EXPECT_EQ(o.message, row.message);
        EXPECT_EQ(o.column, row.column);
    }
}

TEST(MidiCommand, ItemsFollowEachOtherAfterMacroSubcommands) {
    // "IMR1t90" starts a recording and sets a tempo; "IMt90" ends it and
    // sets a tempo.
    Recorder r;
    EXPECT_FALSE(readcmd(r, "IMR1t90 ", false).stopped);
    EXPECT_TRUE(r.m.mmacrec);
    EXPECT_FALSE(readcmd(r, "IMt90 ", false).stopped);
    EXPECT_FALSE(r.m.mmacrec);
    EXPECT_EQ(recorded(r.m, 1), hex("00 FF 51 03 0A 2C 2B  00 FF 51 03 0A 2C 2B"));
}

}  // namespace

namespace {

// Tempo items filling n columns.
std::string tempi(int n) {
    std::string t = n % 2 == 1 ? "t80" : "";
    while (static_cast<int>(t.size()) < n) t += "t8";
    return t;
}

// A command that fills its line to the last column ends there: the line end
// is its closing blank, whether the last item is a number, a name or a
// macro end, and a range check at the line end points at the last column.
TEST(MidiCommand, ACommandFillingTheLineEndsWithIt) {
    for (bool checkonly : {true, false}) {
        SCOPED_TRACE(checkonly ? "first pass" : "second pass");
        Recorder r;
        const std::string name = "I" + tempi(124) + "ivl";
        ASSERT_EQ(name.size(), 128u);
        Outcome o = readcmd(r, name, checkonly);
        EXPECT_FALSE(o.stopped);
        EXPECT_EQ(o.col, 128);
        EXPECT_EQ(r.m.midinst(1), 40);

        o = readcmd(r, "I" + tempi(124) + "i41", checkonly);
        EXPECT_FALSE(o.stopped);
        EXPECT_EQ(o.col, 128);
        EXPECT_EQ(r.m.midinst(1), 40);

        o = readcmd(r, "I" + tempi(123) + "T+12", checkonly);
        EXPECT_FALSE(o.stopped);
        EXPECT_EQ(o.col, 128);
        EXPECT_EQ(r.m.miditrans(1), 12);

        o = readcmd(r, "I" + tempi(123) + "T+13", checkonly);
        EXPECT_EQ(o.message, "Midi transposition limited to multiples of 12!");
        EXPECT_EQ(o.column, 128 - 50);  // the marker of a column past 78 in the shortened display

        EXPECT_FALSE(readcmd(r, "IMR1 ", checkonly).stopped);
        o = readcmd(r, "I" + tempi(126) + "M", checkonly);
        EXPECT_FALSE(o.stopped);
        EXPECT_EQ(o.col, 128);
        EXPECT_FALSE(r.m.mmacrec);
    }
}

}  // namespace
