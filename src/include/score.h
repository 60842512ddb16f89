// The score model of one input block, filled by the second-pass note reader
// voice by voice and read by the bar typesetter and the decoration writers.
#pragma once

#include <cstdint>
#include <vector>

#include "flagword.h"
#include "table.h"
#include "text.h"

namespace qtv {

constexpr int kMaxVoices = 14;
constexpr int kMaxNotes = 200;       // note entries per voice per block
constexpr int kNoteSlots = 201;      // one spare entry for flags stored after the last note
constexpr int kMaxBlockBars = 15;
constexpr int kVoltaTextLen = 20;
// Literal TeX strings of type 1: entries per block, characters per entry.
constexpr int kMaxLiterals = 83;
constexpr int kMaxLiteralLen = 128;

// The bits and fields of the six flag words of a note (flgrest, flgbeam,
// flgacc, flgchd, flgstem, flgorn) and of the packed block-list entries.
// "Next" bits are stored by a symbol written before its note, on the entry
// the reader will fill next. Working bits are set by the bar typesetter.

// flgrest
constexpr int kRestBit = 0;
constexpr int kXtupVShiftBit = 1;       // the xtuplet number's vertical shift is given
constexpr BitField kXtupVShiftField{2, 5};   // that shift (levels) + 16
constexpr int kXtupHShiftBit = 7;       // the number's horizontal shift is given
constexpr BitField kXtupHShiftField{9, 5};   // that shift in tenths + 16
constexpr int kXtupFlipBit = 14;        // "nf": the number goes to the other side
constexpr int kUShiftBit = 15;          // a single user shift applies to this note
constexpr int kGrpShiftStartBit = 16;
constexpr int kGrpShiftEndBit = 17;
constexpr int kBarEndShiftBit = 18;     // an end-of-bar user shift follows this note
constexpr int kDotShiftBit = 19;
constexpr int kRightOffBit = 20;        // a note of the chord is set off to the right
constexpr int kFbEndJBit = 23;          // "]j": a forced beam ends here, "j" form
constexpr int kFbStartJBit = 24;        // "[j" (next)
constexpr int kRestOBit = 25;
constexpr int kDynBit = 26;             // a dynamic mark is attached
constexpr int kLeftOffBit = 27;         // a note of the chord is set off to the left
constexpr int kXtupStartBit = 28;
constexpr int kContinuedBeamBit = 29;   // working: a continued forced beam starts at this column
constexpr int kFbAfterJBit = 30;        // the note after a "[j" beam's mid-bar end
constexpr int kOptCBit = 31;

// flgbeam
constexpr int kSlurBit = 0;              // a slur or tie mark belongs to this note
constexpr int kTieBit = 1;               // one of them is a "t" mark
constexpr int kFbHBit = 2;              // "[h" (next): a horizontal beam
constexpr int kDoubleDotBit = 3;
constexpr int kGraceBit = 4;
constexpr int kLeftRepeatBit = 5;
constexpr int kRightRepeatBit = 6;
constexpr int kVoltaStartBit = 7;
constexpr int kDoubleBarBit = 8;
constexpr int kVoltaEndBit = 9;
constexpr int kVoltaBoxBit = 10;
constexpr int kClefChangeBit = 11;
constexpr BitField kClefNumberField{12, 3};
constexpr int kClefAtTimeBit = 15;
constexpr int kTexStringBit = 16;
constexpr int kStemUpBit = 17;
constexpr int kOptABit = 18;
constexpr int kWholeBarRestBit = 19;
constexpr int kFbRestartBit = 20;       // "][": the sub-beams restart after this note
constexpr int kFbMultBit = 21;          // "[m" (next): the number of beams is given
constexpr BitField kFbMultField{22, 3};
constexpr int kBarOptBBit = 25;
constexpr int kHeavyBarBit = 26;
constexpr BitField kFbThirdField{27, 2};  // third forced-beam number: extra beam levels
constexpr int kBlankRestBit = 29;
constexpr int kStemForcedBit = 30;
constexpr int kXtupNoNumberBit = 31;    // the xtuplet's number is not printed

// flgacc
constexpr BitField kAccField{0, 2};       // 1 flat, 2 sharp, 3 natural
constexpr int kAccDoubleBit = 2;
constexpr int kAccBigBit = 3;            // working: the accidental takes the big form
constexpr BitField kAccCodeField{0, 3};   // the accidental with its double bit
constexpr BitField kAccVShiftField{4, 6};
constexpr BitField kAccHShiftField{10, 7};
constexpr int kAccOptIBit = 17;
constexpr int kXtupDBit = 18;
constexpr int kXtupFBit = 19;
constexpr BitField kXtupAltField{22, 5};  // the number printed on the xtuplet instead of its count
constexpr int kFbInterruptBit = 20;     // "]-[": the beam stops after this note
constexpr int kFbResumeBit = 21;        // ... and resumes at this one (next)
constexpr int kXtupDotBit = 27;
constexpr int kAccAoBit = 28;
constexpr int kAccAShiftBit = 29;
constexpr int kShowLowerBit = 30;       // working: drawn one level lower (chord layout)
constexpr int kShowHigherBit = 31;      // working: drawn one level higher

// flgchd
constexpr BitField kTimeEntryField{0, 8};  // working: the note's entry in the bar's timeline
constexpr int kMainLeftBit = 8;
constexpr int kMainRightBit = 9;
constexpr int kChordBit = 10;
constexpr BitField kFbHeightField{11, 6};  // forced-beam height adjustment + 30 (next)
constexpr BitField kFbSlopeField{17, 6};   // forced-beam slope adjustment + 30 (next)
constexpr int kFbNumberZero = 30;           // the stored zero of the two fields above; 0 stands for none
constexpr int kKeyChangeBit = 28;
constexpr int kAfterGraceABit = 29;
constexpr int kInForcedBeamBit = 30;
constexpr int kAfterGraceWBit = 31;
constexpr BitField kGraceSlurSlotField{23, 4};  // working: slot of the slur to an after-grace group

// flgstem
constexpr BitField kBeamField{0, 4};    // working: 8 + number of beams, below 8 unbeamed
constexpr int kXtupSlopeBit = 4;        // the xtuplet bracket's slope adjustment is given
constexpr BitField kXtupSlopeField{5, 5};   // that adjustment + 16
constexpr int kBeamedBit = 3;           // the beam field is 8 or more
constexpr int kStemShortBit = 27;
constexpr BitField kStemShortField{28, 3};

// flgorn: one bit per ornament letter of the "o" symbol, then the marks.
constexpr int kOrnLParenBit = 0;        // "("
constexpr int kOrnMtrBit = 1;           // "s"
constexpr int kOrnShakeBit = 2;         // "t"
constexpr int kOrnMordentBit = 3;       // "m"
constexpr int kOrnSegnoBit = 4;         // "g"
constexpr int kOrnXtrBit = 5;           // "x"
constexpr int kOrnPtrBit = 6;           // "+"
constexpr int kOrnTrillBit = 7;         // "T"
constexpr int kOrnUpzBit = 8;           // "u"
constexpr int kOrnUppzBit = 9;          // "p"
constexpr int kOrnFermataBit = 10;      // "f"
constexpr int kOrnPzBit = 11;           // "."
constexpr int kOrnStBit = 12;           // "_"
constexpr int kOrnRParenBit = 13;       // ")"; a dotted note with it takes the "m" dot form
constexpr int kOrnFermataBelowBit = 14; // "fd"
constexpr int kOrnTrill2Bit = 15;       // "Tt"
constexpr int kOrnEdSharpBit = 16;      // "es"
constexpr int kOrnEdFlatBit = 17;       // "ef"
constexpr int kOrnEdNaturalBit = 18;    // "en"
constexpr int kOrnUsfBit = 19;          // ">"
constexpr int kOrnUsfzBit = 20;         // "^"
constexpr int kOrnEdQueryBit = 21;      // "e?", or "?" after "es", "ef", "en"
constexpr BitField kOrnLettersField{0, 22};
constexpr int kMarkClearBit = 22;       // working: level from the voice's beam clearance list
constexpr int kOrnamentedBit = 23;
constexpr int kGraceSlurBit = 24;       // a grace group with slur attaches to this note
constexpr int kOrnShiftedBit = 25;      // a shifted-ornament entry exists for the note
constexpr int kPendingPShiftBit = 26;   // a plain "X" point shift is pending (next)
constexpr int kArpeggioBit = 27;
constexpr int kBcMarkBit = 28;          // "ob" or "oc"
constexpr int kLineEndBarBit = 29;
constexpr int kRestLBit = 30;
constexpr int kOrnOptCBit = 31;
// "o:" gives a note the repeated word but for its segno and its editorial
// accidentals.
constexpr std::uint32_t kOrnRepeatOffMask = 0x38FFEFu;
// The ornaments the ornament writer draws (every letter but the segno).
constexpr std::uint32_t kOrnamentMask = fieldmask(kOrnLettersField) & ~bitmask(kOrnSegnoBit);
// The ornaments on a beamed note that need clearance from the beam: on a
// single note, and on the outer note of a chord.
constexpr std::uint32_t kOrnChordClearMask =
    kOrnamentMask & ~(bitmask(kOrnLParenBit) | bitmask(kOrnRParenBit));
constexpr std::uint32_t kOrnSingleClearMask =
    kOrnChordClearMask & ~(bitmask(kOrnPzBit) | bitmask(kOrnStBit) | bitmask(kOrnFermataBelowBit));

// crdnote (chord notes)
constexpr BitField kCrdIpField{0, 8};
constexpr BitField kCrdVoiceField{8, 4};
constexpr BitField kCrdLevelField{12, 7};
constexpr int kCrdAccBit = 19;              // an accidental is given
constexpr BitField kCrdAccField{20, 2};     // 1 flat, 2 sharp, 3 natural
constexpr int kCrdAccDoubleBit = 22;
constexpr BitField kCrdAccCodeField{20, 3}; // the accidental with its double bit
constexpr int kCrdLeftBit = 23;             // "e": set off to the left
constexpr int kCrdRightBit = 24;            // "r": set off to the right
constexpr int kCrdArpBit = 25;              // "?": arpeggio mark
constexpr int kCrdDotShiftBit = 26;
constexpr int kCrdOptIBit = 27;             // "i": the accidental is not printed
constexpr int kCrdOptABit = 29;             // "A": a given shift adds to the automatic one
constexpr int kCrdOptCBit = 31;
// crdshift
constexpr BitField kCrdDotXField{0, 7};     // dot shift in tenths + 64
constexpr BitField kCrdDotYField{7, 7};
constexpr int kCrdDotZero = 64;
constexpr BitField kCrdAccVShiftField{14, 6};
constexpr BitField kCrdAccHShiftField{20, 7};
constexpr BitField kCrdRankField{27, 3};    // working: the accidental's rank in the chord

// slurent (slur and tie marks)
constexpr BitField kSlurIpField{3, 8};
constexpr int kSlurStartBit = 11;       // the mark starts a slur, else it ends one
constexpr BitField kSlurVoiceField{12, 1};  // voice number within the staff minus 1
constexpr BitField kSlurStaffField{13, 5};
constexpr BitField kSlurIdField{19, 7};
constexpr int kSlurForcedBit = 26;      // direction forced in the source
constexpr int kSlurUpBit = 27;          // direction up
constexpr BitField kSlurSlotField{28, 4};   // working: slot held while the slur is open
constexpr int kSlurTieId = 1;           // ID of a "t" mark without an ID character
constexpr int kSlurPlainId = 32;        // ID of the other marks without one
// slurpos
constexpr int kSlurChordBit = 0;        // the mark is on a chord note
constexpr int kSlurChordLeftBit = 1;    // that chord note is set off to the left ("e")
constexpr int kSlurChordRightBit = 2;   // or to the right ("r")
constexpr int kSlurTieOptBit = 3;       // a tie: "{", "}", "t" with an ID, or option "t"
constexpr int kSlurDottedBit = 4;       // option "b"
constexpr BitField kSlurVertField{6, 6};    // vertical offset in levels + 32
constexpr BitField kSlurHorizField{12, 7};  // horizontal offset in tenths + 64
constexpr BitField kSlurLevelField{19, 7};  // level of the note carrying the mark
constexpr int kSlurAdjustBit = 26;      // 26 to 29: "p+s", "p-s", "p+t", "p-t"
// slurshape
constexpr int kShapeSetBit = 0;         // a mid-height or a preset shape is given
constexpr int kShapeCurveBit = 1;       // curve digits are given
constexpr BitField kShapeValueField{2, 6};  // height or shape code + 32
constexpr BitField kShapeDigit1Field{8, 3};
constexpr BitField kShapeDigit2Field{11, 3};
constexpr BitField kShapeStartLevField{14, 8};  // working: final start level (postscript)
constexpr BitField kShapeMidField{22, 8};       // working: middle-line level there
// slurtie: the "s" options, for the parts before and after a line break
constexpr BitField kSlurTieVert1Field{0, 6};    // levels + 32
constexpr BitField kSlurTieHoriz1Field{6, 7};   // tenths + 64
constexpr BitField kSlurTieVert2Field{16, 6};
constexpr BitField kSlurTieHoriz2Field{22, 7};

// dynw and dyntxtw (dynamics and their texts), dynw2
constexpr BitField kDynVoiceField{0, 4};
constexpr BitField kDynIpField{4, 8};
constexpr BitField kDynMarkField{12, 4};    // 0 text, 1..12 pppp .. ffff, 13..15 hairpin codes
constexpr int kDynVOffsetBit = 16;          // a vertical offset is given
constexpr BitField kDynVOffsetField{17, 7}; // that offset in levels + 64
constexpr int kDyn2HOffsetBit = 0;          // dynw2: a horizontal offset is given
constexpr BitField kDyn2HOffsetField{1, 9}; // that offset in tenths + 256
constexpr int kDynTextMark = 0;
constexpr int kDynCrescMark = 14;           // index of "<" in the mark table
constexpr int kDynDecrescMark = 15;         // index of ">"
constexpr int kHairpinOpenCode = 13;
constexpr int kHairpinCloseCode = 15;

// brcsw (breath and caesura)
constexpr BitField kBrcVoiceField{0, 4};
constexpr BitField kBrcIpField{4, 8};
constexpr BitField kBrcVShiftField{13, 6};  // vertical shift + 32
constexpr BitField kBrcHShiftField{19, 8};  // horizontal shift in tenths + 128
constexpr int kBrcVZero = 32;
constexpr int kBrcHZero = 128;
constexpr int kBrcBreathBit = 27;           // "ob", else "oc"

// ornshw (shifted ornaments)
constexpr BitField kOrnShIpField{0, 8};
constexpr BitField kOrnShVoiceField{8, 4};
constexpr BitField kOrnShLevelField{12, 7};  // level of the note or chord note
constexpr BitField kOrnShCodeField{19, 5};   // the ornament's bit; editorial "?" forms + 6
constexpr BitField kOrnShVShiftField{25, 6}; // vertical shift + 32
constexpr int kOrnShHShiftBit = 31;          // a horizontal shift is given (in ornshx)
constexpr int kOrnShQueryOffset = 6;         // code of "es?", "ef?", "en?": the accidental's bit + 6

// graceacc (grace notes)
constexpr BitField kGraceAccField{0, 2};  // 1 flat, 2 sharp, 3 natural
constexpr int kGraceAccDoubleBit = 2;

// The note reader's forced-beam state while it reads a block (whether a
// beam is open in the current voice is the score model's infbeam).
struct ForcedBeamReader {
    // The voice's forced beam is open. A repeated beam may still be open
    // when its voice ends; the next voice must not read as inside it.
    Table<bool, kMaxVoices> open;
    Table<bool, kMaxVoices> jstart;  // the open beam started with "[j"
    // Repetition of a forced beam ("[:"): origin and period in block time;
    // the period is negative until the first beam of the repetition ends.
    Table<bool, kMaxVoices> fbrepeat;
    Table<double, kMaxVoices> fbreporigin;
    Table<double, kMaxVoices> fbrepperiod;
};

// The xtuplet the note reader is inside: a plain "X" between its notes is
// timed at the start of the next one, an even share of the group after its
// start for every note read so far.
struct XtupletReader {
    bool on = false;
    int start = 0;  // block time of the first note
    int dur = 0;    // the whole xtuplet's duration
    int count = 0;  // its number of notes
    int read = 0;   // notes read so far, a doubled note counting twice
};

// Time units of a duration digit (16 counts as 1), or 0 when the digit is not
// in the table.
constexpr int durtable(int digit) {
    switch (digit) {
        case 9: return 128;
        case 0: return 64;
        case 2: return 32;
        case 4: return 16;
        case 8: return 8;
        case 1:
        case 16: return 4;
        case 3: return 2;
        case 6: return 1;
        default: return 0;
    }
}

template <typename T>
using VoiceNotes = FilledTable2<T, kMaxVoices, kNoteSlots>;

struct ScoreModel {
    // The note reader's line buffer, column and current character.
    Line line;
    int col = 128;
    char ch = ' ';

    // Voices of the block.
    int ivx = 1;
    int iv = 1;
    int nstaff = 1;
    int nv = 1;      // voice indices in use in the block (staves plus second voices)
    int nblock = 0;  // input blocks read so far
    Table<int, kMaxVoices> nvmx;
    Table2<int, kMaxVoices, 2> ivmx;  // (staff, voice number 1 or 2)

    // Per-voice state.
    Table<int, kMaxVoices> nn;
    Table<int, kMaxVoices> ivtime;
    Table<int, kMaxVoices> nfbeam;
    Table<int, kMaxVoices> ndotsh;
    Table<int, kMaxVoices> nushift;
    Table<std::uint32_t, kMaxVoices> ornsticky;
    Table<bool, kMaxVoices> staffsmall;

    // Per-note tables.
    VoiceNotes<int> notelev;
    VoiceNotes<int> notedur;
    VoiceNotes<std::uint32_t> flgrest;
    VoiceNotes<std::uint32_t> flgbeam;
    VoiceNotes<std::uint32_t> flgacc;
    VoiceNotes<std::uint32_t> flgchd;
    VoiceNotes<std::uint32_t> flgstem;
    VoiceNotes<std::uint32_t> flgorn;
    Table2<int, kMaxVoices, kMaxBlockBars> ipbarend;
    Table<bool, kNoteSlots> figflag;  // voice 1 only

    // Literal TeX strings of type 1, one entry per note that has any: the
    // voice, the note index and the text (a backslash, then the content).
    int nlit = 0;
    Table<int, kMaxLiterals> litv;
    Table<int, kMaxLiterals> litip;
    Table<int, kMaxLiterals> litlen;
    Table<Text<kMaxLiteralLen>, kMaxLiterals> littext;

    // Timing and meter.
    int lenbar = 64;
    int lenpickup = 0;
    int lenbarsav = 64;
    int nbarv = 0;
    int mtrnum = 4;
    int mtrden = 4;
    int mtrnumpr = 4;
    int mtrdenpr = 4;
    bool firstblock = true;  // the block being read is the first of the piece

    // Pitch and duration state of the reader.
    int itransp = 0;
    int levprev = 29;
    Table2<int, kMaxVoices, 2> levlast;  // (staff, voice number)
    Table<bool, kMaxVoices> hadvoice2;   // staff had a second voice in the previous block
    int idurcode = 4;                    // duration digit in force
    char dotq = 'x';                     // dot character of the note being read
    int pairstate = 0;                   // dotted (1, 2) or half (3, 4) pair
    int ndigits = 0;                     // digits read in the note symbol
    bool stemsticky = false;             // sticky stem shortening is on
    bool ornrepeat = false;              // repeated ornaments are on

    // Key.
    int keysig = 0;
    int keysigold = 0;
    int keyoffset = 0;

    // Switches carried over from block to block.
    bool grpshift = false;
    bool midlinedown = false;
    std::uint32_t hpcresc = 0;
    std::uint32_t hpdecresc = 0;

    // Multibar rest of the block (bar within the block, number of bars).
    int mbrbar = 0;
    int mbrnbars = 0;

    // Bar-line symbols. endsym is the block's end symbol (' ' = none), set
    // when an "R" option stands directly before the voice's "/"; until the
    // next symbol shows that, the option waits in endsymnext.
    char endsym = ' ';
    char endsymnext = ' ';
    int nvolta = 0;
    List<Text<kVoltaTextLen>> voltatext;

    // Clef changes per staff; entry 1 is the clef in force at the block start.
    Table<int, kMaxVoices> nclefch;
    ListRange<double, 1, kMaxVoices> clefchtime;
    ListRange<int, 1, kMaxVoices> clefchmid;

    // Chord notes, in input order.
    int nchd = 0;
    List<std::uint32_t> crdnote;
    List<std::uint32_t> crdshift;
    List<std::uint32_t> crdorn;
    int chdlowlev = 0;
    int chdhighlev = 0;

    // Slur and tie marks, entries 1..nslurent. A start mark whose end has
    // not come yet stays in the list into the next blocks; finished pairs
    // are removed by the slur writer.
    int nslurent = 0;
    List<std::uint32_t> slurent;
    List<std::uint32_t> slurpos;
    List<std::uint32_t> slurshape;
    List<std::uint32_t> slurtie;
    // Start marks written before their note ("(", "{"), waiting for its level.
    std::vector<int> slurpending;

    // Dynamics and their texts.
    int ndynm = 0;
    List<std::uint32_t> dynw;
    List<std::uint32_t> dynw2;
    int ndyntxt = 0;
    List<std::uint32_t> dyntxtw;
    List<Text<128>> dyntxt;

    // Ornament lists: shifted ornaments, trills, breath and caesura marks,
    // arpeggio shifts, and the block's segno offset.
    int nornsh = 0;
    List<std::uint32_t> ornshw;
    List<double> ornshx;
    int ntrl = 0;
    List<int> trillv;
    List<int> trillip;
    List<double> trilllen;
    int nbrcs = 0;
    List<std::uint32_t> brcsw;
    int narpsh = 0;
    List<int> arpshv;
    List<int> arpship;
    List<double> arpshift;
    double segnoshift = 0.0;

    // Figures (voice 1).
    int nfigr = 0;
    List<double> figtime;
    List<Text<10>> figtext;
    List<double> figvoff;
    List<double> figoff;

    // Grace groups and grace notes.
    int ngracegrp = 0;
    List<int> gracev;
    List<int> graceip;
    List<int> gracefirst;
    List<int> gracen;
    List<int> gracemult;
    List<bool> graceup;
    List<bool> graceslur;
    List<bool> gracex;
    List<double> gracesp;
    // The group follows its main note ("A" or "W"); which of the two forms
    // it takes is kept on the note, since the bar writer may change it.
    List<bool> graceafter;
    int ngracenotes = 0;
    List<int> gracelev;
    List<int> graceacc;

    // Forced beams, shifted dots, user and point shifts: per voice (or for
    // the block), as many as the block gives.
    ListRange<double, 1, kMaxVoices> fbstart;
    ListRange<double, 1, kMaxVoices> fbend;
    ListRange<char, 1, kMaxVoices> fbkind;
    bool infbeam = false;  // a forced beam is open in the current voice
    ForcedBeamReader fbreader;
    XtupletReader xtupreader;
    ListRange<double, 1, kMaxVoices> dotshx;
    ListRange<double, 1, kMaxVoices> dotshy;
    ListRange<double, 1, kMaxVoices> ushift;
    int npshift = 0;
    List<double> pshift;
    List<double> pshifttime;
};

}  // namespace qtv
