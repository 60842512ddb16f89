/*
 * Turns the layout into text records held in memory and reads them back as numbers, so that
 * readers get the values as rounded by the text. writerecords builds the text at once, while
 * deferrecords only notes the job name and lets ensurerecords build it when readallrecords needs
 * it. Readers share the positions layoutpos and flagpos in lay, so the read functions have to be
 * called in the order in which the records were written. Heads, systems and readings are cached in
 * lay.memo or in the caller's LayoutRecords, keyed by the exact value bits or by the record text.
 */
#include "records.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "../include/runstop.h"
#include "../source/format.h"

namespace qtv {

namespace {

// Free-format values: each one follows a blank.
std::string freeint(long v) { return " " + fmti(v, 0); }
std::string freereal(double v) { return " " + fmtf(v, 0, 6); }

// A fixed field as long as it holds the value with a blank before it; a value
// that would fill the field or overflow it to asterisks is written free
// instead, so that every value the first pass accepted reads back.
std::string fixedint(long v, int w) {
    // With w = 5, 123 keeps its field, but 12345 leaves no blank in front and would run into the
    // value before it, so it is written as a blank and the digits.
    std::string s = fmti(v, w);
    return s.front() == ' ' ? s : freeint(v);
}

std::string fixedreal(double v, int w, int d) {
    std::string s = fmtf(v, w, d);
    return s.front() == ' ' ? s : freereal(v);
}

void line(std::string& file, const std::string& text) {
    file += text;
    file += '\n';
}

// The order and number of values per line must match readlayouthead and readlayoutpages, which
// pick them by position. A value added here also belongs in the key of writeheadonce, or a change
// to it would leave the old text in use.
void writehead(const Job& job, const Layout& lay, std::string& f) {
    // The name has a line to itself because it is read back as a whole record, blanks included.
    line(f, job.base());
    line(f, freeint(job.jobnamelen));
    line(f, fixedreal(lay.barallow, 10, 5) + fixedreal(lay.musicsize * 0.3, 10, 5) + fmtf(0.4, 10, 5) +
                fmtf(0.4, 10, 5) + fmtf(0.2, 10, 5) + fmtf(0.5, 10, 5));
    line(f, fmtf(0.25, 10, 5) + fmti(16, 5) + fmti(16, 5) + fixedint(lay.startkey, 5));
    line(f, freeint(lay.npages) + freereal(lay.linewidthpt) + freereal(lay.pageheightpt) + freeint(lay.nsyst));
    for (int p = 1; p <= lay.npages; ++p)
        line(f, freeint(lay.page(p).nsys) + freereal(lay.page(p).glue) + freereal(lay.page(p).staffdist));
}

// Each field is appended in place: no line is built and copied.
void writesystem(const SystemLayout& s, std::string& f) {
    // With no field overflowing, the three records take 6 + 13 + 66 = 85 characters, so 96 spares
    // further growth while they are appended.
    f.reserve(f.size() + 96);
    f += fixedint(s.firstbar, 5);
    f += '\n';
    f += fmte1(s.ppu, 12, 5);
    f += '\n';
    f += fixedint(s.nbars, 5);
    for (double v : {s.unittotal, s.fixspace, s.indent, s.flatexp, s.flatscale}) f += fmte1(v, 12, 3);
    f += '\n';
}

// The head's text, written again only when a value in it changed.
void writeheadonce(const Job& job, Layout& lay) {
    std::string key = job.base();
    key.reserve(key.size() + 8 * (sizeof(double) * (3 * static_cast<std::size_t>(lay.npages) + 8)));
    // Appending the raw bytes makes the key differ on any change of bits, even one too small to
    // show in the printed digits.
    auto add = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(job.jobnamelen);
    add(lay.barallow);
    add(lay.musicsize);
    add(lay.startkey);
    add(lay.npages);
    add(lay.linewidthpt);
    add(lay.pageheightpt);
    add(lay.nsyst);
    for (int p = 1; p <= lay.npages; ++p) {
        add(lay.page(p).nsys);
        add(lay.page(p).glue);
        add(lay.page(p).staffdist);
    }
    // The test for empty text makes sure that the head is built the first time, whatever the key
    // holds.
    if (key != lay.memo.headkey || lay.memo.headtext.empty()) {
        lay.memo.headtext.clear();
        writehead(job, lay, lay.memo.headtext);
        lay.memo.headkey = std::move(key);
    }
    lay.layoutfile += lay.memo.headtext;
}

}  // namespace

void writerecords(const Job& job, Layout& lay) {
    // Cleared first, so that a later ensurerecords does not build the same text again.
    lay.recordspending = false;
    const std::size_t size = lay.layoutfile.size();
    lay.layoutfile.clear();
    lay.layoutfile.reserve(size);
    writeheadonce(job, lay);
    for (int s = 1; s <= lay.nsyst; ++s) {
        const SystemLayout& sy = lay.sys(s);
        // The key takes the same eight values that writesystem prints, so equal keys mean equal
        // text and systems that agree in all of them share one entry.
        BitsKey key = bitskey(sy.firstbar, sy.nbars, sy.ppu, sy.unittotal, sy.fixspace, sy.indent, sy.flatexp,
                              sy.flatscale);
        auto known = lay.memo.recordtext.find(key);
        if (known == lay.memo.recordtext.end()) {
            std::string text;
            writesystem(sy, text);
            known = lay.memo.recordtext.emplace(key, std::move(text)).first;
        }
        lay.layoutfile += known->second;
    }
    lay.flagfile.clear();
    line(lay.flagfile, fmti(lay.figureflag ? 1 : 0, 5));
    rewindrecords(lay);
}

// The layout values are not copied here: the text is later built from lay as it stands when
// ensurerecords runs, so changes made in between are included. Only the job name and its length
// are kept, because ensurerecords is given no Job.
void deferrecords(const Job& job, Layout& lay) {
    lay.recordjobname = job.base();
    lay.recordjobnamelen = job.jobnamelen;
    lay.recordspending = true;
    lay.layoutfile.clear();
    lay.flagfile.clear();
    rewindrecords(lay);
}

void ensurerecords(Layout& lay) {
    if (!lay.recordspending) return;
    Job job;
    job.jobname.assign(lay.recordjobname);
    job.jobnamelen = lay.recordjobnamelen;
    writerecords(job, lay);
}

void rewindrecords(Layout& lay) {
    lay.layoutpos = 0;
    lay.flagpos = 0;
}

// Dropping the pending mark keeps a later ensurerecords from bringing the records back; the caches
// in lay.memo stay.
void closerecords(Layout& lay) {
    lay.recordspending = false;
    lay.layoutfile.clear();
    lay.flagfile.clear();
    rewindrecords(lay);
}

namespace {

// Sequential reading of a record file: a text record, or a free-format read
// that starts at the next record, takes values over as many records as it
// needs and drops the rest of its last record.
class RecordReader {
   public:
    // The position is held by reference, so a new reader on the same text goes on where the last
    // one stopped. The text must outlive the reader and stay unchanged while its tokens are in
    // use.
    RecordReader(const std::string& text, std::size_t& pos) : text_(text), pos_(pos) {}

    bool atend() const { return pos_ >= text_.size(); }

    std::string record() { return std::string(recordview()); }

    // The next n values; each token is a view into the record text.
    std::vector<std::string_view> values(std::size_t n) {
        std::vector<std::string_view> out;
        out.reserve(n);
        auto separator = [](char c) { return c == ' ' || c == ','; };
        // A blank record adds nothing and the next one is taken, while values left over in the
        // last record are lost, since the position is already past it. Asking for more values than
        // the text holds ends in internalstop.
        while (out.size() < n) {
            const std::string_view r = recordview();
            std::size_t i = 0;
            while (out.size() < n) {
                while (i < r.size() && separator(r[i])) ++i;
                // A run of blanks and commas counts as one separator, so two commas in a row do
                // not give an empty value.
                if (i == r.size()) break;
                std::size_t e = i;
                while (e < r.size() && !separator(r[e])) ++e;
                out.push_back(r.substr(i, e - i));
                i = e;
            }
        }
        return out;
    }

   private:
    std::string_view recordview() {
        if (atend()) internalstop("layout record read past the end");
        std::size_t e = text_.find('\n', pos_);
        if (e == std::string::npos) e = text_.size();
        const std::string_view r = std::string_view(text_).substr(pos_, e - pos_);
        // The last record may lack its newline; the position then stops at the end of the text and
        // atend becomes true.
        pos_ = e < text_.size() ? e + 1 : e;
        return r;
    }

    const std::string& text_;
    std::size_t& pos_;
};

double toreal(std::string_view token) {
    // An exponent of three digits is written without its "E".
    std::size_t sign = 0;
    bool expmark = false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        // The last sign found is the exponent's if there is one. In "-0.12-100" it is at index 5,
        // which gives "-0.12E-100"; in "-5" it is at 0 and nothing is inserted.
        if (token[i] == '+' || token[i] == '-') sign = i;
        if (token[i] == 'E' || token[i] == 'e') expmark = true;
    }
    std::string t(token);
    if (sign > 0 && !expmark) t.insert(sign, "E");
    // The decimal forms the records hold convert directly; anything else
    // (a value out of range, say) goes through strtod.
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole token must be used up, or a number with trailing characters would pass. A leading
    // plus sign, which from_chars does not accept, is left to strtod.
    if (ec == std::errc() && ptr == t.data() + t.size()) return v;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0') internalstop("bad number \"" + std::string(token) + "\" in layout records");
    return v;
}

int toint(std::string_view token) { return static_cast<int>(nint(toreal(token))); }

}  // namespace

void readlayouthead(Layout& lay, LayoutRecords& rec) {
    RecordReader rd(lay.layoutfile, lay.layoutpos);
    rec.jobname = rd.record();
    rd.values(1);  // the name's length: the record holds exactly the name
    auto r3 = rd.values(6);
    rec.barallow = toreal(r3[0]);
    rec.headwidthpt = toreal(r3[1]);
    rec.instweight = toreal(r3[2]);
    rec.titleweight = toreal(r3[3]);
    rec.compweight = toreal(r3[4]);
    rec.pageweight = toreal(r3[5]);
    auto r4 = rd.values(4);
    rec.pageweight2 = toreal(r4[0]);
    rec.titlepos = toint(r4[1]);
    rec.titlepos2 = toint(r4[2]);
    rec.startkey = toint(r4[3]);
}

// Has to follow readlayouthead directly, as it starts at the shared position.
void readlayoutpages(Layout& lay, LayoutRecords& rec, int& firstbar) {
    RecordReader rd(lay.layoutfile, lay.layoutpos);
    auto r5 = rd.values(4);
    rec.npages = toint(r5[0]);
    rec.linewidthpt = toreal(r5[1]);
    rec.pageheightpt = toreal(r5[2]);
    rec.nsyst = toint(r5[3]);
    // Checked before the count is used, since a negative one would turn into a huge size in the
    // cast below.
    if (rec.npages < 1 || rec.npages > kMaxPages) internalstop("page count in the layout records");
    // The one value more is the first bar of the first system, which stands in the record after
    // the pages. Two pages make 7 values: the loop takes those at 0 to 2 and 3 to 5 and stops at
    // 6, which is left for firstbar.
    auto v = rd.values(static_cast<std::size_t>(3 * rec.npages + 1));
    rec.pages.clear();
    for (std::size_t i = 0; i + 1 < v.size(); i += 3)
        rec.pages.push_back(PageRecord{toint(v[i]), toreal(v[i + 1]), toreal(v[i + 2])});
    firstbar = toint(v.back());
}

bool readfigureflag(Layout& lay) {
    RecordReader rd(lay.flagfile, lay.flagpos);
    return toint(rd.values(1)[0]) != 0;
}

double readsystemppu(Layout& lay) {
    RecordReader rd(lay.layoutfile, lay.layoutpos);
    return toreal(rd.values(1)[0]);
}

void readsystemrecord(Layout& lay, SystemRecord& sys) {
    RecordReader rd(lay.layoutfile, lay.layoutpos);
    auto v = rd.values(6);
    sys.nbars = toint(v[0]);
    sys.wtotal = toreal(v[1]);
    sys.fixspace = toreal(v[2]);
    sys.indent = toreal(v[3]);
    sys.flatexp = toreal(v[4]);
    sys.flatscale = toreal(v[5]);
}

// At the end of the text firstbar keeps its old value and the result is false, which is how the
// loop over the systems ends.
bool readnextfirstbar(Layout& lay, int& firstbar) {
    RecordReader rd(lay.layoutfile, lay.layoutpos);
    if (rd.atend()) return false;
    firstbar = toint(rd.values(1)[0]);
    return true;
}

namespace {

// Gives the start of the following record, or the text's size when no newline is left, so the span
// up to it includes the newline.
std::size_t recordend(const std::string& text, std::size_t pos) {
    std::size_t e = text.find('\n', pos);
    return e == std::string::npos ? text.size() : e + 1;
}

// Record 7a of the next system, kept by its text when it held its value.
bool readfirstbar(Layout& lay, int& firstbar) {
    const std::size_t from = lay.layoutpos;
    if (from >= lay.layoutfile.size()) return false;
    const std::size_t end = recordend(lay.layoutfile, from);
    std::string_view key = std::string_view(lay.layoutfile).substr(from, end - from);
    auto known = lay.memo.firstbars.find(key);
    if (known != lay.memo.firstbars.end()) {
        firstbar = known->second;
        lay.layoutpos = end;
        return true;
    }
    bool more = readnextfirstbar(lay, firstbar);
    // A blank record would have sent the reader on to the next one; the value would then not
    // belong to this key and is not stored.
    if (more && lay.layoutpos == end) lay.memo.firstbars.emplace(std::string(key), firstbar);
    return more;
}

// Records 1 to 6 and the first 7a, read again only when their text changed.
void readhead(Layout& lay, LayoutRecords& rec, int& firstbar) {
    const std::string& head = rec.headtext;
    // On a match the other fields of rec are left as they are, so this relies on the caller
    // passing the same rec, unchanged since the last reading.
    if (!head.empty() && lay.layoutfile.compare(0, head.size(), head) == 0) {
        lay.layoutpos = head.size();
        firstbar = rec.headfirstbar;
        return;
    }
    readlayouthead(lay, rec);
    readlayoutpages(lay, rec, firstbar);
    // The stored text reaches through the first system's first-bar record, because readlayoutpages
    // has read that too; skipping it later therefore has to supply firstbar as well.
    rec.headtext = lay.layoutfile.substr(0, lay.layoutpos);
    rec.headfirstbar = firstbar;
}

// Records 7b and 7c. A reading that took each of its values from its own
// record is kept for the next time the same two records are read.
void readsystem(Layout& lay, SystemRecord& sys) {
    const std::size_t from = lay.layoutpos;
    // Two record ends further on, the key covers the points per unit and the six values together.
    // At the end of the text it is empty, and the read below then stops the run.
    const std::size_t end = from < lay.layoutfile.size()
                                ? recordend(lay.layoutfile, recordend(lay.layoutfile, from))
                                : from;
    std::string_view key = std::string_view(lay.layoutfile).substr(from, end - from);
    auto known = lay.memo.readings.find(key);
    if (known != lay.memo.readings.end()) {
        const SystemReading& r = known->second;
        sys.unitpt = r.unitpt;
        sys.nbars = r.nbars;
        sys.wtotal = r.wtotal;
        sys.fixspace = r.fixspace;
        sys.indent = r.indent;
        sys.flatexp = r.flatexp;
        sys.flatscale = r.flatscale;
        lay.layoutpos = end;
        return;
    }
    sys.unitpt = readsystemppu(lay);
    // Noted before the second read moves the position on; both reads must end on their own record
    // for the key to stand for these values.
    const bool ownrecord = lay.layoutpos == recordend(lay.layoutfile, from);
    readsystemrecord(lay, sys);
    if (!ownrecord || lay.layoutpos != end) return;
    lay.memo.readings.emplace(std::string(key), SystemReading{sys.unitpt, sys.nbars, sys.wtotal, sys.fixspace,
                                                            sys.indent, sys.flatexp, sys.flatscale});
}

}  // namespace

// Gives one system's record without touching lay.layoutfile or its position. The values go through
// text and back, so they carry the same rounding as those from readallrecords instead of the full
// precision in lay.
SystemRecord systemrecord(Layout& lay, int s) {
    const SystemLayout& sy = lay.sys(s);
    BitsKey key = bitskey(sy.firstbar, sy.nbars, sy.ppu, sy.unittotal, sy.fixspace, sy.indent, sy.flatexp,
                          sy.flatscale);
    auto known = lay.memo.systemrecords.find(key);
    if (known == lay.memo.systemrecords.end()) {
        // The three records read as readallrecords reads them.
        std::string text;
        writesystem(sy, text);
        // A local position keeps the shared one where it is.
        std::size_t pos = 0;
        RecordReader rd(text, pos);
        const double firstbar = toint(rd.values(1)[0]);
        const double unitpt = toreal(rd.values(1)[0]);
        auto v = rd.values(6);
        // The two integers are stored as doubles, which hold an int exactly, so the casts further
        // down give them back unchanged.
        std::array<double, 8> r{firstbar, unitpt, static_cast<double>(toint(v[0])), toreal(v[1]), toreal(v[2]),
                                toreal(v[3]), toreal(v[4]), toreal(v[5])};
        known = lay.memo.systemrecords.emplace(key, r).first;
    }
    const std::array<double, 8>& r = known->second;
    SystemRecord rec;
    rec.firstbar = static_cast<int>(r[0]);
    rec.unitpt = r[1];
    rec.nbars = static_cast<int>(r[2]);
    rec.wtotal = r[3];
    rec.fixspace = r[4];
    rec.indent = r[5];
    rec.flatexp = r[6];
    rec.flatscale = r[7];
    return rec;
}

void readallrecords(Layout& lay, LayoutRecords& rec) {
    ensurerecords(lay);
    rewindrecords(lay);
    int firstbar = 0;
    readhead(lay, rec, firstbar);
    rec.figures = readfigureflag(lay);
    // rec may be reused from an earlier reading, and its old systems would otherwise stay in front
    // of the new ones.
    rec.systems.clear();
    bool more = true;
    while (more) {
        SystemRecord sys;
        // The first bar is read one step ahead: the head supplies the first system's, and each
        // round ends by fetching the next. The layout therefore needs at least one system.
        sys.firstbar = firstbar;
        readsystem(lay, sys);
        rec.systems.push_back(sys);
        more = readfirstbar(lay, firstbar);
    }
}

}  // namespace qtv
