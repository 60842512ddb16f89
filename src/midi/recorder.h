// Recording of the performance during the second pass: note and rest events
// on the channel tracks, tempo, meter and key events on the conductor track,
// all kept in the final byte form of the MIDI file.
#pragma once

#include <cstdint>

#include "../include/midi.h"
#include "../include/source.h"

namespace qtv {

// A value as a variable-length quantity: the lowest 7-bit group in the
// lowest byte, every higher group with bit 7 set. Stops the run for a
// negative value or one that needs more than 4 bytes.
std::uint32_t isetvarlen(Io& io, int v, int& nbytes);

// The variable-length quantity stored in track t from position p + 1 on.
int igetvarlen(Io& io, const MidiState& m, int t, int p, int& nbytes);

// Semitone offset of an accidental code (flat, sharp, natural, doubles).
int accsemis(int a);

// Records one note (with the chord notes collected for it) or one rest on
// track t: level L, accidental code a, key k (sharps, or minus flats),
// duration d in time units. With offonly only the note-off is written.
void midinote(Io& io, MidiState& m, int t, int L, int a, int k, double d, bool rest, bool offonly);

// A conductor event at the current clock: "t" tempo v (quarters per
// minute), "m" meter v/w, "k" key v.
void midievent(Io& io, MidiState& m, char kind, int v, int w);

// The note value that a duration digit stands for as a meter denominator,
// times 2 to the power i: 2, 4 and 8 themselves, 1 for "0", 16 for "1" (or
// "16"), 32 for "3", 64 for "6"; 0 when it lies below one (the breve), so
// that the meter event falls back to the exponent 0.
int meterdenom(int digit, int i = 0);

// A meter event for a meter whose denominator is a duration digit.
void midimeter(Io& io, MidiState& m, int num, int dendigit);

// Beats of the meter in a bar of lenbar time units.
int meterbeats(int lenbar, int dendigit);

// Note reader, at a key change from oldkey to newkey: it stands in bar
// barinblock of the block being read, inbar time units after that bar's
// start. Its event is recorded when the bar is (midikeyinbar).
void midikeychange(Io& io, MidiState& m, int oldkey, int newkey, int barinblock, double inbar);

// At each bar start: the key event of a change that stands in this bar, at
// its place in the bar.
void midikeyinbar(Io& io, MidiState& m);

// The key a note sounds in, inbar time units after the start of the bar
// being recorded: the key before a change that has not come yet, else key
// (the key the block ends in).
int midikeyat(const MidiState& m, double inbar, int key);

// Gives every staff its track(s), the last staff the lowest numbers, and
// copies the staff settings to the tracks.
void assignchan(Io& io, MidiState& m, int nstaff);

// --- Calls of the second-pass writers ---

// Track of a staff's voice (slot 1 the first voice, 2 the second); -1 for a
// second voice that has no track (it appeared before MIDI was turned on),
// whose notes are then not recorded.
int miditrack(const MidiState& m, int iv, int slot);

// Key and meter at the start of the piece; with a pickup (its length in
// beats of the meter) the first meter is that of the pickup bar.
void midistart(Io& io, MidiState& m, int key, int mtrnum, int mtrden, double pickupbeats);

// At each bar start, for every voice's track: the bar's accidentals are
// handed on as carried accidentals and the bar memory is emptied.
void midibarstart(MidiState& m, int t);

// At each bar end: the conductor clock moves on by the bar.
void midibarend(MidiState& m, int lenbar);

// A multibar rest, at the end of the bar it is written in: every channel
// track rests the extra bars (time units) beyond that bar, and the conductor
// clock moves on by them.
void midimultibarrest(Io& io, MidiState& m, int extra);

// After the pickup bar (and its midibarend) the meter of the full bars.
void midiendpickup(Io& io, MidiState& m, int mtrnum, int mtrden);

// First pass: staff iv has a second voice; with MIDI on it gets a track of
// its own.
void midisecondvoice(MidiState& m, int iv);

// A block in which a staff with a second-voice track has one voice only:
// that track rests for the block's duration (time units).
void midisilentvoice(Io& io, MidiState& m, int iv, double dur);

// Chord notes are collected before their main note is recorded.
void midichordbegin(MidiState& m);
void midichordnote(Io& io, MidiState& m, int t, int L, int a, int k);
void midichordend(MidiState& m);

// Ties, set by the slur writer before the note is recorded. At every call of
// that writer the continuation flag is cleared first.
void miditiecall(MidiState& m);
// A tie starts at this note; endedtoo when the note also ends a tie.
void miditiestart(MidiState& m, int t, int L, bool endedtoo);
// A tie ends at this note. When the note is recorded, the two notes merge
// into one if it sounds the pitch of the tie's start; otherwise both sound.
void miditieend(MidiState& m, int t, int L);

}  // namespace qtv
