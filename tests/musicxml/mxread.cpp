/*
 * Turns a MusicXML text into the note list of the TeX decoder and finds where two such lists
 * differ. readmusicxml parses the text and hands each part to readpart, which walks the measures
 * and gives notes whose staff counts from the top of that part. readmusicxml then renumbers the
 * staves over the whole score, which needs the staff counts of the parts below. Times are held in
 * units of 16 to the quarter note, and 15 MIDI ticks make one unit, so a quarter is 240 ticks.
 * comparewritten rounds both lists to ticks before it compares them.
 */
#include "musicxml/mxread.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace mxread {

namespace {

int stepindex(const std::string& step) {
    static const std::string steps = "CDEFGAB";
    const auto p = steps.find(step);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int acccode(const std::string& a) {
    if (a == "flat") return 1;
    if (a == "sharp") return 2;
    if (a == "natural") return 3;
    if (a == "flat-flat") return 5;
    if (a == "double-sharp") return 6;
    return 0;
}

// The tolerance absorbs the rounding of the division by the divisions. A triplet eighth lasts 16/3
// units, which is 80 ticks and passes; a seventh of a quarter is 240/7 ticks and does not.
bool wholeticks(double units) { return std::fabs(units * 15.0 - std::round(units * 15.0)) < 1e-6; }

struct PartNotes {
    int staves = 1;
    std::vector<texdecode::WrittenNote> notes;  // staff within the part for now
};

PartNotes readpart(const pugi::xml_node& part, Read& r) {
    static constexpr int semis[7] = {0, 2, 4, 5, 7, 9, 11};
    PartNotes out;
    // Kept outside the measure loop because a divisions value stays in force until another one
    // replaces it.
    double divisions = 16.0;
    double measurestart = 0.0;
    for (pugi::xml_node m : part.children("measure")) {
        double pos = 0.0, reach = 0.0, laststart = 0.0;
        const int bar = m.attribute("number").as_int();
        for (pugi::xml_node e : m.children()) {
            const std::string name = e.name();
            if (name == "attributes") {
                if (e.child("divisions")) divisions = e.child("divisions").text().as_double();
                if (e.child("staves")) out.staves = e.child("staves").text().as_int();
            } else if (name == "backup" || name == "forward") {
                const double d = e.child("duration").text().as_double() * 16.0 / divisions;
                pos += name == "backup" ? -d : d;
                // reach keeps the furthest point of the measure, since a backup or a short last
                // voice can leave pos before the bar's end.
                reach = std::max(reach, pos);
            } else if (name == "note") {
                const double d = e.child("duration").text().as_double() * 16.0 / divisions;
                // A grace note takes no time, so it leaves before pos or laststart can change.
                if (e.child("grace")) continue;
                const bool chord = static_cast<bool>(e.child("chord"));
                // A chord note shares the start of the note before it, whose duration has already
                // moved pos on.
                const double start = chord ? laststart : pos;
                if (!chord) {
                    laststart = pos;
                    pos += d;
                    reach = std::max(reach, pos);
                }
                if (!wholeticks(measurestart + start) || !wholeticks(d)) r.fractionalticks = true;
                // Rests are dropped only here, after they have advanced pos and had their ticks
                // checked.
                if (e.child("rest")) {
                    if (std::string(e.attribute("print-object").value()) == "no") r.blankrests = true;
                    continue;
                }
                const pugi::xml_node p = e.child("pitch");
                const int step = stepindex(p.child_value("step"));
                const int octave = p.child("octave").text().as_int();
                const int alter = p.child("alter").text().as_int();
                texdecode::WrittenNote n;
                n.staff = e.child("staff") ? e.child("staff").text().as_int() : 1;
                n.voice = (e.child("voice").text().as_int() - 1) % 4 + 1;
                n.bar = bar;
                n.start = measurestart + start;
                n.dur = d;
                // Level counts scale steps and ignores the alteration, while pitch counts
                // semitones. F sharp in octave 4 has step 3, so its level is 3 + 1 + 28 = 32 and
                // its pitch 60 + 5 + 1 = 66.
                n.level = step + 1 + 7 * octave;
                n.acc = acccode(e.child_value("accidental"));
                n.pitch = 12 * (octave + 1) + semis[std::max(step, 0)] + alter;
                n.chord = chord;
                // A note in the middle of a tied chain carries both a stop and a start, so both
                // flags can be set.
                for (pugi::xml_node t : e.children("tie")) {
                    if (std::string(t.attribute("type").value()) == "start") n.slurstart = true;
                    if (std::string(t.attribute("type").value()) == "stop") n.slurend = true;
                }
                if (step < 0) r.error = "a pitch without a step in measure " + std::to_string(bar);
                out.notes.push_back(n);
            }
        }
        // With a full voice of 64 units, a backup of 64 and a second voice of 32, pos ends at 32
        // but the next measure must start 64 later.
        measurestart += reach;
    }
    return out;
}

}  // namespace

Read readmusicxml(const std::string& text) {
    Read r;
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_doctype);
    if (!ok) {
        r.error = ok.description();
        return r;
    }
    const pugi::xml_node score = doc.child("score-partwise");
    if (!score) {
        r.error = "no score-partwise element";
        return r;
    }
    r.wellformed = true;
    std::vector<PartNotes> parts;
    for (pugi::xml_node part : score.children("part")) parts.push_back(readpart(part, r));
    // The last part holds the lowest staves; a part's first staff is its top one.
    int below = 0;
    // Runs from the last part up. With a two-staff part above a one-staff part, the lower part's
    // staff becomes 1, then the upper part's staff 2 becomes 1 + 2 - 2 + 1 = 2 and its staff 1
    // becomes 3.
    for (std::size_t k = parts.size(); k-- > 0;) {
        for (texdecode::WrittenNote n : parts[k].notes) {
            n.staff = below + parts[k].staves - n.staff + 1;
            r.notes.notes.push_back(n);
        }
        below += parts[k].staves;
    }
    r.notes.nstaff = below;
    r.notes.twovoices.assign(static_cast<std::size_t>(below), false);
    for (const auto& n : r.notes.notes)
        if (n.voice == 2 && n.staff >= 1 && n.staff <= below) r.notes.twovoices[static_cast<std::size_t>(n.staff - 1)] = true;
    return r;
}

// Accidental signs and ties are not part of the key, so they raise no difference. A note that
// differs in one field gives two lines, one from each side.
std::vector<std::string> comparewritten(const texdecode::Decoded& xml, const texdecode::Decoded& tex) {
    using Key = std::tuple<int, int, long, long, int, int>;
    auto keys = [](const texdecode::Decoded& d) {
        // A multiset keeps equal notes apart: two in one list against one in the other leave one
        // difference. Its sorted order is also what set_difference requires.
        std::multiset<Key> k;
        for (const auto& n : d.notes)
            k.insert({n.staff, n.voice, std::lround(n.start * 15.0), std::lround(n.dur * 15.0), n.level, n.pitch});
        return k;
    };
    const auto a = keys(xml), b = keys(tex);
    auto show = [](const Key& k) {
        return "staff " + std::to_string(std::get<0>(k)) + " voice " + std::to_string(std::get<1>(k)) + " at tick " +
               std::to_string(std::get<2>(k)) + " for " + std::to_string(std::get<3>(k)) + ": level " +
               std::to_string(std::get<4>(k)) + ", pitch " + std::to_string(std::get<5>(k));
    };
    std::vector<std::string> diffs;
    for (const std::string& p : tex.problems) diffs.push_back("TeX: " + p);
    std::vector<Key> onlyxml, onlytex;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyxml));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlytex));
    for (const Key& k : onlyxml) diffs.push_back("in the MusicXML, not the TeX: " + show(k));
    for (const Key& k : onlytex) diffs.push_back("in the TeX, not the MusicXML: " + show(k));
    return diffs;
}

}  // namespace mxread
