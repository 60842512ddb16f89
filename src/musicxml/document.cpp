/*
 * Turns a filled MusicXmlState into the text of a partwise MusicXML document. Control starts in
 * musicxmldocument, which takes a time grid from musicxmldivisions, stores it in the Writer and
 * then writes the header and the parts measure by measure. A measure hands its voices to voice,
 * which writes what goes before, at and after a note and reports how far it got, so that the next
 * voice can be backed up to the bar's start. The methods append to one shared XmlWriter, so call
 * order is element order and an open needs its close. The grid must be set before the first
 * duration is written.
 */
#include "document.h"

#include <numeric>

#include "../include/job.h"
#include "../include/score.h"
#include "record.h"
#include "xmlwriter.h"

namespace qtv {

namespace {

// Units are time units, 16 to a quarter. A value outside the table, such as the 0 of a note whose
// length fits no written value, gives an empty string, and note then leaves the type element out.
std::string typename_(int units) {
    switch (units) {
        case 128: return "breve";
        case 64: return "whole";
        case 32: return "half";
        case 16: return "quarter";
        case 8: return "eighth";
        case 4: return "16th";
        case 2: return "32nd";
        case 1: return "64th";
        default: return "";
    }
}

// Codes 3 and 7 both name the natural. Codes without a name, 0 among them, give an empty string,
// which the callers take as no accidental element.
std::string accidentalname(int code) {
    switch (code) {
        case 1: return "flat";
        case 2: return "sharp";
        case 3:
        case 7: return "natural";
        case 5: return "flat-flat";
        case 6: return "double-sharp";
        default: return "";
    }
}

// The note value of a meter denominator written as a duration digit; 0 when
// it has none MusicXML can show.
int beattype(int digit) {
    // With 64 units to a whole note, 64 / units is the denominator: 16 units give 4 and 8 units
    // give 8. A breve of 128 units fails the range test and yields 0, and attributes then writes
    // no time signature.
    const int units = durtable(digit);
    return units >= 1 && units <= 64 ? 64 / units : 0;
}

struct Writer {
    XmlWriter x;
    std::int64_t lcm = 1;  // time units are divided by this many

    // One time unit is lcm divisions long, so with lcm 3 a time of 16/3 becomes 16 and a time of 8
    // becomes 24. The division by r.den comes first and is exact only when r.den divides lcm.
    std::int64_t divs(Ratio r) const { return r.num * (lcm / r.den); }

    void pitch(const MxHead& h) {
        static const char steps[] = "CDEFGAB";
        const int l = h.level - 1;
        // Level 1 is the C of octave 0, so level 29 gives l = 28, step C and octave 4. Adding 7
        // before the second remainder keeps the step in 0 to 6 for negative levels too: level 0
        // becomes B of octave -1, because l - step is then an exact multiple of 7.
        const int step = ((l % 7) + 7) % 7;
        const int octave = (l - step) / 7;
        x.open("pitch");
        x.leaf("step", std::string(1, steps[step]));
        if (h.alter != 0) x.leaf("alter", h.alter);
        x.leaf("octave", octave);
        x.close();
    }

    void clef(const MxClef& c, int staves) {
        const MxClefSign s = clefsign(c.midlevel);
        x.open("clef", staves > 1 ? XmlAttrs{{"number", std::to_string(c.staff)}} : XmlAttrs{});
        x.leaf("sign", std::string(1, s.sign));
        x.leaf("line", s.line);
        x.close();
    }

    void key(int fifths) {
        x.open("key");
        x.leaf("fifths", fifths);
        x.close();
    }

    void attributes(const MxMeasure& m, int staves) {
        const bool time = m.timenum > 0 && beattype(m.timeden) > 0;
        // A key of 99 means that no key is to be shown here. A plain measure that changes nothing
        // leaves before the element is opened.
        if (!m.divisions && m.key == 99 && !time && m.clefs.empty() && m.multirest == 0) return;
        // The MusicXML schema fixes the order of the children: divisions, key, time, staves, clef,
        // measure-style. A new item has to go in at its place in that sequence.
        x.open("attributes");
        if (m.divisions) x.leaf("divisions", 16 * lcm);
        if (m.key != 99) key(m.key);
        if (time) {
            x.open("time");
            x.leaf("beats", m.timenum);
            x.leaf("beat-type", beattype(m.timeden));
            x.close();
        }
        if (m.staves > 1) x.leaf("staves", m.staves);
        for (const MxClef& c : m.clefs) clef(c, staves);
        if (m.multirest > 1) {
            x.open("measure-style");
            x.leaf("multiple-rest", m.multirest);
            x.close();
        }
        x.close();
    }

    void direction(const MxDirection& d, const MxVoice& v, int staves) {
        x.open("direction", {{"placement", d.below ? "below" : "above"}});
        x.open("direction-type");
        // One direction carries one kind of content, tested in the order segno, dynamic, words.
        // Whatever has none of these is written as a wedge, so a wedge's type and number must be
        // filled in by then.
        if (d.segno) {
            x.empty("segno");
        } else if (!d.dynamic.empty()) {
            x.open("dynamics");
            x.empty(d.dynamic);
            x.close();
        } else if (!d.words.empty()) {
            x.leaf("words", d.words);
        } else {
            x.empty("wedge", {{"type", d.wedge}, {"number", std::to_string(d.wedgenumber)}});
        }
        x.close();
        x.leaf("voice", v.voice);
        if (staves > 1) x.leaf("staff", v.staff);
        x.close();
    }

    // One stack of figures, its places from the top down.
    void figuredbass(const std::vector<MxFigure>& places, Ratio length) {
        if (places.empty()) return;
        x.open("figured-bass");
        for (const MxFigure& f : places) {
            // An empty place still gets a figure element, because the position in the stack is
            // told by counting figures; skipping it would move the lower figures up.
            if (f.prefix.empty() && f.number.empty() && !f.line) {
                x.empty("figure");
                continue;
            }
            x.open("figure");
            if (!f.prefix.empty()) x.leaf("prefix", f.prefix);
            if (!f.number.empty()) x.leaf("figure-number", f.number);
            // The extend type is set once figurelines has joined the stacks. A line that found no
            // figure to hold keeps an empty type and is written as a bare extend.
            if (!f.extend.empty()) x.empty("extend", {{"type", f.extend}});
            else if (f.line) x.empty("extend");
            x.close();
        }
        if (length.num > 0) x.leaf("duration", divs(length));
        x.close();
    }

    void figures(const MxNote& n) {
        for (std::size_t i = 0; i < n.figures.size(); ++i) {
            // A figure lasts until the next one of the note, the last to the
            // note's end.
            const Ratio until = i + 1 < n.figures.size() ? n.figures[i + 1].at : n.dur;
            const Ratio length = until - n.figures[i].at;
            // A lone stack at the start of its note passes 0, and figuredbass then omits the
            // duration. For a note of 16 with stacks at 0 and 8, both are written with a length of
            // 8; a single stack at 4 gets 12.
            figuredbass(n.figures[i].places, i + 1 < n.figures.size() || n.figures[i].at.num > 0 ? length : Ratio(0));
        }
    }

    void grace(const MxGrace& g, const MxVoice& v, int staves) {
        x.open("note");
        // Grace notes have no duration element and do not move the voice's time, which is why
        // voice adds nothing to its position for them.
        x.empty("grace", g.slash ? XmlAttrs{{"slash", "yes"}} : XmlAttrs{});
        pitch(g.head);
        x.leaf("voice", v.voice);
        x.leaf("type", typename_(g.typeunits));
        if (const std::string a = accidentalname(g.head.acc); !a.empty()) x.leaf("accidental", a);
        x.leaf("stem", g.up ? "up" : "down");
        if (staves > 1) x.leaf("staff", v.staff);
        for (std::size_t l = 0; l < g.beams.size(); ++l)
            x.leaf("beam", g.beams[l], {{"number", std::to_string(l + 1)}});
        if (g.slurstart || g.slurstop) {
            x.open("notations");
            x.empty("slur", {{"type", g.slurstart ? "start" : "stop"}, {"number", std::to_string(g.slurnumber)}});
            x.close();
        }
        x.close();
    }

    // Called once per head. Ties and the arpeggio sign are written at the head in question, while
    // slurs, tuplets, ornaments, articulations and the fermata belong to the whole chord and go on
    // head 0.
    void notations(const MxNote& n, std::size_t h) {
        const bool main = h == 0;
        // A rest has no heads but can still carry a fermata or a tuplet end, so the pointer may be
        // null here.
        const MxHead* head = n.heads.empty() ? nullptr : &n.heads[h];
        const bool tied = head && (head->tiestart || head->tiestop);
        const bool any = tied || n.arpeggiate ||
                         (main && (!n.slurs.empty() || n.tupletstart || n.tupletstop || !n.ornaments.empty() ||
                                   !n.otherornaments.empty() || n.wavystart || n.wavystop ||
                                   !n.articulations.empty() || !n.fermata.empty()));
        if (!any) return;
        x.open("notations");
        if (head && head->tiestop) x.empty("tied", {{"type", "stop"}});
        if (head && head->tiestart) x.empty("tied", {{"type", "start"}});
        if (main) {
            // Stops are written before starts because a slur that ends on a note frees its number,
            // and one that starts on the same note may take that number again.
            for (const auto& [number, start] : n.slurs)
                if (!start) x.empty("slur", {{"type", "stop"}, {"number", std::to_string(number)}});
            for (const auto& [number, start] : n.slurs)
                if (start) x.empty("slur", {{"type", "start"}, {"number", std::to_string(number)}});
            if (n.tupletstop) x.empty("tuplet", {{"type", "stop"}});
            if (n.tupletstart) {
                XmlAttrs a{{"type", "start"}};
                if (!n.tupletnumber) a.emplace_back("show-number", "none");
                x.empty("tuplet", a);
            }
            std::vector<std::string> marks;
            bool orn = false;
            for (const std::string& o : n.ornaments) {
                // Recorded ornaments share one list, and those with this 16-character prefix are
                // accidental marks. They are set aside here and written after the fermata, outside
                // the ornaments element, which is not opened for them alone.
                if (o.rfind("accidental-mark:", 0) == 0) marks.push_back(o.substr(16));
                else orn = true;
            }
            if (orn || !n.otherornaments.empty() || n.wavystart || n.wavystop) {
                x.open("ornaments");
                for (const std::string& o : n.ornaments)
                    if (o.rfind("accidental-mark:", 0) != 0) x.empty(o);
                // Start comes before stop so that a wavy line covering a single note is opened and
                // closed in the right order.
                if (n.wavystart) x.empty("wavy-line", {{"type", "start"}});
                if (n.wavystop) x.empty("wavy-line", {{"type", "stop"}});
                for (const std::string& o : n.otherornaments) x.leaf("other-ornament", o, {{"placement", "above"}});
                x.close();
            }
            if (!n.articulations.empty()) {
                x.open("articulations");
                for (const std::string& a : n.articulations) x.empty(a);
                x.close();
            }
            if (!n.fermata.empty()) x.empty("fermata", {{"type", n.fermata}});
            // An editorial accidental in parentheses is marked "(" in front.
            for (const std::string& m : marks) {
                XmlAttrs a;
                if (m[0] == '(') a.emplace_back("parentheses", "yes");
                a.emplace_back("placement", "above");
                x.leaf("accidental-mark", m[0] == '(' ? m.substr(1) : m, a);
            }
        }
        if (n.arpeggiate) x.empty("arpeggiate");
        x.close();
    }

    void note(const MxNote& n, const MxVoice& v, int staves) {
        // A rest is written once although its head list is empty. For a chord the heads are
        // written as successive note elements, where those after the first carry a chord element
        // and so sound together with it instead of following it.
        const std::size_t heads = n.rest ? 1 : n.heads.size();
        for (std::size_t h = 0; h < heads; ++h) {
            x.open("note", n.hidden ? XmlAttrs{{"print-object", "no"}} : XmlAttrs{});
            if (h > 0) x.empty("chord");
            if (n.rest) x.empty("rest", n.measurerest ? XmlAttrs{{"measure", "yes"}} : XmlAttrs{});
            else pitch(n.heads[h]);
            x.leaf("duration", divs(n.dur));
            if (!n.rest && n.heads[h].tiestop) x.empty("tie", {{"type", "stop"}});
            if (!n.rest && n.heads[h].tiestart) x.empty("tie", {{"type", "start"}});
            x.leaf("voice", v.voice);
            // A rest that fills the measure gets neither type nor dots, since its length is the
            // bar's whatever the meter is.
            if (const std::string t = typename_(n.typeunits); !t.empty() && !n.measurerest) x.leaf("type", t);
            for (int d = 0; d < n.dots && !n.measurerest; ++d) x.empty("dot");
            if (!n.rest)
                if (const std::string a = accidentalname(n.heads[h].acc); !a.empty()) x.leaf("accidental", a);
            if (n.actual > 0 && n.normal > 0) {
                x.open("time-modification");
                x.leaf("actual-notes", n.actual);
                x.leaf("normal-notes", n.normal);
                x.close();
            }
            if (n.stem == 'u' || n.stem == 'd') x.leaf("stem", n.stem == 'u' ? "up" : "down");
            if (!n.rest && n.heads[h].parentheses) x.leaf("notehead", "normal", {{"parentheses", "yes"}});
            if (staves > 1) x.leaf("staff", v.staff);
            // Beams belong to the stem, so the first head carries them for the whole chord. Level
            // 1 is the outermost beam.
            if (h == 0)
                for (std::size_t l = 0; l < n.beams.size(); ++l)
                    x.leaf("beam", n.beams[l], {{"number", std::to_string(l + 1)}});
            notations(n, h);
            x.close();
        }
    }

    void midbarline(const MxNote& n) {
        // When a repeat ends and another starts at the same point, two middle bar lines are
        // written, the backward one first.
        if (n.midbackward) {
            x.open("barline", {{"location", "middle"}});
            x.leaf("bar-style", "light-heavy");
            x.empty("repeat", {{"direction", "backward"}});
            x.close();
        }
        if (n.midforward) {
            x.open("barline", {{"location", "middle"}});
            x.leaf("bar-style", "heavy-light");
            x.empty("repeat", {{"direction", "forward"}});
            x.close();
        }
        if (!n.midstyle.empty()) {
            x.open("barline", {{"location", "middle"}});
            x.leaf("bar-style", n.midstyle);
            x.close();
        }
    }

    void midattributes(const MxNote& n, const MxVoice& v, int staves) {
        // Here 99 stands for no key change and 0 for no clef change. The clef is given the staff
        // of the voice being written.
        if (n.keybefore == 99 && n.clefbefore == 0) return;
        x.open("attributes");
        if (n.keybefore != 99) key(n.keybefore);
        if (n.clefbefore != 0) clef(MxClef{v.staff, n.clefbefore}, staves);
        x.close();
    }

    // The notes of a voice; returns how far they reach into the measure.
    Ratio voice(const MxVoice& v, int staves) {
        Ratio at(0);
        for (const MxNote& n : v.notes) {
            // A gap before a note is bridged with a forward: if the position is 16 and the note
            // starts at 24, the forward lasts 8 units. Without it the note would sound too early.
            if (at < n.start) {
                x.open("forward");
                x.leaf("duration", divs(n.start - at));
                x.close();
                at = n.start;
            }
            // Bar line, key or clef, directions, figures and leading graces must come before the
            // note, because a reader places them at the current time and the note itself moves
            // that time on.
            midbarline(n);
            midattributes(n, v, staves);
            for (const MxDirection& d : n.directions) direction(d, v, staves);
            figures(n);
            for (const MxGrace& g : n.gracebefore) grace(g, v, staves);
            note(n, v, staves);
            for (const MxGrace& g : n.graceafter) grace(g, v, staves);
            at = at + n.dur;
        }
        // This is the distance covered, not the bar length; a voice that stops early returns less,
        // and the backup after it must be just as long.
        return at;
    }

    void leftbarline(const MxMeasure& m) {
        if (!m.repeatforward && m.endingstart.empty()) return;
        x.open("barline", {{"location", "left"}});
        if (m.repeatforward) x.leaf("bar-style", "heavy-light");
        if (!m.endingstart.empty()) x.leaf("ending", m.endingstart, {{"number", m.endingnumber}, {"type", "start"}});
        if (m.repeatforward) x.empty("repeat", {{"direction", "forward"}});
        x.close();
    }

    void rightbarline(const MxMeasure& m) {
        if (!m.repeatbackward && m.rightstyle.empty() && m.endingstop.empty()) return;
        x.open("barline", {{"location", "right"}});
        // A repeat fixes the bar style itself and so wins over a recorded right style.
        if (m.repeatbackward) x.leaf("bar-style", "light-heavy");
        else if (!m.rightstyle.empty()) x.leaf("bar-style", m.rightstyle);
        if (!m.endingstop.empty()) x.empty("ending", {{"number", m.endingstopnumber}, {"type", m.endingstop}});
        if (m.repeatbackward) x.empty("repeat", {{"direction", "backward"}});
        x.close();
    }

    void measure(const MxMeasure& m, int staves) {
        XmlAttrs a{{"number", m.number}};
        if (m.implicit) a.emplace_back("implicit", "yes");
        x.open("measure", a);
        if (m.newpage) x.empty("print", {{"new-page", "yes"}});
        else if (m.newsystem) x.empty("print", {{"new-system", "yes"}});
        leftbarline(m);
        attributes(m, staves);
        Ratio reach(0);
        for (std::size_t i = 0; i < m.voices.size(); ++i) {
            // Time in a measure runs on from voice to voice, so the previous voice is undone
            // before the next one is written. A voice that covered nothing needs no backup, and a
            // zero one is not written.
            if (i > 0 && reach.num > 0) {
                x.open("backup");
                x.leaf("duration", divs(reach));
                x.close();
            }
            reach = voice(m.voices[i], staves);
        }
        rightbarline(m);
        x.close();
    }

    void header(const MusicXmlState& mx) {
        if (!mx.title.empty()) {
            x.open("work");
            x.leaf("work-title", mx.title);
            x.close();
        }
        x.open("identification");
        if (!mx.composer.empty()) x.leaf("creator", mx.composer, {{"type", "composer"}});
        x.open("encoding");
        x.leaf("software", std::string("qtv ") + kVersion);
        x.close();
        x.close();
        if (!mx.title.empty()) {
            x.open("credit", {{"page", "1"}});
            x.leaf("credit-type", "title");
            x.leaf("credit-words", mx.title);
            x.close();
        }
        if (!mx.composer.empty()) {
            x.open("credit", {{"page", "1"}});
            x.leaf("credit-type", "composer");
            x.leaf("credit-words", mx.composer);
            x.close();
        }
        x.open("part-list");
        for (std::size_t p = 0; p < mx.parts.size(); ++p) {
            // The id is the part's position plus one and has to match the id musicxmldocument
            // gives the part element, so both must run over mx.parts in the same order.
            x.open("score-part", {{"id", "P" + std::to_string(p + 1)}});
            x.leaf("part-name", mx.parts[p].name);
            x.close();
        }
        x.close();
    }
};

void addden(std::int64_t& l, Ratio r) { l = std::lcm(l, r.den); }

}  // namespace

// Starts and lengths are whole units or fractions of them. Three notes sharing 16 units last 16/3
// each, so the denominators give 3 and the result is 48 divisions per quarter, 16 for each note. A
// score without notes gives 16.
std::int64_t musicxmldivisions(const MusicXmlState& mx) {
    std::int64_t l = 1;
    for (const MxPart& p : mx.parts)
        for (const MxMeasure& m : p.measures)
            for (const MxVoice& v : m.voices)
                for (const MxNote& n : v.notes) {
                    addden(l, n.start);
                    addden(l, n.dur);
                }
    return 16 * l;
}

std::string musicxmldocument(const MusicXmlState& mx) {
    Writer w;
    // The factor 16 is taken out again because the Writer counts divisions per time unit, not per
    // quarter.
    w.lcm = musicxmldivisions(mx) / 16;
    w.x.prolog(kMusicXmlDoctype);
    w.x.open("score-partwise", {{"version", "4.0"}});
    w.header(mx);
    for (std::size_t p = 0; p < mx.parts.size(); ++p) {
        const MxPart& part = mx.parts[p];
        w.x.open("part", {{"id", "P" + std::to_string(p + 1)}});
        for (const MxMeasure& m : part.measures) w.measure(m, part.laststaff - part.firststaff + 1);
        w.x.close();
    }
    w.x.close();
    return w.x.text();
}

}  // namespace qtv
