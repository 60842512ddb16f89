#!/usr/bin/env python3
"""Writes a large, realistic score to standard output: four staves, many
blocks of four bars, quarters, dotted pairs, eighth and sixteenth groups that
the typesetter beams, forced beams, accidentals, rests, an occasional second voice in the
bass, and meter and key changes at block starts. It stops before the source
would pass what the line store holds (3999 lines, 65536 characters).

  genscore.py [--midi] [--chars N]
  genscore.py --duo [--bars N] [--abc]

--midi starts the piece with a MIDI command (tempo, instruments, velocities).
--chars sets the character budget (default 65000, just under the store;
50000 with --midi, the size at which the benchmark figures were first
taken).

--duo writes the speed benchmark instead: two staves in 4/4 (bass clef four
quarters a bar, treble clef eight eighths a bar, random pitches, blocks of
four bars), 1000 bars unless --bars says otherwise; with --abc the same music
in ABC, for a typesetter of ABC to compare with."""
import argparse
import random
import sys

MAXLINES = 3999
MAXBARS = 4000


def pitch(rng):
    return rng.choice("cdefgab") + rng.choice(["", "", "", "", "s", "f", "n"])


def beat(rng, low, high):
    """The symbols of one quarter-note beat."""
    pick = rng.random()
    if pick < 0.12:
        return ["r4"]
    if pick < 0.32:
        return [pitch(rng) + "8" + str(rng.randint(low, high)), pitch(rng) + "8"]
    if pick < 0.40:
        return ["[" + rng.choice(["u", "l", ""]), pitch(rng) + "8" + str(rng.randint(low, high)),
                pitch(rng) + "8", "]"]
    if pick < 0.52:
        return [pitch(rng) + "1" + str(rng.randint(low, high))] + [pitch(rng) for _ in range(3)]
    if pick < 0.60:
        return [pitch(rng) + "8" + str(rng.randint(low, high)), "r8"]
    return [pitch(rng) + "4" + str(rng.randint(low, high))]


def bar(rng, beats, low, high):
    """One bar: mostly beats, sometimes a dotted pair over two beats."""
    syms = []
    left = beats
    while left > 0:
        if left >= 2 and rng.random() < 0.1:
            syms.append(pitch(rng) + "4" + str(rng.randint(low, high)) + "d")
            syms.append(pitch(rng) + "8")
            left -= 2
        else:
            syms.extend(beat(rng, low, high))
            left -= 1
    return " ".join(syms)


def stored(line):
    """Characters a line takes in the store: trailing blanks dropped, at least 1."""
    return max(1, len(line.rstrip()))


def staffline(rng, beats, octaves, prefix):
    low, high = octaves
    bars = [bar(rng, beats, low, high) for _ in range(4)]
    return prefix + " | ".join(bars[:2]) + " |", " | ".join(bars[2:]) + " /"


def secondvoice(rng, beats):
    """A slow second voice for the bass staff: one whole-bar note or rest per bar."""
    longest = {4: "0", 3: "2d"}[beats]
    bars = [rng.choice("cdefgab") + longest + "2" if rng.random() < 0.7 else "rp"
            for _ in range(4)]
    return " | ".join(bars) + " /"


def block(rng, index, beats, head):
    lines = []
    staves = [(4, 5), (4, 4), (3, 4), (2, 3)]
    for staff, octaves in enumerate(staves):
        prefix = " ".join(head) + " " if staff == 0 and head else ""
        first, second = staffline(rng, beats, octaves, prefix)
        if staff == 3 and index % 5 == 2:
            second = second[:-1] + "//"
            lines += [first, second, secondvoice(rng, beats)]
        else:
            lines += [first, second]
    return lines


def duomusic(bars):
    """Bars of the two-staff benchmark: (bass levels, treble levels) per bar,
    a level counting diatonic steps with c of octave 4 (middle C) at 29."""
    rng = random.Random(11)
    return [([rng.randint(19, 29) for _ in range(4)], [rng.randint(31, 40) for _ in range(8)])
            for _ in range(bars)]


def notation(level, digit):
    octave, step = divmod(level - 1, 7)
    return "cdefgab"[step] + digit + str(octave)


def abcnote(level, length):
    octave, step = divmod(level - 1, 7)
    name = "CDEFGAB"[step]
    if octave >= 5:
        name = name.lower() + "'" * (octave - 5)
    else:
        name += "," * (4 - octave)
    return name + length


def duo(bars, abc):
    music = duomusic(bars)
    # Eight bars a system (125 systems, as many as the optimiser takes), ten
    # systems a page.
    systems = (bars + 7) // 8
    pages = (systems + 9) // 10
    if abc:
        out = ["X:1", "T:Benchmark", "M:4/4", "L:1/8", "K:C",
               "V:1 clef=treble", "V:2 clef=bass"]
        for first in range(0, bars, 4):
            block = music[first:first + 4]
            out.append("[V:1] " + " | ".join(" ".join(abcnote(L, "") for L in tre) for _, tre in block) + " |")
            out.append("[V:2] " + " | ".join(" ".join(abcnote(L, "2") for L in bas) for bas, _ in block) + " |")
    else:
        out = ["% Generated speed benchmark: two staves, bass and treble, in 4/4.",
               "2 2 4 4 4 4 0 0 %d %d 20 0.0" % (pages, systems), "Bass", "Treble", "bt", "./"]
        for first in range(0, bars, 4):
            block = music[first:first + 4]
            for staff in (0, 1):
                digit = "4" if staff == 0 else "8"
                text = [" ".join(notation(L, digit) for L in bar[staff]) for bar in block]
                for half in range(0, len(text), 2):
                    pair = text[half:half + 2]
                    end = " /" if half + 2 >= len(text) else " |"
                    out.append(" | ".join(pair) + end)
    sys.stdout.write("\n".join(out) + "\n")


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--midi", action="store_true")
    args.add_argument("--chars", type=int, default=None)
    args.add_argument("--duo", action="store_true")
    args.add_argument("--bars", type=int, default=1000)
    args.add_argument("--abc", action="store_true")
    opts = args.parse_args()
    if opts.duo:
        duo(opts.bars, opts.abc)
        return
    if opts.chars is None:
        opts.chars = 50000 if opts.midi else 65000
    rng = random.Random(7)
    out = ["% Generated benchmark score: four staves, meter and key changes.",
           "4 4 4 4 4 4 0 0 0 4 20 0.0",
           "Soprano", "Alto", "Tenor", "Bass",
           "ttnb",
           "./"]
    used = sum(stored(l) for l in out)
    meters = [(4, "m4444"), (3, "m3434")]
    keys = ["K+0+0", "K+0+1", "K+0-2", "K+0+3"]
    beats = 4
    bars = 0
    index = 0
    while True:
        head = []
        if index == 0 and opts.midi:
            head.append("It96ivlvavccbv100:90:90:100")
        if index and index % 10 == 0:
            beats, sym = meters[(index // 10) % 2]
            head.append(sym)
        if index and index % 7 == 0:
            head.append(keys[(index // 7) % len(keys)])
        lines = block(rng, index, beats, head)
        cost = sum(stored(l) for l in lines)
        if (used + cost > opts.chars or len(out) + len(lines) > MAXLINES
                or bars + 4 > MAXBARS):
            break
        out += lines
        used += cost
        bars += 4
        index += 1
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
