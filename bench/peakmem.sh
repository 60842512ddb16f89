#!/bin/sh
# Peak memory of the largest sources the line store takes: compiles each with
# the given qtv program under /usr/bin/time -v and prints its maximum
# resident set size.
#
#   bench/peakmem.sh build/qtv
#
# The scores, written into a scratch folder:
#   dense   65536 characters of sixteenths on one staff, with MIDI (612
#           lines of music, 1836 bars, 29376 notes on one track);
#   lines   3999 lines, a whole note each, with MIDI;
#   big     bench/genscore.py at the full store: four staves, 660 bars;
#   bigmidi the same music with MIDI, at the full store.
set -eu
qtv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
head = "1 1 4 4 4 4 0 0 0 6 20 0.0\nPiano\nt\n./\n"
bar = "c14 d e f g f e d c d e f g f e d"
line = " | ".join([bar] * 3) + " /"
src = head + "It100 " + line + "\n"
chars = len(head) - 4 + 6 + len(line)
while chars + len(line) + 2 <= 65536:
    src += line + "\n"
    chars += len(line)
src += "%" + "x" * (65536 - chars - 1) + "\n"
open("dense.qtv", "w").write(src)
lines = "1 1 4 4 4 4 0 0 0 10 20 0.0\nPiano\nt\n./\nIt100 c04 /\n" + "c0 /\n" * 3994
open("lines.qtv", "w").write(lines)
PY
python3 "$here/genscore.py" --chars 65500 > big.qtv
python3 "$here/genscore.py" --midi --chars 65500 > bigmidi.qtv
for job in dense lines big bigmidi; do
    status=0
    /usr/bin/time -v "$qtv" "$job" >/dev/null 2>time.txt </dev/null || status=$?
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
    printf '%-8s %5d lines %6d characters  status %d  peak %6d kB\n' "$job" \
        "$(wc -l <"$job.qtv")" "$(tr -d '\n' <"$job.qtv" | wc -c)" "$status" "$kb"
done
