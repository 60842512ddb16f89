#include "scores/texdecode.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

namespace texdecode {

namespace {

int floordiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int floormod(int a, int b) { return a - b * floordiv(a, b); }

// Semitones above C of the natural steps c d e f g a b.
constexpr int kStepSemis[7] = {0, 2, 4, 5, 7, 9, 11};

int naturalpitch(int level) { return 12 * (floordiv(level - 1, 7) + 1) + kStepSemis[floormod(level - 1, 7)]; }

// The key signature's effect on a step: sharps are added f c g d a e b,
// flats b e a d g c f.
int keyeffect(int level, int key) {
    static constexpr int sharps[7] = {3, 0, 4, 1, 5, 2, 6};
    static constexpr int flats[7] = {6, 2, 5, 1, 4, 0, 3};
    const int step = floormod(level - 1, 7);
    for (int i = 0; i < std::min(key, 7); ++i)
        if (sharps[i] == step) return 1;
    for (int i = 0; i < std::min(-key, 7); ++i)
        if (flats[i] == step) return -1;
    return 0;
}

int accsemitones(int acc) {
    switch (acc) {
        case 1: return -1;
        case 2: return 1;
        case 5: return -2;
        case 6: return 2;
        default: return 0;
    }
}

// The text as TeX reads it: comments and the line ends they hide are gone, and each "% Bar count" comment becomes the mark
// \qtvbarcount{n} in the text.
std::string body(const std::string& tex) {
    std::istringstream in(tex);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("% Bar count", 0) == 0) {
            out += "\\qtvbarcount{" + line.substr(11) + "}";
            continue;
        }
        std::size_t cut = std::string::npos;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '%' && (i == 0 || line[i - 1] != '\\')) {
                cut = i;
                break;
            }
        }
        if (cut != std::string::npos) {
            out += line.substr(0, cut);
        } else {
            out += line;
            out += ' ';
        }
    }
    return out;
}

bool startswith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The integer a macro argument holds, blanks around it allowed.
bool toint(const std::string& text, int& v) {
    std::istringstream in(text);
    if (!(in >> v)) return false;
    in >> std::ws;
    return in.eof();
}

// The length of the run of letter c in s from position from.
bool repeated(const std::string& s, char c, std::size_t& count, std::size_t from = 0) {
    count = 0;
    while (from + count < s.size() && s[from + count] == c) ++count;
    return count > 0;
}

// Dots of a note macro: "" none, "p" one, "pp" two, "m" one (another dot form).
bool dotfactor(const std::string& d, double& f) {
    if (d.empty()) f = 1.0;
    else if (d == "p" || d == "m") f = 1.5;
    else if (d == "pp") f = 1.75;
    else return false;
    return true;
}

struct Beam {
    std::set<int> levels;  // beam levels drawn at the next note
    std::set<int> ending;  // levels that end at the next note
};

struct VoiceState {
    double time = 0.0;       // in the bar
    std::map<int, int> acc;  // semitone offset of each level that had an accidental in the bar
    std::vector<WrittenNote> chord;  // chord notes waiting for their main note
    bool slurstart = false, slurend = false;
};

class Decoder {
   public:
    explicit Decoder(const std::string& tex) : s_(body(tex)) {}
    Decoded run();

   private:
    const std::string s_;
    std::size_t p_ = 0;
    Decoded out_;
    int depth_ = 0;
    std::vector<int> gracegroups_;  // brace depths of grace-note groups
    bool tiny_ = false;             // between \settiny and \resetsize
    bool ingroup_ = false;
    int staff_ = 1, voice_ = 1;
    int lastoct_ = 0;
    bool octset_ = false;
    int key_ = 0;
    int meterlen_ = 64;
    int bar_ = -1;
    double barstart_ = 0.0;
    int mbrbars_ = 0;
    std::map<std::pair<int, int>, VoiceState> voices_;
    std::map<int, Beam> beams_;
    // Accidentals waiting for their note head: level, code, and the chord
    // notes of the voice written before it.
    std::vector<std::tuple<int, int, std::size_t>> pendacc_;

    bool grace() const { return tiny_ || !gracegroups_.empty(); }
    VoiceState& cur() { return voices_[{staff_, voice_}]; }
    void problem(const std::string& what) {
        out_.problems.push_back("bar " + std::to_string(bar_) + ", staff " + std::to_string(staff_) + ", voice " +
                                std::to_string(voice_) + ": " + what);
    }

    char peek(std::size_t k = 0) const { return p_ + k < s_.size() ? s_[p_ + k] : '\0'; }
    std::string controlword();
    bool number(double& v);
    bool numarg(int& v);
    std::string group();
    bool pitch(int& level, bool update = true);
    void newsegment();
    void skipgroup() { (void)group(); }

    void barmark();
    void endbar();
    void macro(const std::string& name);
    bool note(const std::string& name);
    bool rest(const std::string& name);
    bool beam(const std::string& name);
    bool chordhead(const std::string& name);
    bool accidental(const std::string& name);
    bool decoration(const std::string& name);
    void head(int level, double dur, bool chord);
    void definition();
};

std::string Decoder::controlword() {
    std::string name;
    while (std::isalpha(static_cast<unsigned char>(peek()))) name += s_[p_++];
    if (name.empty() && peek() != '\0') name = std::string(1, s_[p_++]);
    return name;
}

// A number such as 2, -3, .65 or 1.50 at the current place.
bool Decoder::number(double& v) {
    std::size_t q = p_;
    std::string t;
    if (q < s_.size() && (s_[q] == '-' || s_[q] == '+')) t += s_[q++];
    while (q < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[q])) || s_[q] == '.')) t += s_[q++];
    if (t.empty() || t == "-" || t == "+" || t == ".") return false;
    v = std::stod(t);
    p_ = q;
    return true;
}

// A macro argument that is a bare digit or a braced integer.
bool Decoder::numarg(int& v) {
    if (std::isdigit(static_cast<unsigned char>(peek()))) {
        v = s_[p_++] - '0';
        return true;
    }
    if (peek() != '{') return false;
    const std::size_t save = p_;
    ++p_;
    while (peek() == ' ') ++p_;
    double x = 0;
    if (!number(x) || peek() != '}') {
        p_ = save;
        return false;
    }
    ++p_;
    v = static_cast<int>(x);
    return true;
}

// The text of a balanced brace group at the current place (without its
// braces); empty when none stands there.
std::string Decoder::group() {
    if (peek() != '{') return "";
    int d = 0;
    const std::size_t start = p_;
    for (; p_ < s_.size(); ++p_) {
        if (s_[p_] == '\\') {
            ++p_;
            continue;
        }
        if (s_[p_] == '{') ++d;
        if (s_[p_] == '}' && --d == 0) {
            ++p_;
            return s_.substr(start + 1, p_ - start - 2);
        }
    }
    return s_.substr(start + 1);
}

// A pitch code: a letter (after at most one blank), or "{", octave marks
// and a letter, "}". Upper-case letters are those of the bass clef, whose
// voices start their octave count at -2.
bool Decoder::pitch(int& level, bool update) {
    std::size_t q = p_;
    if (q < s_.size() && s_[q] == ' ') ++q;
    int shift = 0;
    bool braced = false;
    if (q < s_.size() && s_[q] == '{') {
        braced = true;
        ++q;
        while (q < s_.size() && (s_[q] == '\'' || s_[q] == '`')) shift += s_[q++] == '\'' ? 1 : -1;
    }
    if (q >= s_.size()) return false;
    const char c = s_[q];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower < 'a' || lower > 'g') return false;
    ++q;
    if (braced) {
        if (q >= s_.size() || s_[q] != '}') return false;
        ++q;
    } else if (q < s_.size() && std::isalpha(static_cast<unsigned char>(s_[q]))) {
        return false;
    }
    p_ = q;
    if (!octset_) {
        lastoct_ = std::isupper(static_cast<unsigned char>(c)) ? -2 : 0;
        octset_ = true;
    }
    const int octave = lastoct_ + shift;
    if (update) lastoct_ = octave;
    level = 7 * (octave + 4) + (lower - 'a') - 1;
    return true;
}

void Decoder::newsegment() {
    if (!pendacc_.empty()) problem("an accidental without a note after it");
    pendacc_.clear();
    octset_ = false;
    out_.nstaff = std::max(out_.nstaff, staff_);
    if (static_cast<int>(out_.twovoices.size()) < staff_) out_.twovoices.resize(static_cast<std::size_t>(staff_), false);
    if (voice_ == 2) out_.twovoices[static_cast<std::size_t>(staff_ - 1)] = true;
}

// A bar ends where the next one's comment stands: it lasts as long as its
// longest voice, the meter's bar when every voice rests through it (a
// centred rest), or its multibar rest's bars.
void Decoder::endbar() {
    double len = 0.0;
    for (auto& [key, v] : voices_) len = std::max(len, v.time);
    if (mbrbars_ > 0) len = static_cast<double>(mbrbars_) * meterlen_;
    else if (len <= 0.0) len = meterlen_;
    barstart_ += len;
    for (auto& [key, v] : voices_) {
        v.time = 0.0;
        v.acc.clear();
        if (!v.chord.empty()) problem("chord notes without a main note at the bar's end");
        v.chord.clear();
    }
    mbrbars_ = 0;
}

void Decoder::barmark() {
    const std::string n = group();
    if (bar_ >= 0) endbar();
    if (!toint(n, bar_)) problem("unreadable bar comment \"" + n + "\"");
}

void Decoder::head(int level, double dur, bool chord) {
    VoiceState& v = cur();
    WrittenNote n;
    n.staff = staff_;
    n.voice = voice_;
    n.bar = bar_;
    n.level = level;
    n.dur = dur;
    n.chord = chord;
    if (chord) {
        v.chord.push_back(n);
        return;
    }
    // The chord is complete: its accidentals go to its heads by level, the
    // way a reader sees them: to the first head at that level written after
    // the accidental, else to the last one before it (a head set off beside
    // the stem can trade places with the main note, its accidental then
    // following it). One at a level without a head (moved up or down) goes
    // to the first head still without one.
    std::vector<WrittenNote*> heads;
    for (WrittenNote& c : v.chord) heads.push_back(&c);
    heads.push_back(&n);
    for (const auto& [alev, code, before] : pendacc_) {
        WrittenNote* to = nullptr;
        for (std::size_t i = before; i < heads.size() && !to; ++i)
            if (heads[i]->acc == 0 && heads[i]->level == alev) to = heads[i];
        for (std::size_t i = std::min(before, heads.size()); i > 0 && !to; --i)
            if (heads[i - 1]->acc == 0 && heads[i - 1]->level == alev) to = heads[i - 1];
        for (WrittenNote* h : heads)
            if (!to && h->acc == 0) to = h;
        if (to)
            to->acc = code;
        else
            problem("more accidentals than note heads");
    }
    pendacc_.clear();
    for (WrittenNote* h : heads) {
        int offset = keyeffect(h->level, key_);
        if (h->acc > 0) {
            offset = accsemitones(h->acc);
            v.acc[h->level] = offset;
        } else if (auto it = v.acc.find(h->level); it != v.acc.end()) {
            offset = it->second;
        }
        h->pitch = naturalpitch(h->level) + offset;
    }
    n.start = barstart_ + v.time;
    n.slurstart = v.slurstart;
    n.slurend = v.slurend;
    v.slurstart = v.slurend = false;
    for (WrittenNote& c : v.chord) {
        c.start = n.start;
        c.dur = dur;
        out_.notes.push_back(c);
    }
    v.chord.clear();
    out_.notes.push_back(n);
    v.time += dur;
}

// \q, \h, \c ... with the stem letter, \wh and \breve without, then the dots
// and the pitch; the dot form "m" repeats the pitch.
bool Decoder::note(const std::string& name) {
    static const std::map<std::string, double> heads = {{"q", 16}, {"h", 32}, {"c", 8}, {"cc", 4},
                                                        {"ccc", 2}, {"cccc", 1}, {"wh", 64}, {"breve", 128}};
    for (const auto& [h, value] : heads) {
        if (!startswith(name, h)) continue;
        std::size_t k = h.size();
        if (h != "wh" && h != "breve") {
            if (k >= name.size() || (name[k] != 'u' && name[k] != 'l')) continue;
            ++k;
        }
        double f = 1.0;
        const std::string dots = name.substr(k);
        if (!dotfactor(dots, f)) continue;
        int level = 0;
        if (!pitch(level)) {
            problem("no pitch after \\" + name);
            return true;
        }
        if (dots == "m") {
            int again = 0;
            (void)pitch(again, false);
        }
        if (grace()) return true;
        head(level, value * f, false);
        return true;
    }
    return false;
}

bool Decoder::rest(const std::string& name) {
    static const std::map<std::string, double> rests = {{"qp", 16},     {"ds", 8},     {"qs", 4},   {"hs", 2},
                                                        {"qqs", 1},     {"hpause", 32}, {"pause", 64},
                                                        {"pausc", 64},  {"PAuse", 128}};
    std::string base = name;
    bool lifted = false;
    if (startswith(base, "lift")) {
        lifted = true;
        base = base.substr(4);
    }
    for (const auto& [r, value] : rests) {
        if (!startswith(base, r)) continue;
        const std::string dots = base.substr(r.size());
        if (dots != "" && dots != "p" && dots != "pp") continue;
        if (lifted && r != "hpause" && r != "pause" && r != "PAuse") continue;
        if (lifted) {
            int lift = 0;
            if (!numarg(lift)) problem("no lift after \\" + name);
        }
        double f = 1.0;
        (void)dotfactor(dots, f);
        // A whole-bar rest fills its bar, however long the bar is.
        if (r != "pausc" && !grace()) cur().time += value * f;
        return true;
    }
    return false;
}

// \ib.. opens a beam with as many levels as b's, \nb.. opens one more level
// at the next note, \tb.. ends a level at the next note (\tbu the beam);
// a beamed note lasts by the levels drawn at it.
bool Decoder::beam(const std::string& name) {
    std::size_t nb = 0;
    const char kind = name.empty() ? ' ' : name[0];
    if ((kind == 'i' || kind == 'n' || kind == 't') && repeated(name, 'b', nb, 1) && name.size() == nb + 2 &&
        (name.back() == 'u' || name.back() == 'l')) {
        int ref = 0;
        if (!numarg(ref)) {
            problem("no beam number after \\" + name);
            return true;
        }
        if (kind == 'i') {
            int level = 0;
            if (!pitch(level)) problem("no height after \\" + name);
            int slope = 0;
            if (!numarg(slope)) {
                if (peek() == '{') skipgroup();
                else problem("no slope after \\" + name);
            }
        }
        if (grace()) return true;
        Beam& b = beams_[ref];
        const int k = static_cast<int>(nb);
        if (kind == 'i') {
            b = Beam{};
            for (int l = 1; l <= k; ++l) b.levels.insert(l);
        } else if (kind == 'n') {
            b.levels.insert(k);
        } else {
            b.ending.insert(k);
        }
        return true;
    }
    if (!startswith(name, "qb")) return false;
    double f = 1.0;
    const std::string dots = name.substr(2);
    if (!dotfactor(dots, f)) return false;
    int ref = 0, level = 0;
    if (!numarg(ref) || !pitch(level)) {
        problem("unreadable \\" + name);
        return true;
    }
    if (dots == "m") {
        int again = 0;
        (void)pitch(again, false);
    }
    if (grace()) return true;
    auto it = beams_.find(ref);
    if (it == beams_.end() || (it->second.levels.empty() && it->second.ending.empty())) {
        problem("a beamed note outside a beam");
        return true;
    }
    Beam& b = it->second;
    int levels = 0;
    if (!b.levels.empty()) levels = *b.levels.rbegin();
    if (!b.ending.empty()) levels = std::max(levels, *b.ending.rbegin());
    head(level, 8.0 / (1 << (levels - 1)) * f, false);
    for (int l : b.ending) b.levels.erase(l);
    if (b.ending.count(1)) beams_.erase(it);
    else b.ending.clear();
    return true;
}

// A chord note: \zq, \zh, \zw (\l.. or \r.. set off to a side) with dots, or
// \zbreve; it sounds with the next main note of the voice.
bool Decoder::chordhead(const std::string& name) {
    if (name.size() < 2 || (name[0] != 'z' && name[0] != 'l' && name[0] != 'r')) return false;
    if (name != "zbreve") {
        if (name[1] != 'q' && name[1] != 'h' && name[1] != 'w') return false;
        double f = 1.0;
        if (!dotfactor(name.substr(2), f) || name.substr(2) == "m") return false;
    }
    int level = 0;
    if (!pitch(level)) {
        problem("no pitch after \\" + name);
        return true;
    }
    if (!grace()) head(level, 0.0, true);
    return true;
}

// \sh, \fl, \na, \dsh, \dfl, each also in the big form and the "c" form;
// it belongs to the next note head of the voice.
bool Decoder::accidental(const std::string& name) {
    static const std::map<std::string, int> codes = {{"fl", 1}, {"sh", 2}, {"na", 3}, {"dfl", 5}, {"dsh", 6}};
    std::string base = name;
    if (startswith(base, "big")) base = base.substr(3);
    if (startswith(base, "c") && codes.count(base.substr(1))) base = base.substr(1);
    auto it = codes.find(base);
    if (it == codes.end()) return false;
    int level = 0;
    if (!pitch(level)) {
        problem("no pitch after \\" + name);
        return true;
    }
    if (!grace()) pendacc_.push_back({level, it->second, cur().chord.size()});
    return true;
}

// Slurs, ties, ornaments and trills: their pitch codes move the octave
// state; slur and tie marks are remembered for the next note.
bool Decoder::decoration(const std::string& name) {
    static const std::set<std::string> ornaments = {
        "lpn",  "mtr",  "shake", "mordent", "xtr",         "ptr",         "upz",    "uppz",  "fermataup",
        "Fermataup", "lpz", "ust", "lst",   "rpn",         "fermatadown", "Fermatadown", "esharp", "eflat",
        "enat", "usf",  "lsf",   "usfz",    "qsharp",      "qflat",       "qnat",   "qedit", "Trille",
        "trille"};
    const bool start = name == "islurd" || name == "isluru" || name == "isd" || name == "isu";
    const bool end = name == "tslur" || name == "ts";
    int level = 0;
    if (start || end) {
        int number = 0;
        // The pieces of a slur broken at a system break brace a pitch code
        // that may have braces of its own: \tslur0{{'a}}.
        bool read = numarg(number);
        const bool wrapped = read && peek() == '{' && p_ + 1 < s_.size() && s_[p_ + 1] == '{';
        if (wrapped) ++p_;
        read = read && pitch(level);
        if (read && wrapped) {
            read = peek() == '}';
            if (read) ++p_;
        }
        if (!read) problem("unreadable \\" + name);
        if (ingroup_ && !grace()) (start ? cur().slurstart : cur().slurend) = true;
        return true;
    }
    if (name == "zcharnote") {
        if (!pitch(level) && peek() == '{') skipgroup();
        return true;
    }
    if (ornaments.count(name)) {
        if (!pitch(level)) problem("no pitch after \\" + name);
        return true;
    }
    // Grace-note heads outside the chord forms: \grcu, \zcu, \zccl, \zqb0.
    std::size_t nc = 0;
    if ((startswith(name, "grc") && name.size() == 4) ||
        (startswith(name, "z") && repeated(name, 'c', nc, 1) && name.size() == nc + 2 &&
         (name.back() == 'u' || name.back() == 'l'))) {
        if (!pitch(level)) problem("no pitch after \\" + name);
        return true;
    }
    if (name == "zqb") {
        int ref = 0;
        if (!numarg(ref) || !pitch(level)) problem("unreadable \\" + name);
        return true;
    }
    return false;
}

// \def\name...{body}: the body is not read, but the one for the next bar
// line tells a multibar rest and its length.
void Decoder::definition() {
    if (peek() != '\\') return;
    ++p_;
    const std::string name = controlword();
    while (p_ < s_.size() && peek() != '{') ++p_;
    const std::string text = group();
    if (name != "atnextbar") return;
    const std::size_t at = text.find("\\mbrest");
    if (at == std::string::npos) return;
    std::size_t q = at + 7;
    if (q < text.size() && std::isdigit(static_cast<unsigned char>(text[q]))) {
        mbrbars_ = text[q] - '0';
    } else if (q < text.size() && text[q] == '{') {
        mbrbars_ = std::atoi(text.c_str() + q + 1);
    } else {
        problem("unreadable \\mbrest");
    }
}

void Decoder::macro(const std::string& name) {
    if (name == "qtvbarcount") return barmark();
    static const std::set<std::string> groups = {"notes", "Notes", "NOtes", "NOTes", "NOTEs", "NOTES", "znotes"};
    if (groups.count(name) || name == "pnotes") {
        if (name == "pnotes") skipgroup();
        ingroup_ = true;
        staff_ = 1;
        voice_ = 1;
        newsegment();
        return;
    }
    if (name == "en") {
        newsegment();
        ingroup_ = false;
        return;
    }
    if (name == "nextvoice") {
        voice_ = 2;
        newsegment();
        return;
    }
    if (name == "generalsignature") {
        const std::string k = group();
        if (!toint(k, key_)) problem("unreadable key \"" + k + "\"");
        return;
    }
    if (name == "meterfrac") {
        int num = 0, den = 0;
        if (toint(group(), num) && toint(group(), den) && den > 0) meterlen_ = num * 64 / den;
        return;
    }
    if (name == "def") return definition();
    if (name == "let") {
        for (int i = 0; i < 2 && peek() == '\\'; ++i) {
            ++p_;
            (void)controlword();
        }
        return;
    }
    if (name == "settiny") {
        tiny_ = true;
        return;
    }
    if (name == "resetsize") {
        tiny_ = false;
        return;
    }
    if (name == "shlft" || name == "gaft") {
        int n = 0;
        if (!numarg(n)) skipgroup();
        if (peek() == '{') gracegroups_.push_back(depth_ + 1);
        return;
    }
    if (name == "xnum" || name == "xnumt" || name == "ovbkt" || name == "unbkt" || name == "triolet" ||
        name == "xtuplet") {
        problem("xtuplets are not decoded (\\" + name + ")");
        return;
    }
    if (!ingroup_) {
        (void)(decoration(name));
        return;
    }
    if (note(name) || rest(name) || beam(name) || chordhead(name) || accidental(name) || decoration(name)) return;
}

Decoded Decoder::run() {
    while (p_ < s_.size()) {
        const char c = s_[p_];
        if (c == '\\') {
            ++p_;
            macro(controlword());
        } else if (c == '{') {
            ++depth_;
            ++p_;
        } else if (c == '}') {
            if (!gracegroups_.empty() && gracegroups_.back() == depth_) gracegroups_.pop_back();
            --depth_;
            ++p_;
        } else if ((c == '|' || c == '&') && ingroup_) {
            ++staff_;
            voice_ = 1;
            newsegment();
            ++p_;
        } else {
            ++p_;
        }
    }
    if (bar_ >= 0) endbar();
    return out_;
}

}  // namespace

Decoded decodetex(const std::string& tex) { return Decoder(tex).run(); }

std::vector<SoundingNote> midinotes(const std::vector<std::string>& csv) {
    std::vector<SoundingNote> notes;
    std::map<std::pair<int, int>, std::vector<std::size_t>> open;  // (track, pitch) -> notes still sounding
    for (const std::string& line : csv) {
        std::istringstream in(line);
        std::vector<std::string> f;
        for (std::string x; std::getline(in, x, ',');) {
            x.erase(0, x.find_first_not_of(' '));
            f.push_back(x);
        }
        if (f.size() < 6 || (f[2] != "Note_on_c" && f[2] != "Note_off_c")) continue;
        const int track = std::stoi(f[0]) - 2, tick = std::stoi(f[1]), pitch = std::stoi(f[4]);
        const bool on = f[2] == "Note_on_c" && std::stoi(f[5]) > 0;
        auto& q = open[{track, pitch}];
        if (on) {
            q.push_back(notes.size());
            notes.push_back({track, tick, 0, pitch});
        } else if (!q.empty()) {
            notes[q.front()].dur = tick - notes[q.front()].tick;
            q.erase(q.begin());
        }
    }
    return notes;
}

namespace {

using Key = std::tuple<int, int, int>;  // tick, pitch, duration

std::string show(const Key& k) {
    return "tick " + std::to_string(std::get<0>(k)) + " pitch " + std::to_string(std::get<1>(k)) + " for " +
           std::to_string(std::get<2>(k));
}

int ticks(double units) { return static_cast<int>(std::lround(units * 15.0)); }

}  // namespace

std::vector<std::string> compare(const Decoded& written, const std::vector<SoundingNote>& sounding, int gap) {
    std::vector<std::string> diffs;
    for (const std::string& p : written.problems) diffs.push_back("TeX: " + p);
    // Tracks by the MIDI writer's order: the last staff first, a second
    // voice before the first.
    std::map<std::pair<int, int>, int> track;
    int ntracks = 0;
    for (int s = written.nstaff; s >= 1; --s) {
        if (written.twovoices[static_cast<std::size_t>(s - 1)]) track[{s, 2}] = ntracks++;
        track[{s, 1}] = ntracks++;
    }
    std::vector<std::vector<WrittenNote>> bytrack(static_cast<std::size_t>(ntracks));
    for (const WrittenNote& n : written.notes) bytrack[static_cast<std::size_t>(track.at({n.staff, n.voice}))].push_back(n);
    std::vector<std::vector<Key>> heard(static_cast<std::size_t>(ntracks));
    for (const SoundingNote& n : sounding) {
        if (n.track < 0 || n.track >= ntracks) {
            diffs.push_back("MIDI: a note on track " + std::to_string(n.track) + ", which no voice owns");
            continue;
        }
        heard[static_cast<std::size_t>(n.track)].push_back({n.tick, n.pitch, n.dur});
    }
    for (int t = 0; t < ntracks; ++t) {
        auto& notes = bytrack[static_cast<std::size_t>(t)];
        std::stable_sort(notes.begin(), notes.end(),
                         [](const WrittenNote& a, const WrittenNote& b) { return a.start < b.start - 1e-6; });
        auto& midi = heard[static_cast<std::size_t>(t)];
        std::sort(midi.begin(), midi.end());
        const std::set<Key> midiset(midi.begin(), midi.end());
        // A slur or tie mark between two notes of one level that follow each
        // other: they are one sounding note when the MIDI file has it so.
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (notes[i].chord || !notes[i].slurstart) continue;
            std::size_t j = i + 1;
            while (j < notes.size() && notes[j].chord) ++j;
            if (j >= notes.size()) continue;
            const WrittenNote &a = notes[i], &b = notes[j];
            if (!b.slurend || b.acc != 0 || a.level != b.level || std::fabs(a.start + a.dur - b.start) > 1e-6) continue;
            if (!midiset.count({ticks(a.start), a.pitch, ticks(a.dur + b.dur) - gap})) continue;
            notes[i].dur += b.dur;
            notes[i].slurstart = b.slurstart;
            notes.erase(notes.begin() + static_cast<long>(j));
            --i;
        }
        std::vector<Key> expected;
        for (const WrittenNote& n : notes) expected.push_back({ticks(n.start), n.pitch, ticks(n.dur) - gap});
        std::sort(expected.begin(), expected.end());
        const std::string where = "track " + std::to_string(t) + ": ";
        std::vector<Key> onlytex, onlymidi;
        std::set_difference(expected.begin(), expected.end(), midi.begin(), midi.end(), std::back_inserter(onlytex));
        std::set_difference(midi.begin(), midi.end(), expected.begin(), expected.end(), std::back_inserter(onlymidi));
        for (const Key& k : onlytex) diffs.push_back(where + "written, not heard: " + show(k));
        for (const Key& k : onlymidi) diffs.push_back(where + "heard, not written: " + show(k));
    }
    return diffs;
}

}  // namespace texdecode
