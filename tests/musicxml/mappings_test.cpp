// The mappings that matter most, each pinned by a small score and the
// MusicXML it must give, written by hand from the MusicXML 4.0 element
// reference (the order of the elements of <note>, <barline>, <attributes>
// and <measure>). Fragments are compared with the written file after the
// line breaks and indentation between elements are taken out.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

const std::string kHeader = "1 1 4 4 4 4 0 0 1 1 20 0.0\n\nt\n./\n";

// Only white space that fills the whole gap between two tags goes, so text with blanks among its
// words keeps them, while an element holding nothing but blanks would lose them. Each match also
// takes the opening bracket of the next tag, which misses no gap, since the next match starts at
// the closing bracket of that same tag. Attributes stay as written, so their order and quotes
// count in a fragment.
std::string compact(const std::string& xml) { return std::regex_replace(xml, std::regex(">\\s+<"), "><"); }

// Takes a complete score, header included, and gives back the converted file as one string ready
// for searching. The steps depend on their order and on the shared stem m: the source is written
// as m.qtv, the run is given m alone, and the result is read from m.musicxml. Changing the stem
// means changing it in all three places.
std::string musicxmlof(const std::string& source) {
    // Lives until the function returns, so the source and the result are both in reach for the
    // whole run; the returned string is built before the directory object is destroyed and needs
    // no file afterwards.
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "m.qtv", source);
    // The name m carries neither directory nor suffix, so the run must find the source through the
    // path passed beside it, and it must leave its result there for the read below.
    auto r = qtvtest::runinprocess(dir.path(), {"--musicxml", "m"});
    // This has to be an EXPECT: the ASSERT macros of GoogleTest return without a value, which does
    // not compile in a function that returns a string. A failed run is therefore recorded, with
    // the program's output as the message, and control still goes on to read the result file.
    EXPECT_EQ(r.status, 0) << r.out;
    return compact(qtvtest::readfile(dir / "m.musicxml"));
}

// One row of the table: what is being pinned, the score that shows it, and the pieces of MusicXML
// that must appear. The members are filled by position in the braces of the table, so their order
// here must match the order there.
struct Mapping {
    // Is never compared with anything; it only names the row in failure messages. It holds a bare
    // pointer, which is enough for string literals because they last for the whole program.
    const char* pins;
    // The whole score and not just its music, so that a row needing another opening, such as the
    // pickup or the two staves, can write its own in place of kHeader.
    std::string source;
    // Each piece is looked for on its own, so their order in the list is not checked. What must be
    // adjacent has to stand in one piece: the tie row runs through the end of measure 1 into
    // measure 2, so that nothing can come between the two tied notes. A piece that begins at the
    // step binds the marks after it to that pitch.
    std::vector<std::string> fragments;
};

// The durations in the rows follow from the divisions of the quarter. With 16 divisions an eighth
// is 8, a half 32 and a full 4/4 bar 64, which is also the length of each whole-bar rest. A
// triplet eighth would then be 16/3, not a whole number, so the triplet row has 48 divisions: its
// three notes last 16 each and the plain quarter after them 48.
TEST(MusicXmlMappings, TableOfScores) {
    // In the scores the first digit after a note letter is its value, 0 a whole, 2 a half, 4 a
    // quarter, and plain letters after it keep that value. A second digit is the octave, as in
    // c24. Without one the note goes to the nearest octave: in the row with repeats inside bars
    // the letters climb from c in octave 4 to f in octave 5. The two-staff row lists the lower
    // staff first while P1 is the top part, so P1 opens with e0 from the second line.
    const std::vector<Mapping> rows = {
        {"a triplet of eighths lasting a quarter: three notes in the time of two, eighths, one beam, the "
         "bracket from the first to the last; a triplet eighth is 16 of 48 divisions to the quarter",
         kHeader + "c4x3 d e f4 g2 /\n",
         {"<divisions>48</divisions>",
          "<note><pitch><step>C</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice>"
          "<type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
          "</time-modification><stem>up</stem><beam number=\"1\">begin</beam><notations><tuplet type=\"start\"/>"
          "</notations></note>",
          "<note><pitch><step>E</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice>"
          "<type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
          "</time-modification><stem>up</stem><beam number=\"1\">end</beam><notations><tuplet type=\"stop\"/>"
          "</notations></note><note><pitch><step>F</step><octave>4</octave></pitch><duration>48</duration>"
          "<voice>1</voice><type>quarter</type><stem>up</stem></note>"}},
        {"a tie over a bar line: the tie and the tied notation start on the last note of one measure and "
         "stop on the first of the next",
         kHeader + "c4 d e { f | f } g a b /\n",
         {"<note><pitch><step>F</step><octave>4</octave></pitch><duration>16</duration><tie type=\"start\"/>"
          "<voice>1</voice><type>quarter</type><stem>up</stem><notations><tied type=\"start\"/></notations></note>"
          "</measure><measure number=\"2\"><note><pitch><step>F</step><octave>4</octave></pitch>"
          "<duration>16</duration><tie type=\"stop\"/><voice>1</voice><type>quarter</type><stem>up</stem>"
          "<notations><tied type=\"stop\"/></notations></note>"}},
        {"a chord with a second: the chord note follows its main note with <chord/>, the same value and stem",
         kHeader + "c2 zd e2 /\n",
         {"<note><pitch><step>C</step><octave>4</octave></pitch><duration>32</duration><voice>1</voice>"
          "<type>half</type><stem>up</stem></note><note><chord/><pitch><step>D</step><octave>4</octave></pitch>"
          "<duration>32</duration><voice>1</voice><type>half</type><stem>up</stem></note>"}},
        {"a grace group of two beamed eighths before its note: <grace/>, no duration, one beam",
         kHeader + "G2m1c d e4 f g a /\n",
         {"<note><grace/><pitch><step>C</step><octave>4</octave></pitch><voice>1</voice><type>eighth</type>"
          "<stem>up</stem><beam number=\"1\">begin</beam></note><note><grace/><pitch><step>D</step>"
          "<octave>4</octave></pitch><voice>1</voice><type>eighth</type><stem>up</stem>"
          "<beam number=\"1\">end</beam></note><note><pitch><step>E</step><octave>4</octave></pitch>"
          "<duration>16</duration>"}},
        {"repeats and voltas: a forward repeat at the start, the first ending closed by the backward repeat, "
         "the second ending closed at the piece's end, whose bar line is the final one",
         kHeader + "Rl c0 | V1 d0 | Rr Vb2 e0 /\n",
         {"<measure number=\"1\"><barline location=\"left\"><bar-style>heavy-light</bar-style>"
          "<repeat direction=\"forward\"/></barline><attributes>",
          "<measure number=\"2\"><barline location=\"left\"><ending number=\"1\" type=\"start\">1</ending>"
          "</barline><note>",
          "</note><barline location=\"right\"><bar-style>light-heavy</bar-style><ending number=\"1\" "
          "type=\"stop\"/><repeat direction=\"backward\"/></barline></measure><measure number=\"3\">"
          "<barline location=\"left\"><ending number=\"2\" type=\"start\">2</ending></barline>",
          "</note><barline location=\"right\"><bar-style>light-heavy</bar-style><ending number=\"2\" "
          "type=\"stop\"/></barline></measure></part>"}},
        {"repeats and a double bar inside bars: bar lines in the middle of the measure, before their notes",
         kHeader + "c4 d Rl e f | g a Rr b c | d e Rd f g /\n",
         {"</note><barline location=\"middle\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>"
          "</barline><note><pitch><step>E</step><octave>4</octave></pitch>",
          "</note><barline location=\"middle\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/>"
          "</barline><note><pitch><step>B</step><octave>4</octave></pitch>",
          "</note><barline location=\"middle\"><bar-style>light-light</bar-style></barline><note><pitch>"
          "<step>F</step><octave>5</octave></pitch>"}},
        {"a pickup of one beat: measure 0, implicit, with the attributes of the piece; the next is measure 1",
         "1 1 4 4 4 4 1 0 1 1 20 0.0\n\nt\n./\ng4 | c4 d e f | g0 /\n",
         {"<measure number=\"0\" implicit=\"yes\"><attributes><divisions>16</divisions><key><fifths>0</fifths>"
          "</key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
          "</attributes><note><pitch><step>G</step><octave>3</octave></pitch><duration>16</duration>",
          "</measure><measure number=\"1\"><note><pitch><step>C</step><octave>4</octave></pitch>"}},
        {"a multibar rest of three bars: the multiple-rest style on the first of three measures of whole-bar "
         "rests, and the numbering going on after them",
         kHeader + "c0 | rm3 /\nd0 /\n",
         {"<measure number=\"2\"><attributes><measure-style><multiple-rest>3</multiple-rest></measure-style>"
          "</attributes><note><rest measure=\"yes\"/><duration>64</duration><voice>1</voice></note></measure>"
          "<measure number=\"3\"><note><rest measure=\"yes\"/><duration>64</duration><voice>1</voice></note>"
          "</measure><measure number=\"4\"><note><rest measure=\"yes\"/><duration>64</duration><voice>1</voice>"
          "</note></measure><measure number=\"5\"><note><pitch><step>D</step>"}},
        {"a dotted pair and a whole-bar rest: a dotted quarter with <dot/>, an eighth, and a rest of the "
         "whole measure without a type",
         kHeader + "c4.d e2 | rp /\n",
         {"<type>quarter</type><dot/><stem>up</stem></note><note><pitch><step>D</step><octave>4</octave></pitch>"
          "<duration>8</duration><voice>1</voice><type>eighth</type>",
          "<note><rest measure=\"yes\"/><duration>64</duration><voice>1</voice></note>"}},
        {"attribute changes: a clef inside a bar before its note, a key at a bar line, a meter and a clef at "
         "the start of a block's first bar",
         kHeader + "c4 d Cb e f | K+0+2 d0 /\nm3/4/3/4 Ct c2d /\n",
         {"<attributes><clef><sign>F</sign><line>4</line></clef></attributes><note><pitch><step>E</step>"
          "<octave>4</octave></pitch>",
          "<measure number=\"2\"><attributes><key><fifths>2</fifths></key></attributes><note><pitch>"
          "<step>D</step>",
          "<measure number=\"3\"><attributes><time><beats>3</beats><beat-type>4</beat-type></time><clef>"
          "<sign>G</sign><line>2</line></clef></attributes><note>"}},
        {"ornaments and marks: the shake as an inverted mordent, a mordent, a fermata, a staccato, a segno "
         "as a direction before its note",
         kHeader + "c4 ot d om e of f o. og /\n",
         {"<step>C</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><inverted-mordent/></ornaments></notations></note>",
          "<step>D</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><mordent/></ornaments></notations></note>",
          "<type>quarter</type><stem>up</stem><notations><fermata type=\"upright\"/></notations></note>",
          "<direction placement=\"above\"><direction-type><segno/></direction-type><voice>1</voice></direction>"
          "<note><pitch><step>F</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice>"
          "<type>quarter</type><stem>up</stem><notations><articulations><staccato/></articulations></notations>"}},
        {"the other ornament letters: \"s\" is drawn as the mordent; the cross and the plus trill signs, which "
         "have no element of their own, are other ornaments carrying the sign; parentheses are a notehead "
         "property of the head they are written at (here a chord note, not its main note); an editorial "
         "sharp with the question is an accidental mark in parentheses; the question alone an other ornament",
         kHeader + "c4 os d ox e o+ f o( | c4 ze o) d oes? e oe? f /\n",
         {"<step>C</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><mordent/></ornaments></notations></note>",
          "<step>D</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><other-ornament placement=\"above\">x</other-ornament>"
          "</ornaments></notations></note>",
          "<step>E</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><other-ornament placement=\"above\">+</other-ornament>"
          "</ornaments></notations></note>",
          "<step>F</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notehead parentheses=\"yes\">normal</notehead></note></measure>",
          "<measure number=\"2\"><note><pitch><step>C</step><octave>4</octave></pitch><duration>16</duration>"
          "<voice>1</voice><type>quarter</type><stem>up</stem></note><note><chord/><pitch><step>E</step>"
          "<octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type><stem>up</stem>"
          "<notehead parentheses=\"yes\">normal</notehead></note>",
          "<step>D</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><accidental-mark parentheses=\"yes\" placement=\"above\">sharp"
          "</accidental-mark></notations></note>",
          "<step>E</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><other-ornament placement=\"above\">(?)</other-ornament>"
          "</ornaments></notations></note>"}},
        {"trills: \"T\" with a length is the trill mark and a wavy line over as many notes as the length "
         "rounded up; \"Tt\" the wavy line alone, here over its one note; a trill of length 0 the mark alone",
         kHeader + "c4 oT2 d e oTt1 f oT0 /\n",
         {"<step>C</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><trill-mark/><wavy-line type=\"start\"/></ornaments></notations>"
          "</note><note><pitch><step>D</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice>"
          "<type>quarter</type><stem>up</stem><notations><ornaments><wavy-line type=\"stop\"/></ornaments>"
          "</notations></note>",
          "<step>E</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><wavy-line type=\"start\"/><wavy-line type=\"stop\"/>"
          "</ornaments></notations></note>",
          "<step>F</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice><type>quarter</type>"
          "<stem>up</stem><notations><ornaments><trill-mark/></ornaments></notations></note>"}},
        {"figured bass: a continuation line holds the figure at its place in the stack before (extend start "
         "there, continue and stop on the lines that carry it on); an empty place is an empty figure; an "
         "accidental before a figure is its prefix, one standing alone a figure of its own; the places of a "
         "stack go from the top down",
         kHeader + "c4 6 d 04 e 04 f 7_# | c4 #6 d 04:6 e n f 04 /\n",
         {"<figured-bass><figure><figure-number>6</figure-number><extend type=\"start\"/></figure></figured-bass>"
          "<note><pitch><step>C</step>",
          "<figured-bass><figure><extend type=\"continue\"/></figure></figured-bass><note><pitch><step>D</step>",
          "<figured-bass><figure><extend type=\"stop\"/></figure></figured-bass><note><pitch><step>E</step>",
          "<figured-bass><figure><figure-number>7</figure-number></figure><figure/><figure><prefix>sharp</prefix>"
          "</figure></figured-bass><note><pitch><step>F</step>",
          "<measure number=\"2\"><figured-bass><figure><prefix>sharp</prefix><figure-number>6</figure-number>"
          "<extend type=\"start\"/></figure></figured-bass><note><pitch><step>C</step>",
          "<figured-bass><figure><extend type=\"stop\"/></figure><figure><figure-number>6</figure-number></figure>"
          "</figured-bass><note><pitch><step>D</step>",
          "<figured-bass><figure><prefix>natural</prefix><extend type=\"start\"/></figure></figured-bass><note>"
          "<pitch><step>E</step>",
          "<figured-bass><figure><extend type=\"stop\"/></figure></figured-bass><note><pitch><step>F</step>"}},
        {"a dynamic mark and font hairpins, whose kind is known only when they close: directions before their "
         "notes",
         kHeader + "c4 Dmf D< d D< e D> f D> /\n",
         {"<direction placement=\"below\"><direction-type><dynamics><mf/></dynamics></direction-type>"
          "<voice>1</voice></direction><direction placement=\"below\"><direction-type><wedge type=\"crescendo\" "
          "number=\"1\"/></direction-type><voice>1</voice></direction><note><pitch><step>C</step>",
          "<wedge type=\"stop\" number=\"1\"/></direction-type><voice>1</voice></direction><note><pitch>"
          "<step>D</step>",
          "<wedge type=\"diminuendo\" number=\"1\"/></direction-type><voice>1</voice></direction><note><pitch>"
          "<step>E</step>"}},
        {"PostScript hairpins, whose kind is known when they open",
         kHeader + "Ap c4 D> d D> e f /\n",
         {"<wedge type=\"diminuendo\" number=\"1\"/></direction-type><voice>1</voice></direction><note><pitch>"
          "<step>C</step>",
          "<wedge type=\"stop\" number=\"1\"/></direction-type><voice>1</voice></direction><note><pitch>"
          "<step>D</step>"}},
        {"a movement break with a new set of instruments: the violin, now on the lower staff, keeps its part "
         "(the top one); the new system is a print hint",
         "2 2 4 4 4 4 0 0 1 2 20 0\nCello\nViolin\nbt\n./\nc0 /\ne0 /\nL2Mn221tb c24 d /\ne2 f /\n",
         {"<part id=\"P1\"><measure number=\"1\"><attributes><divisions>16</divisions><key><fifths>0</fifths>"
          "</key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
          "</attributes><note><pitch><step>E</step><octave>4</octave></pitch><duration>64</duration>"
          "<voice>1</voice><type>whole</type></note></measure><measure number=\"2\"><print new-system=\"yes\"/>"
          "<note><pitch><step>C</step><octave>4</octave></pitch><duration>32</duration><voice>1</voice>"
          "<type>half</type><stem>up</stem></note>",
          "<part id=\"P2\"><measure number=\"1\">"}},
    };
    // Each row is converted by a run of its own in its own directory object, so a new row can go
    // anywhere in the table.
    for (const Mapping& row : rows) {
        // The trace lasts for one turn of the loop and also covers the status check inside
        // musicxmlof, which could not tell by itself which score failed.
        SCOPED_TRACE(row.pins);
        // Converted once per row and kept, since all the fragments of the row are searched in the
        // same text and a failure prints it.
        const std::string xml = musicxmlof(row.source);
        // Being found once, anywhere in the text, is enough, and an empty fragment would match at
        // position 0. A miss does not stop the loop, so the remaining fragments and rows are still
        // checked. The message gives the missing fragment, a blank line and then the compacted
        // text, in which the nearest match can be looked up.
        for (const std::string& f : row.fragments) EXPECT_NE(xml.find(f), std::string::npos) << f << "\n\n" << xml;
    }
}

}  // namespace
