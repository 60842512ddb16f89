// First-pass timing, spacing, systems and pages, and the records handed to the second pass.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "firstpass.h"
#include "source.h"
#include "table.h"
#include "text.h"

namespace qtv {

constexpr int kMaxBars = kMaxPieceBars;
// Systems and pages never outnumber bars (fewer bars than systems is refused).
constexpr int kMaxSystems = kMaxBars;
constexpr int kMaxPages = kMaxBars;
// Increments of one bar: every note of every voice may start one.
constexpr int kMaxIncrements = 14 * 200;
// Forced line breaks, forced page breaks, movement breaks and key changes of
// the piece; every one of them lies at a different system or bar.
constexpr int kMaxBreaks = kMaxBars;

// Title flags of the "T" symbols, added up.
constexpr int kTitleInstrument = 1;
constexpr int kTitleTitle = 2;
constexpr int kTitleComposer = 4;

// The notes of one bar as the spacing model reads them: for each voice that
// takes part (staves in order, voices of a staff in order) its notes of the
// bar at indices 1..nnotes, with the duration in time units and the flag word
// of the first-pass note tables (bit 18 a doubled xtuplet note, bit 27 a
// dotted one).
struct BarNotes {
    int nvoices = 0;
    Table<int, 14> nnotes;
    Table2<int, 14, 200> dur;
    Table2<std::uint32_t, 14, 200> flags;
};

// The time-ordered increments of the bar being measured.
struct Increments {
    int ninc = 0;
    Table<int, kMaxIncrements> voice;
    Table<int, kMaxIncrements> note;
    Table<double, kMaxIncrements> time;
    Table<double, kMaxIncrements> fdur;  // the note's spacing duration
    Table<double, kMaxIncrements> dur;   // time to the next increment
};

// What the justification of one system found.
struct SystemLayout {
    int firstbar = 0;
    int nbars = 0;
    double ppu = 0.0;       // points per spacing unit
    double unittotal = 0.0; // W
    double fixspace = 0.0;  // F, in units of the music size
    double indent = 0.0;    // movement indentation (0 when none)
    double flatexp = 0.0;
    double flatscale = 1.0;
};

// Whether two values agree in every bit (0.0 and -0.0 differ), as the keys
// below tell them apart.
inline bool samebits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

inline bool samebits(const SystemLayout& a, const SystemLayout& b) {
    return a.firstbar == b.firstbar && a.nbars == b.nbars && samebits(a.ppu, b.ppu) &&
           samebits(a.unittotal, b.unittotal) && samebits(a.fixspace, b.fixspace) && samebits(a.indent, b.indent) &&
           samebits(a.flatexp, b.flatexp) && samebits(a.flatscale, b.flatscale);
}

// The bars and indentation a system's values were justified from; a system
// never justified yet holds bars 0 to 0.
struct JustifiedFrom {
    int firstbar = 0;
    int lastbar = 0;
    double indent = 0.0;
    bool same(int f, int l, double i) const { return firstbar == f && lastbar == l && samebits(indent, i); }
};

// A system's records 7b and 7c as the second pass reads them back.
struct SystemReading {
    double unitpt = 0.0;
    int nbars = 0;
    double wtotal = 0.0;
    double fixspace = 0.0;
    double indent = 0.0;
    double flatexp = 0.0;
    double flatscale = 1.0;
};

// A few numbers as a key that tells apart every two values that differ in
// any bit (0.0 and -0.0 among them): each value's bytes in a word of its own.
struct BitsKey {
    static constexpr std::size_t kWords = 10;
    std::array<std::uint64_t, kWords> w{};
    std::size_t n = 0;
    bool operator==(const BitsKey&) const = default;
};

template <typename... T>
BitsKey bitskey(const T&... v) {
    static_assert(sizeof...(T) <= BitsKey::kWords);
    static_assert(((sizeof(T) <= sizeof(std::uint64_t)) && ...));
    BitsKey key;
    ((std::memcpy(&key.w[key.n++], &v, sizeof v)), ...);
    return key;
}

struct BitsKeyHash {
    std::size_t operator()(const BitsKey& k) const {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (std::size_t i = 0; i < k.n; ++i) h = (h ^ k.w[i]) * 0x100000001b3ULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Text keys looked up by a view into the text, without a copy.
struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename V>
using TextMap = std::unordered_map<std::string, V, TextKeyHash, std::equal_to<>>;

// Results that the runs of the optimisation meet again and again, kept with
// the layout of one reading of the source: a system's justification depends
// only on its number, its bars and its indentation (and the reading); its
// records' text only on the values they hold; their reading only on that
// text.
// A justification kept for the system number and bars it was made for.
struct Justified {
    int s = 0;
    JustifiedFrom from;
    SystemLayout sys;
};

struct LayoutMemo {
    // By the system's first bar (entry 0 unused): the few justifications
    // made for systems starting there.
    std::vector<std::vector<Justified>> justified;
    std::vector<JustifiedFrom> lastjustified;  // per system, what its values in sys were justified from
    std::unordered_map<BitsKey, std::string, BitsKeyHash> recordtext;
    TextMap<SystemReading> readings;
    TextMap<int> firstbars;  // record 7a
    // A system's records 7a to 7c as read back, by the system's values.
    std::unordered_map<BitsKey, std::array<double, 8>, BitsKeyHash> systemrecords;
    std::string headkey;     // the head's values
    std::string headtext;
};

struct PageLayout {
    int nsys = 0;
    double glue = 0.0;       // between systems, interlines
    double staffdist = 0.0;  // staff distance including the staff itself
};

// What a run of the first pass with firstcall false found before it laid the
// systems out. Only the layout of systems reads the bars per system, so every
// such run reads the source to the same tables and writes the same messages;
// a later run takes this over and lays the systems out again. Kept only for a
// score without MIDI commands (their state is not part of it).
struct FirstPassReplay {
    bool ready = false;
    bool optimflag = false;  // the pass was run with it, and must be again
    std::vector<IoEvent> messages;
    // The store's reading state as the pass left it.
    int srctotal = 0;
    int nlineread = 0;
    int ninclines = 0;
    int incstartline = 0;
    bool endflag1 = false;
    // The values that completing the counts and laying out the pages change.
    int nsyst = 0;
    int npages = 0;
    double firstinterfac = -1.0;
};

struct Layout {
    // Bar counting (the bar lengths in force live in the parser's tables,
    // which share them with the driver).
    int ibarcnt = 0;
    int ibarblock = 0;
    int baroffset = 0;

    // Per bar of the piece. The width requests and fixed spaces, like the
    // keys below, are taken over from the parser's tables at the end.
    LazyTable<double, kMaxBars> barwidth;
    LazyTable<bool, kMaxBars> mtrchgbar;
    LazyTable<double, kMaxBars> barminspace;
    LazyTable<double, kMaxBars> barfixspace;
    LazyTable<double, kMaxBars> shortdur;
    // Spacing entries of bar k run from ientry(k) to ientry(k+1) - 1.
    LazyTable<int, kMaxBars + 1> ientry;
    int nspentry = 0;
    // Spacing entries of the piece: every bar adds one per distinct
    // (increment duration, factor) pair of its runs.
    List<int> spcount;
    List<double> spdur;
    List<double> spfac;
    Increments inc;

    // Spacing and page values.
    double barallow = 1.0;
    double interfac = 1.0;
    double firstinterfac = -1.0;
    double linewidthpt = 524.0;
    double pageheightpt = 740.0;
    int musicsize = 20;
    double indentfrac = 0.0;
    int nstaff = 1;

    // Keys: the key in force at the start of the piece, a transposition's key
    // offset, and the key changes (the bar at whose end or inside which the
    // change falls, whether it is inside the bar, the new key).
    int startkey = 0;
    int keyoffset = 0;
    int nkeychange = 0;
    List<int> keychbar;
    List<bool> keychinbar;
    List<int> keychkey;

    // Systems and pages.
    int nsyst = 0;
    int npages = 0;
    LazyTable<int, kMaxSystems> nbarsys;
    LazyTable<int, kMaxSystems> sysendbar;
    LazyTable<SystemLayout, kMaxSystems> sys;
    LazyTable<PageLayout, kMaxPages> page;

    // Forced line breaks (entry 0 is system 1, bar 1), the staff gaps of each
    // line-break section, forced page breaks (entry 0 is page 1, system 1),
    // and movement breaks with their resolved indentation.
    int nlbreak = 0;
    LazyRange<int, 0, kMaxBreaks + 1> lbsys;
    LazyRange<int, 0, kMaxBreaks + 1> lbbar;
    LazyRange<int, 0, kMaxBreaks + 1> sectgaps;
    int npbreak = 0;
    LazyRange<int, 0, kMaxBreaks + 1> pbpage;
    LazyRange<int, 0, kMaxBreaks + 1> pbsys;
    int nmovement = 0;
    LazyTable<int, kMaxBreaks> movsys;
    LazyTable<double, kMaxBreaks> movindent;

    // A movement break changed the number of staves (the MIDI tracks are
    // those of the header's staves).
    bool staffcountchanged = false;
    int titleflags = 0;
    bool headingflag = false;
    bool figureflag = false;
    bool firstclefflag = false;

    // Progress display column of the bar numbers.
    int displaycol = 0;

    // The two temporary files handed to the second pass, kept in memory:
    // their record text and the reading position of the second pass.
    std::string layoutfile;
    std::string flagfile;
    std::size_t layoutpos = 0;
    std::size_t flagpos = 0;
    // The records are written when first read: a run of the optimisation
    // that measures from the systems' values never reads them. The job
    // they are written for.
    bool recordspending = false;
    std::string recordjobname;
    int recordjobnamelen = 0;

    FirstPassReplay replay;
    LayoutMemo memo;

    // As built with the run: no first pass has started on it yet, so it
    // need not be built afresh for the first.
    bool fresh = true;
};

}  // namespace qtv
