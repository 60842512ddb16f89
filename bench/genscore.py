#!/usr/bin/env python3
"""Writes a large, realistic score: four staves, many blocks of four bars,
quarter and eighth notes (beamed automatically), rests, and meter and key
changes at block starts, up to what the line store accepts."""
import random
import sys


def bar(rng, beats, low, high):
    """One bar of notes: quarters, beamed eighth pairs and an occasional rest."""
    syms = []
    left = beats
    while left > 0:
        pick = rng.random()
        if pick < 0.15:
            syms.append("r4")
            left -= 1
        elif pick < 0.55:
            syms.append(rng.choice("cdefgab") + "8" + str(rng.randint(low, high)))
            syms.append(rng.choice("cdefgab") + "8")
            left -= 1
        else:
            syms.append(rng.choice("cdefgab") + "4" + str(rng.randint(low, high)))
            left -= 1
    return " ".join(syms)


def main():
    blocks = int(sys.argv[1]) if len(sys.argv) > 1 else 180
    rng = random.Random(7)
    out = ["% Generated benchmark score: four staves, meter and key changes.",
           "4 4 4 4 4 4 0 0 0 4 20 0.0",
           "Soprano", "Alto", "Tenor", "Bass",
           "ttnb",
           "./"]
    meters = [(4, "m4444"), (3, "m3434")]
    keys = ["K+0+0", "K+0+1", "K+0-2", "K+0+3"]
    beats = 4
    lines = len(out)
    for b in range(blocks):
        head = []
        if b and b % 10 == 0:
            beats, sym = meters[(b // 10) % 2]
            head.append(sym)
        if b and b % 7 == 0:
            head.append(keys[(b // 7) % len(keys)])
        for staff, (low, high) in enumerate([(4, 5), (4, 4), (3, 4), (2, 3)]):
            bars = " | ".join(bar(rng, beats, low, high) for _ in range(4))
            prefix = " ".join(head) + " " if staff == 0 and head else ""
            out.append(prefix + bars + " /")
        lines += 4
        if lines > 3990:
            break
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
