// The MusicXML file holds the music the TeX shows and the MIDI file plays.
// Every whole-score case that compiles, and every example score, is compiled
// with "--musicxml" and MIDI turned on; its MusicXML is read back note by
// note (pitch with its alteration, start, value, voice and staff) and
// compared with the notes of the MIDI file and with the notes decoded from
// the TeX. Where a case cannot be compared one way, the reason is written
// beside the test that leaves it out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docs/guideblocks.h"
#include "midi/miditest.h"
#include "musicxml/mxread.h"
#include "scores/midisource.h"
#include "scores/texdecode.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string stopped;  // the console when the run failed
    mxread::Read xml;
    std::vector<std::string> vsmidi;
    std::vector<std::string> vstex;
    bool midicompared = false;
    bool texcompared = false;
    bool newinstruments = false;
};

// Compiles the source with "--musicxml" beside its case folder's include
// files and compares the three outputs.
Outcome compile(const std::string& source, const fs::path& folder = {}) {
    Outcome o;
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "s.qtv", source);
    const std::string moddir = qtvtest::placecasefiles(folder, dir.path());
    auto r = qtvtest::runinprocess(dir.path(), {"--musicxml", "s"}, "", moddir);
    if (r.status != 0 || !fs::exists(dir / "s.musicxml")) {
        o.stopped = "the run stopped or wrote no MusicXML: " + r.out;
        return o;
    }
    o.xml = mxread::readmusicxml(qtvtest::readfile(dir / "s.musicxml"));
    const std::string tex = qtvtest::readfile(dir / "s.tex");
    // A movement break that brings a new set of instruments puts the music
    // of a staff into the part of the instrument it now belongs to; the MIDI
    // tracks and the TeX keep counting by staff, so the staves differ.
    if (tex.find("\\newnoi{") != std::string::npos) {
        o.newinstruments = true;
        return o;
    }
    // An xtuplet's notes whose share is not a whole number of MIDI ticks are
    // rounded note by note in the MIDI file (with its corrections for the
    // septuplets), so their onsets cannot match the exact ones.
    if (!o.xml.fractionalticks && fs::exists(dir / "s.mid")) {
        o.midicompared = true;
        o.vsmidi = texdecode::compare(o.xml.notes, texdecode::midinotes(miditest::midicsv(dir / "s.mid")));
    }
    // The TeX decoder does not time the notes of xtuplets (their TeX shows
    // the printed number, not the total they last), nor a blank rest, which
    // the TeX skips without a rest macro.
    const texdecode::Decoded written = texdecode::decodetex(tex);
    bool xtuplets = tex.find("\\xnum") != std::string::npos;
    for (const std::string& p : written.problems)
        if (p.find("xtuplets are not decoded") != std::string::npos) xtuplets = true;
    if (!xtuplets && !o.xml.blankrests) {
        o.texcompared = true;
        o.vstex = mxread::comparewritten(o.xml.notes, written);
    }
    return o;
}

bool refusedcase(const fs::path& folder) {
    const fs::path err = folder / "qtvaerr.dat";
    return fs::exists(err) && std::stoi(qtvtest::readfile(err)) != 0;
}

void expectagreement(const Outcome& o) {
    ASSERT_EQ(o.stopped, "");
    ASSERT_TRUE(o.xml.wellformed) << o.xml.error;
    EXPECT_EQ(o.xml.error, "");
    EXPECT_FALSE(o.xml.notes.notes.empty());
    EXPECT_EQ(o.vsmidi, std::vector<std::string>{});
    EXPECT_EQ(o.vstex, std::vector<std::string>{});
}

TEST(MusicXmlScores, EveryWholeScoreCase) {
    int compared = 0, midi = 0, tex = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QTV_SOURCE_DIR) / "tests" / "scores")) {
        const std::string name = entry.path().filename().string();
        const fs::path source = entry.path() / (name + ".qtv");
        if (!entry.is_directory() || !fs::exists(source) || refusedcase(entry.path())) continue;
        SCOPED_TRACE(name);
        const Outcome o = compile(qtvtest::withmidi(qtvtest::readfile(source)), entry.path());
        if (o.newinstruments) continue;
        expectagreement(o);
        ++compared;
        midi += o.midicompared;
        tex += o.texcompared;
    }
    EXPECT_GE(compared, 20);  // the case folders were found
    EXPECT_GE(midi, 20);
    EXPECT_GE(tex, 20);
}

TEST(MusicXmlScores, ExampleScores) {
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QTV_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".qtv") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Outcome o = compile(qtvtest::withmidi(qtvtest::readfile(entry.path())));
        expectagreement(o);
        EXPECT_TRUE(o.midicompared || o.texcompared);
        ++compared;
    }
    EXPECT_GE(compared, 6);
}

// The examples of the notation guide that compile.
TEST(MusicXmlScores, NotationGuideExamples) {
    int compared = 0;
    for (const qtvtest::GuideBlock& b : qtvtest::guideblocks(qtvtest::readfile(QTV_SOURCE_DIR "/docs/notation.md"))) {
        if (!b.message.empty()) continue;
        SCOPED_TRACE("docs/notation.md:" + std::to_string(b.line));
        expectagreement(compile(qtvtest::withmidi(b.source)));
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

// Small scores for what the cases above touch lightly: the key at a change
// inside a bar, accidentals held through the bar and carried by a tie over
// the bar line, two voices on a staff, chords with accidentals, an xtuplet
// whose notes last whole ticks, grace notes, a pickup with a multibar rest.
TEST(MusicXmlScores, PitchesAndTimesOfSmallScores) {
    const std::string h44 = "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\n";
    struct Source {
        std::string text;
        bool tex = true;  // compared with the TeX too
    };
    const std::vector<Source> sources = {
        {h44 + "c4 f K+0+2 f c /\nf2 K+0-3 b2 /\n"},
        // The TeX decoder reads a note tied over the bar line by the key; the
        // MIDI file and the MusicXML carry the sharp of the tie's start.
        {h44 + "c4 fs f g | e4 d { fs2 | f4 } g a b /\n", false},
        {h44 + "c4 fs f g //\ne2 r4 es /\n"},
        {h44 + "c2 zd zfs e2 zg zbf | b4 zd f zan c zd e zf /\n"},
        {h44 + "c4x5 d e f g a2 b4 /\n"},
        {h44 + "G2m1c d e4 ( f g a ) /\n"},
        {"1 1 3 4 3 4 1 0 1 1 20 0.0\n\nt\n./\ng4 | c2 d4 | rm2 /\ne2d /\n"},
        {"3 -2 2 1 4 4 4 4 0 -2 1 1 20 0.0\nPiano\nOboe\nbtt\n./\nc4 d e f /\ne4 f g a /\nb4 a g f /\n"},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.text);
        Outcome o = compile(qtvtest::withmidi(s.text));
        if (!s.tex) o.vstex.clear();
        expectagreement(o);
        EXPECT_TRUE(o.midicompared);
    }
}

}  // namespace
