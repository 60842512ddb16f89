// Second-pass driver state: the second pass's copies of the header values,
// the preamble's decisions, the per-system extra space and its pending
// placeholder lists, the piece-wide placeholder values for the assembly, and
// the system and page position.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "header.h"
#include "layout.h"
#include "runstop.h"
#include "table.h"
#include "text.h"

namespace qtv {

constexpr int kMaxVoltaText = 20;
// TeX has twelve slur numbers; slurbits holds one bit (slot) for each.
constexpr int kSlurSlots = 12;

// One page record of the layout: systems on the page, the glue between its
// systems, and its staff distance.
struct PageRecord {
    int nsys = 0;
    double glue = 0.0;
    double staffdist = 0.0;
};

// One system's records: 7b and 7c of the layout.
struct SystemRecord {
    int firstbar = 0;
    double unitpt = 0.0;
    int nbars = 0;
    double wtotal = 0.0;
    double fixspace = 0.0;
    double indent = 0.0;
    double flatexp = 0.0;
    double flatscale = 1.0;
};

// What the second pass needs from the first pass's layout: the head records
// and one record per page and system.
struct LayoutRecords {
    // The text the head values below were read from (records 1 to 6 and the
    // first 7a), and that 7a: a file that starts with the same text has the
    // same head.
    std::string headtext;
    int headfirstbar = 0;

    std::string jobname;
    double barallow = 0.0;
    double headwidthpt = 0.0;
    double instweight = 0.4;
    double titleweight = 0.4;
    double compweight = 0.2;
    double pageweight = 0.5;
    double pageweight2 = 0.25;
    int titlepos = 16;
    int titlepos2 = 16;
    int startkey = 0;
    int npages = 0;
    double linewidthpt = 0.0;
    double pageheightpt = 0.0;
    int nsyst = 0;
    std::vector<PageRecord> pages;      // pages[0] is page 1
    std::vector<SystemRecord> systems;  // systems[0] is system 1
    bool figures = false;
};

// A written "\ask" placeholder: the width a (points) and the space b (units)
// it was measured against, b carrying the sign of a.
struct AskEntry {
    double a = 0.0;
    double b = 0.0;
};

// A written "\xardspace" placeholder: its width p (points) and space u (units).
struct HardEntry {
    double p = 0.0;
    double u = 0.0;
};

// A bar-start space check that a measuring run met: the bar, the width the
// previous bar's notes need past the bar line (points), the duration of the
// previous bar's last spacing section (times its factor) that gives the room
// they have, and the after-grace room it carries over.
struct BarStartNeed {
    int bar = 0;
    double width = 0.0;
    double step = 0.0;
    double tailpt = 0.0;
    double tailunits = 0.0;
};

// What measuring runs learn for later ones. A run that met nothing whose
// extra space or course depends on where the systems break, other than the
// bar-start space checks, gives every system's points per unit from the
// layout records and those checks alone: later measuring runs then compute
// them so instead of typesetting the piece again.
struct RecordMeasure {
    bool ready = false;
    std::vector<BarStartNeed> needs;  // in bar order
    // Points per unit by the system's record values, bit for bit, and
    // whether it is system 1 (which keeps the header's indentation); listed
    // by the system's first bar.
    struct Known {
        SystemLayout sys;
        bool first = false;
        double ppu = 0.0;
    };
    std::vector<std::vector<Known>> ppu;
    // Per system, the values and points per unit of the last such run (a
    // system not measured yet holds values of bar 0).
    std::vector<SystemLayout> lastsys;
    std::vector<double> lastppu;
};

// A title command's texts, waiting for the title writer at the page start;
// pos is the block's vertical position (16 without an offset).
struct TitleBlock {
    bool pending = false;
    int pos = 16;
    Text<120> inst;
    Text<120> text;
    Text<120> comp;
};

struct WriterState {
    bool outputmode = false;
    int ncalls = 0;

    // Second-pass copies of the header values.
    int nstaff = 0;
    int noinst = 0;
    Table<int, kMaxStaves> nsperi;
    Table<char, kMaxStaves> clefs;  // stored clef of each staff: letter or digit
    Table<Text<79>, kMaxStaves> instname;
    Table<char, kMaxStaves> staffsep;
    int musicsize = 20;
    double indentfrac = 0.0;
    int keysig = 0;
    int mtrnum = 0, mtrden = 0, mtrnumpr = 0, mtrdenpr = 0;
    double mtrnum0 = 0.0;
    std::string outpath;  // the header's path, where the .tex goes

    // Decided by the preamble.
    double effinterstaff = 0.0;
    bool wideinterstaff = false;
    Table<int, kMaxStaves> instnamelen;

    // The layout of the piece, as the first pass recorded it.
    LayoutRecords lay;

    // Bar lengths and the default beam grouping of the meter.
    int lenbar = 0;
    int lenpickup = 0;
    // The piece starts with a pickup bar, numbered 0; a meter change ends the
    // pickup length but not this numbering.
    bool pickupnumbering = false;
    int beamgroupcode = 1;
    int beamgroupcount = 1;

    // Current system and page.
    int isyst = 0;      // systems begun so far
    int ipage = 1;      // page of the current system
    int pagepos = 0;    // place of the current system on its page
    bool firstonpage = false;  // the current system is the first of its page
    int nextsysbar = 1; // first bar of the next system, 0 when none follows
    double unitpt = 0.0;
    int sysnbars = 0;
    double syswtotal = 0.0;
    double sysfix = 0.0;
    double sysindent = 0.0;
    double flatexp = 0.0;
    double flatscale = 1.0;
    double slopescale = 0.0;
    int figdrop = 4;
    bool fillpage = false;  // the current page uses filling glue

    // Extra space of the current system and its pending placeholder lists.
    double asksum = 0.0;
    double askspace = 0.0;
    List<AskEntry> asklist;
    List<HardEntry> hardlist;

    // Piece-wide placeholder values, in the order of the placeholders.
    std::vector<double> askwidths;
    std::vector<double> hardamounts;

    // Points per spacing unit that each system really gets.
    LazyTable<double, kMaxSystems> sysppu;

    // This run met an extra skip, a special bar line, a pending end symbol,
    // a bar-end shift, a clef or an after-grace group at a bar start: its
    // extra space depends on where the systems break in ways the bar-start
    // checks below do not record. The checks it met, in bar order, and the
    // sink's write count when it began.
    bool breakbound = false;
    std::vector<BarStartNeed> barstartneeds;
    std::size_t writesatstart = 0;
    // Kept from run to run, like ncalls.
    RecordMeasure fromrecords;

    // Bar numbering and the bar-line state between bars.
    int ibarcnt = 0;      // bars written so far
    int barnooffset = 0;  // grows after multibar rests
    char endsym = 'E';    // the previous block's end symbol, "E" when none
    bool voltaopen = false;
    int nvoltas = 0;
    double mbrextra = 0.0;

    // A meter change read in the block is still to be written.
    bool meterpending = false;
    int prevbarlen = 0;
    // The top-slur level and ID of the slur writers, the level cleared at
    // each system start.
    int topslurlev = 0;
    int topslurid = 0;
    // The TeX slur numbers in use: slot k (bit k) is TeX number 11 - k. A
    // slur holds its slot from its start to its end, across bars and blocks.
    std::uint32_t slurbits = 0;
    // Level of an upward slur written on the top of the current note (0 when
    // none), which the ornament writer keeps clear of.
    int slurup = 0;
    // Per voice, from a hairpin's start to its end (across bars and blocks):
    // the start's height before user offsets, and its own vertical offset.
    Table<int, kMaxStaves> hpstartlev;
    Table<int, kMaxStaves> hpstartoff;
    // Collected by the writers of the bars, for the assembly.
    std::vector<std::string> type2lines;
    bool type2open = false;
    bool extramacros = false;

    // Progress display column on the console.
    int dispcol = 0;
    // Per voice, the last user shift value used (before a note or at a bar
    // end) and the last shifted dot written; the block's next figure.
    Table<int, kMaxStaves> ushiftnext;
    Table<int, kMaxStaves> dotshnext;
    int fignext = 1;
    // The block's multibar rest ended with the previous bar.
    bool aftermbr = false;

    // Options that steer the frame.
    bool verticalfill = false;  // "Ae": mark each page's first and last system
    bool psslurs = false;       // "Ap": postscript slurs
    bool linebreakslurs = false; // "Apl": close and reopen slurs at line breaks
    bool tuplets = false;       // "AT"
    bool widespacing = true;   // flipped by "Av"
    bool psslursheader = false; // "Aph": the psslurs header at every page
    double interfactor = -1.0; // one-time "Ai" factor, -1 when none
    double interdivisor = 1.0; // "AI"
    bool movementpending = false;
    int movementsys = 0;  // the system at which the pending movement starts
    int movementnum = 0;
    double movementindent = -1.0;
    bool movementcflag = false;
    // Instrument names are shown at the next movement's start; every
    // movement break writes the names (or empty ones) and clears this.
    bool namesswitch = false;
    // Header instrument each instrument of the current set is taken from.
    Table<int, kMaxStaves> instfrom;
    // Running page text of the page-number line ("Ti", "Pc").
    Text<60> pagetext;
    // "Ap" was met in this pass: the slur adjustments were reset once.
    bool slurresetdone = false;
    // Default curvature of PostScript slurs, moved by "Ap+c" and "Ap-c".
    double slurcurvature = 0.0;
    // Set by the note reader's title command.
    TitleBlock title;

    // The bar writer calls this each time it writes an "\ask" placeholder:
    // a is the skip's width in points, b the space in units it was measured
    // against; b is kept with the sign of a.
    void addask(double a, double b) { asklist.append(AskEntry{a, a > 0.0 ? b : -b}); }
    // A "\xardspace" placeholder of width p points against u units.
    void addhard(double p, double u) { hardlist.append(HardEntry{p, u}); }

    // Figure-drop macro body, one line per record.
    std::vector<std::string> figdroplines;
    // The header's literal TeX block.
    std::vector<std::string> literalblock;
};

}  // namespace qtv
