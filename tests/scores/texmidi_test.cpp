// The MIDI file plays what the TeX shows. Every whole-score case that
// compiles, and every example score, is run again with MIDI turned on (a bare MIDI command "I" put on
// a line of its own at the top of its first block, which changes nothing in
// the TeX); its TeX is read back note by note (pitch letters and octave
// marks, values, the key signature and the bar's accidentals) and compared
// with the notes of its MIDI file: same pitch, same start, sounding the
// default gap of 10 ticks less than the written value. Scores written with
// MIDI commands of their own (key changes inside a block, multibar rests,
// second voices, a pickup) are compared the same way.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "midi/miditest.h"
#include "scores/midisource.h"
#include "scores/texdecode.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

using qtvtest::withmidi;

// Compiles the source and compares its TeX with its MIDI file. A case
// folder's include files (and its QTVMODDIR folder "mods") go beside it.
std::vector<std::string> disagreements(const std::string& source, const fs::path& folder = {}) {
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "s.qtv", source);
    const std::string moddir = qtvtest::placecasefiles(folder, dir.path());
    auto r = qtvtest::runinprocess(dir.path(), {"s"}, "", moddir);
    if (r.status != 0) return {"the run stopped: " + r.out};
    const texdecode::Decoded written = texdecode::decodetex(qtvtest::readfile(dir / "s.tex"));
    if (written.notes.empty()) return {"no written notes were read"};
    return texdecode::compare(written, texdecode::midinotes(miditest::midicsv(dir / "s.mid")));
}

// The TeX of an xtuplet shows its printed number, not the total it lasts,
// so its notes cannot be timed from the TeX; the xtuplet cases check their
// MIDI notes against the lengths the xtuplet rules give instead.
bool xtupletcase(const fs::path& folder) {
    const fs::path tex = folder / (folder.filename().string() + ".tex");
    return fs::exists(tex) && qtvtest::readfile(tex).find("\\xnum") != std::string::npos;
}

bool refusedcase(const fs::path& folder) {
    const fs::path err = folder / "qtvaerr.dat";
    return fs::exists(err) && std::stoi(qtvtest::readfile(err)) != 0;
}

TEST(TexAndMidi, EveryWholeScoreCase) {
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QTV_SOURCE_DIR) / "tests" / "scores")) {
        const std::string name = entry.path().filename().string();
        const fs::path source = entry.path() / (name + ".qtv");
        if (!entry.is_directory() || !fs::exists(source) || refusedcase(entry.path()) || xtupletcase(entry.path()))
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(disagreements(withmidi(qtvtest::readfile(source)), entry.path()), std::vector<std::string>{});
        ++compared;
    }
    EXPECT_GE(compared, 20);  // the case folders were found
}

TEST(TexAndMidi, ExampleScores) {
    for (const auto& entry : fs::directory_iterator(fs::path(QTV_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".qtv") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<std::string> found = disagreements(withmidi(qtvtest::readfile(entry.path())));
        // The reader of the written notes does not follow xtuplets; a score
        // with one is compared where the reader can, by other tests.
        const bool xtuplets = std::any_of(found.begin(), found.end(), [](const std::string& d) {
            return d.find("xtuplets are not decoded") != std::string::npos;
        });
        if (!xtuplets) {
            EXPECT_EQ(found, std::vector<std::string>{});
        }
    }
}

TEST(TexAndMidi, ScoresWithMidiCommands) {
    const char* sources[] = {
        // A key change at a bar line inside a block, and one inside a bar.
        "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\nIt80 c4 d e f | K+0+2 c d e f /\nf4 g K+0-3 a b /\n",
        // Two staves resting together for six bars, one with a second voice.
        "2 2 2 2 2 2 0 0 1 1 20 0.0\n\n\ntt\n./\nI c2 d //\ne2 f /\nc2 d /\nrm6 /\nrm6 /\n"
        "c2 d //\ne2 f /\nc2 d /\n",
        // A pickup, beams of eighths and sixteenths, rests, a bass staff.
        "2 1 3 4 3 4 1 -1 1 1 20 0.0\nPiano\nbt\n./\nI c4 | c8 d e f g4 | r4 a1 b a g c4 /\n"
        "g4 | e2 g4 | a8 b c d e4 /\n",
        // Two sharps: naturals and sharps on single notes, in a beam and on
        // chord notes, an accidental held through the bar, seconds in chords.
        "1 1 4 4 4 4 0 2 1 1 20 0.0\n\nt\n./\nI f4 fn cn c | f8s g a bf c d e f | c04 zes zg |\n"
        "d4 zf zan c zd e zf fn zg /\n",
        // Three flats: double accidentals, a chord with a sharp and a flat.
        "1 1 3 4 3 4 0 -3 1 1 20 0.0\n\nt\n./\nI b4 bn bff | e8s d c4 bss | a2 zcs e4 zgf /\n",
    };
    for (const char* s : sources) {
        SCOPED_TRACE(s);
        EXPECT_EQ(disagreements(s), std::vector<std::string>{});
    }
}

}  // namespace
