// Score-model operations: packed fields, the duration table, pitch levels by
// the octave rule, clef numbers and middle lines, and the middle line of a
// staff at a note when the clef changes inside the bar.
#include "language/model.h"

#include <gtest/gtest.h>

#include "langtest.h"

namespace {

using langtest::Rig;

TEST(Model, SetbitsStoresTheFieldAlone) {
    Rig rig("");
    std::uint32_t w = 0;
    qtv::setbits(rig.run->io, w, 3, 12, 5);
    qtv::setbits(rig.run->io, w, 1, 11, 1);
    qtv::setbits(rig.run->io, w, 1, 15, 1);
    EXPECT_EQ(w, (5u << 12) | (1u << 11) | (1u << 15));
    EXPECT_EQ(qtv::readbits(w, 3, 12), 5u);
    // Rewriting a field replaces it and leaves the others.
    qtv::setbits(rig.run->io, w, 3, 12, 2);
    EXPECT_EQ(qtv::readbits(w, 3, 12), 2u);
    EXPECT_EQ(qtv::readbits(w, 1, 11), 1u);
    EXPECT_EQ(qtv::readbits(w, 1, 15), 1u);
    EXPECT_TRUE(rig.out.str().empty());
}

TEST(Model, SetbitsOverflowWarnsAndKeepsNeighbours) {
    Rig rig("");
    std::uint32_t w = (1u << 11) | (1u << 15);
    // 9 does not fit three bits: only its low bits (001) are stored.
    qtv::setbits(rig.run->io, w, 3, 12, 9);
    EXPECT_EQ(w, (1u << 11) | (1u << 12) | (1u << 15));
    EXPECT_EQ(rig.console(), (std::vector<std::string>{"", " WARNING in setbits: ivalue > ibase"}));
    EXPECT_EQ(rig.log(), "WARNING in setbits: ivalue > ibase\n");
    // A field reaching the top bit of the word.
    std::uint32_t top = 0;
    qtv::setbits(rig.run->io, top, 1, 31, 1);
    EXPECT_EQ(top, 1u << 31);
    EXPECT_EQ(qtv::readbits(top, 1, 31), 1u);
}

// The ornament masks against the bit ranges the ornament and beam writers
// test: every ornament letter but the segno (bits 0-3 and 5-21), and the
// ornaments on a beamed note that need clearance from the beam (chord:
// bits 1-3, 5-12 and 14-21; single note: 1-3, 5-10 and 15-21).
TEST(Model, OrnamentMasksCoverTheirBitRanges) {
    auto ranges = [](std::initializer_list<std::pair<int, int>> rs) {
        std::uint32_t m = 0;
        for (auto [lo, hi] : rs)
            for (int b = lo; b <= hi; ++b) m |= 1u << b;
        return m;
    };
    EXPECT_EQ(qtv::kOrnamentMask, ranges({{0, 3}, {5, 21}}));
    EXPECT_EQ(qtv::kOrnChordClearMask, ranges({{1, 3}, {5, 12}, {14, 21}}));
    EXPECT_EQ(qtv::kOrnSingleClearMask, ranges({{1, 3}, {5, 10}, {15, 21}}));
}

TEST(Model, DurationTable) {
    Rig rig("");
    auto& io = rig.run->io;
    struct Row {
        int digit;
        int plain;
        int dotted;
    } rows[] = {{9, 128, 192}, {0, 64, 96}, {2, 32, 48}, {4, 16, 24}, {8, 8, 12},
                {1, 4, 6},     {16, 4, 6},  {3, 2, 3},   {6, 1, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.digit);
        EXPECT_EQ(qtv::durvalue1(io, r.digit), r.plain);
        EXPECT_EQ(qtv::durvalue(io, r.digit, 'x'), r.plain);
        EXPECT_EQ(qtv::durvalue(io, r.digit, 'd'), r.dotted);
    }
    EXPECT_EQ(rig.attempt([&] { qtv::durvalue1(io, 5); }), 1);
    EXPECT_EQ(rig.console(), (std::vector<std::string>{"", " You entered an invalid note-length value: 5"}));
    Rig second("");
    EXPECT_EQ(second.attempt([&] { qtv::durvalue(second.run->io, 7, 'x'); }), 1);
    EXPECT_EQ(second.console(), (std::vector<std::string>{" You entered an invalid note value"}));
}

TEST(Model, WholeBarRestDigit) {
    // The largest power of two within the bar: 3/4 (48) is drawn as a half.
    struct Row {
        int lenbar;
        int digit;
    } rows[] = {{64, 0}, {48, 2}, {32, 2}, {96, 0}, {128, 9}, {24, 4}, {16, 4}, {12, 8}, {6, 1}, {3, 3}, {1, 6}};
    for (const auto& r : rows) EXPECT_EQ(qtv::wholebardigit(r.lenbar), r.digit) << r.lenbar;
}

TEST(Model, LevelsOfLettersAndTheOctaveRule) {
    EXPECT_EQ(qtv::levelof('c', 4, 0), 29);
    EXPECT_EQ(qtv::levelof('b', 4, 0), 35);
    EXPECT_EQ(qtv::levelof('a', 3, 0), 27);
    EXPECT_EQ(qtv::levelof('c', 4, 2), 31);
    struct Row {
        char letter;
        int levprev;
        int level;
    } rows[] = {
        {'c', 29, 29}, {'d', 29, 30}, {'e', 29, 31},
        {'f', 29, 32},  // three steps up stays above
        {'g', 29, 26},  // four steps up is taken below
        {'b', 29, 28}, {'a', 29, 27}, {'c', 35, 36}, {'b', 36, 35}, {'f', 35, 32},
    };
    for (const auto& r : rows) EXPECT_EQ(qtv::nearestlevel(r.letter, r.levprev, 0), r.level) << r.letter << r.levprev;
    // With a transposition the letter's own level moves too.
    EXPECT_EQ(qtv::nearestlevel('c', 31, 2), 31);
}

TEST(Model, ClefNumbersAndMiddleLines) {
    struct Row {
        char letter;
        char digit;
        int number;
        int mid;
    } rows[] = {{'t', '0', 0, 35}, {'s', '1', 1, 33}, {'m', '2', 2, 31}, {'a', '3', 3, 29},
                {'n', '4', 4, 27}, {'r', '5', 5, 25}, {'b', '6', 6, 23}, {'f', '7', 9, 37}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.letter);
        EXPECT_EQ(qtv::clefnumber(r.letter), r.number);
        EXPECT_EQ(qtv::clefnumber(r.digit), r.number);
        EXPECT_EQ(qtv::clefmidlevel(r.letter), r.mid);
        EXPECT_EQ(qtv::clefmidlevel(r.digit), r.mid);
    }
    EXPECT_EQ(qtv::clefmidlevel('x'), 21);
    EXPECT_EQ(qtv::clefmidlevel(' '), 21);
}

TEST(Model, MiddleLineAtANote) {
    Rig rig("");
    qtv::ScoreModel& sm = rig.run->sm;
    auto& io = rig.run->io;
    sm.nclefch(2) = 1;
    sm.clefchmid.grow(2, 1);
    sm.clefchmid(2, 1) = 23;
    sm.clefchtime.grow(2, 1);
    sm.clefchtime(2, 1) = 32.0;  // a single entry holds whatever its time
    EXPECT_EQ(qtv::ncmid(io, sm, 2, 0.0), 23);
    sm.nclefch(1) = 2;
    sm.clefchtime.grow(1, 1);
    sm.clefchtime(1, 1) = 0.0;
    sm.clefchmid.grow(1, 1);
    sm.clefchmid(1, 1) = 35;
    sm.clefchtime.grow(1, 2);
    sm.clefchtime(1, 2) = 32.0;
    sm.clefchmid.grow(1, 2);
    sm.clefchmid(1, 2) = 23;
    EXPECT_EQ(qtv::ncmid(io, sm, 1, 16.0), 35);
    EXPECT_EQ(qtv::ncmid(io, sm, 1, 32.0), 23);  // a change at the note's own time counts
    EXPECT_EQ(qtv::ncmid(io, sm, 1, 48.0), 23);
    sm.clefchtime.grow(1, 1);
    sm.clefchtime(1, 1) = 8.0;
    EXPECT_EQ(rig.attempt([&] { qtv::ncmid(io, sm, 1, 4.0); }), 0);
    EXPECT_EQ(rig.console(), (std::vector<std::string>{" Problem in ncmid()"}));
}

TEST(Model, OctaveMemoryAcrossBlocks) {
    Rig rig("");
    qtv::ScoreModel& sm = rig.run->sm;
    sm.levlast.fill(29);
    sm.hadvoice2.fill(false);
    // Block 1: staff 1 ends its first voice on 33 and a second voice on 22.
    sm.levprev = 33;
    qtv::endvoiceoctave(sm, 1, false);
    sm.levprev = 22;
    qtv::endvoiceoctave(sm, 1, true);
    EXPECT_EQ(sm.levlast(1, 1), 33);
    EXPECT_EQ(sm.levlast(1, 2), 22);
    // Block 2 has a second voice again, ending on 24.
    sm.levprev = 30;
    qtv::endvoiceoctave(sm, 1, false);
    EXPECT_EQ(sm.levlast(1, 2), 22);
    sm.levprev = 24;
    qtv::endvoiceoctave(sm, 1, true);
    EXPECT_EQ(sm.levlast(1, 1), 30);
    EXPECT_EQ(sm.levlast(1, 2), 24);
    // Block 3 has none: the block before had one, so voice 2 keeps 24.
    sm.levprev = 36;
    qtv::endvoiceoctave(sm, 1, false);
    EXPECT_EQ(sm.levlast(1, 2), 24);
    EXPECT_EQ(sm.levlast(1, 1), 36);
    // Block 4 has none after a block without one: voice 2 follows voice 1.
    sm.levprev = 40;
    qtv::endvoiceoctave(sm, 1, false);
    EXPECT_EQ(sm.levlast(1, 2), 36);
    EXPECT_EQ(sm.levlast(1, 1), 40);
}

}  // namespace
