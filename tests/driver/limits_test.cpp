// The table of limits in docs/usage.md is read against the program: every
// row names a limit the program holds with that value, or a list that grows,
// and every limit and growing list the program has is in the table.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "include/bar.h"
#include "include/beams.h"
#include "include/header.h"
#include "include/layout.h"
#include "include/midi.h"
#include "include/score.h"
#include "include/source.h"
#include "include/text.h"
#include "include/writer.h"
#include "layout/optimise.h"
#include "testutil.h"

namespace {

// Tells at compile time whether a member's type is one of the growing lists. Whatever no
// specialization below matches, such as a plain number or a fixed array, counts as not growing, so
// a new kind of growing list needs its own specialization here.
template <typename T>
struct Growing : std::false_type {};
template <typename T>
struct Growing<qtv::List<T>> : std::true_type {};
// The bounds are left open, so a list with any index range matches.
template <typename T, long Lo, long Hi>
struct Growing<qtv::ListRange<T, Lo, Hi>> : std::true_type {};
template <typename T>
struct Growing<std::vector<T>> : std::true_type {};

// True when every type given grows; a single fixed-size one makes it false. With no types the fold
// over && is true as well, so an entry of kGrowing has to name its lists to prove anything.
// decltype on a member needs no object of the class.
template <typename... M>
constexpr bool allgrow() {
    return (Growing<M>::value && ...);
}

// The cells of a table row in their order. The value stays text because a growing list has "any"
// there instead of a number.
struct Row {
    std::string what, value, kind;
};

// Reads the rows between the two marker lines, each of which must stand alone on its line. The
// heading row is recognised by its first cell "what", and a ruler row is passed over only because
// it has no blank after its first bar, as in "|---".
std::vector<Row> limitrows(const std::string& doc) {
    std::vector<Row> rows;
    bool inside = false;
    for (const std::string& line : qtvtest::splitlines(doc)) {
        if (line == "<!-- limits: begin -->") inside = true;
        if (line == "<!-- limits: end -->") inside = false;
        if (!inside || line.rfind("| ", 0) != 0 || line.rfind("| what ", 0) == 0) continue;
        std::vector<std::string> cells;
        std::size_t at = 1;
        // Each turn takes the text between two bars. In "| a | 5 | limit |" the search starts at 1
        // and finds the bar at 4, the cell is " a ", and the next search starts at 5. A bar inside
        // a cell would split it in two.
        for (std::size_t bar = line.find('|', at); bar != std::string::npos; bar = line.find('|', at)) {
            std::string cell = line.substr(at, bar - at);
            // Drops one character at each end, so a cell must be padded with exactly one blank on
            // both sides; further blanks would stay in the text and spoil the lookup by name.
            cells.push_back(cell.substr(1, cell.size() - 2));
            at = bar + 1;
        }
        // A row with another number of cells is dropped without a message here, but the entry it
        // should have matched then fails the count at the end of the test.
        if (cells.size() == 3) rows.push_back({cells[0], cells[1], cells[2]});
    }
    return rows;
}

using qtv::BarState;
using qtv::Layout;
using qtv::MidiState;
using qtv::ScoreModel;
using qtv::WriterState;

// The program's limits, by the table's wording.
const std::map<std::string, long> kLimits = {
    {"lines in a source", qtv::kMaxSrcLines - 1},
    {"characters in a source line", qtv::Line::length},
    {"characters in a source", qtv::kMaxSrcChars},
    {"staves", qtv::kMaxStaves},
    {"voices in a block (staves and their second voices)", qtv::kMaxVoices},
    {"bars in an input block", qtv::kMaxBlockBars},
    {"notes and rests of a voice in an input block", qtv::kMaxNotes},
    {"notes of a bar, all voices together", qtv::kMaxTimed},
    {"bars in a piece", qtv::kMaxPieceBars},
    {"forced line breaks, page breaks and movement breaks of a piece", qtv::kMaxBreaks},
    {"slurs and ties open at once", qtv::kSlurSlots},
    {"macros", qtv::kMaxMacros},
    {"MIDI tracks (staves and their second voices)", qtv::kMidiLastTrack},
    {"MIDI chord notes of one chord", qtv::kMidiChordNotes},
    {"notes with literal TeX strings in a block", qtv::kMaxLiterals},
    {"characters of a literal TeX string", qtv::kMaxLiteralLen},
    {"MidiMacros", qtv::kMidiMacros},
    {"systems when optimising (`-o`)", qtv::kMaxOptimSystems},
};

// The lists that grow, each with whether the program's lists behind it do.
const std::map<std::string, bool> kGrowing = {
    {"chord notes and grace notes of a block",
     allgrow<decltype(ScoreModel::crdnote), decltype(ScoreModel::crdshift), decltype(ScoreModel::crdorn),
             decltype(ScoreModel::gracev), decltype(ScoreModel::graceip), decltype(ScoreModel::gracefirst),
             decltype(ScoreModel::gracen), decltype(ScoreModel::gracemult), decltype(ScoreModel::graceup),
             decltype(ScoreModel::graceslur), decltype(ScoreModel::gracex), decltype(ScoreModel::gracesp),
             decltype(ScoreModel::gracelev), decltype(ScoreModel::graceacc), decltype(BarState::graceshift)>()},
    {"slur and tie marks of a block",
     allgrow<decltype(ScoreModel::slurent), decltype(ScoreModel::slurpos), decltype(ScoreModel::slurshape),
             decltype(ScoreModel::slurtie)>()},
    {"ornaments, trills, breath marks, arpeggio shifts, dynamics and figures of a block",
     allgrow<decltype(ScoreModel::ornshw), decltype(ScoreModel::ornshx), decltype(ScoreModel::trillv),
             decltype(ScoreModel::trillip), decltype(ScoreModel::trilllen), decltype(ScoreModel::brcsw),
             decltype(ScoreModel::arpshv), decltype(ScoreModel::arpship), decltype(ScoreModel::arpshift),
             decltype(ScoreModel::dynw), decltype(ScoreModel::dynw2), decltype(ScoreModel::dyntxtw),
             decltype(ScoreModel::dyntxt), decltype(ScoreModel::figtime), decltype(ScoreModel::figtext),
             decltype(ScoreModel::figvoff), decltype(ScoreModel::figoff)>()},
    {"hard spaces of a system and of the piece", allgrow<decltype(WriterState::hardlist), decltype(WriterState::hardamounts)>()},
    {"extra skips of a bar and of a system", allgrow<decltype(BarState::extraskip), decltype(WriterState::asklist), decltype(WriterState::askwidths)>()},
    {"bytes of a MIDI track", allgrow<decltype(MidiState::imidi)>()},
    {"MidiMacro plays", allgrow<decltype(qtv::MidiSections::rows)>()},
    {"levels with an accidental in a bar, for MIDI",
     allgrow<decltype(MidiState::baracclev), decltype(MidiState::baraccsemi), decltype(MidiState::carracclev),
             decltype(MidiState::carraccsemi), decltype(MidiState::carraccused)>()},
    {"forced beams, shifted dots and user shifts of a voice in a block",
     allgrow<decltype(ScoreModel::fbstart), decltype(ScoreModel::fbend), decltype(ScoreModel::fbkind),
             decltype(ScoreModel::dotshx), decltype(ScoreModel::dotshy), decltype(ScoreModel::ushift),
             decltype(qtv::BeamState::fbusedstart), decltype(qtv::BeamState::fbusedend)>()},
    {"point shifts and voltas of a block",
     allgrow<decltype(ScoreModel::pshift), decltype(ScoreModel::pshifttime), decltype(ScoreModel::voltatext)>()},
    {"clef changes of a staff in a block", allgrow<decltype(ScoreModel::clefchtime), decltype(ScoreModel::clefchmid)>()},
    // Every beam holds a note of its own, so a voice's beams never outnumber its notes.
    {"beams of a voice in a bar", qtv::kMaxBeamsPerBar >= qtv::kMaxNotes},
    {"key changes and spacing entries of a piece",
     allgrow<decltype(Layout::keychbar), decltype(Layout::keychinbar), decltype(Layout::keychkey),
             decltype(Layout::spcount), decltype(Layout::spdur), decltype(Layout::spfac)>()},
};

// Checks both ways. Each row is looked up by its exact wording in kLimits or kGrowing, according
// to its kind, and afterwards each entry of the two maps must have been met once. Rewording a row
// therefore means changing the map's key too, and a new limit needs both a row and an entry.
TEST(Limits, TheUsageTableMatchesTheProgram) {
    const auto rows = limitrows(qtvtest::readfile(QTV_SOURCE_DIR "/docs/usage.md"));
    // Without this stop, missing markers would show up as one failure for every entry instead of
    // one clear message.
    ASSERT_FALSE(rows.empty()) << "no table of limits found in docs/usage.md";
    std::map<std::string, int> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++seen[row.what];
        if (row.kind == "limit") {
            auto it = kLimits.find(row.what);
            // Ends the whole test at an unknown name, because the next line reads through the
            // iterator.
            ASSERT_NE(it, kLimits.end()) << "a limit the test does not know";
            // Compared as text, so the table must give plain digits: 1000 matches, while 1,000
            // does not.
            EXPECT_EQ(row.value, std::to_string(it->second));
        } else {
            // Any kind other than "limit" lands here, so a misspelt kind fails too.
            EXPECT_EQ(row.kind, "grows");
            EXPECT_EQ(row.value, "any");
            auto it = kGrowing.find(row.what);
            ASSERT_NE(it, kGrowing.end()) << "a growing list the test does not know";
            EXPECT_TRUE(it->second) << "the program's list behind this row has a fixed size";
        }
    }
    // Indexing seen adds a 0 for a name the table lacks, so a missing row fails with 0 and a
    // repeated one with 2.
    for (const auto& [what, value] : kLimits) EXPECT_EQ(seen[what], 1) << what;
    for (const auto& [what, grows] : kGrowing) EXPECT_EQ(seen[what], 1) << what;
}

}  // namespace
