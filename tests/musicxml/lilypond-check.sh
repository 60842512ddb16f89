#!/bin/sh
# Every example score, written as MusicXML, is turned into LilyPond input by
# musicxml2ly and typeset to a PNG by lilypond; a warning or an error of
# either about the input fails the test. LilyPond is installed from the
# system's packages when it is missing, never with the recommended packages
# (they would bring TeX Live, which this project must not use); where it
# cannot be installed the test is skipped with a message.
#
#   tests/musicxml/lilypond-check.sh path/to/qtv source-dir [output-dir]
set -u
qtv=$1
root=$2
out=${3:-$(mktemp -d)}
skip() {
    echo "SKIPPED: $*"
    exit 77
}

if ! command -v musicxml2ly >/dev/null 2>&1 || ! command -v lilypond >/dev/null 2>&1; then
    command -v apt-get >/dev/null 2>&1 || skip "lilypond is not installed and there is no apt-get"
    sudo=
    if [ "$(id -u)" != 0 ]; then
        command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null || skip "lilypond is not installed and cannot be"
        sudo="sudo -n"
    fi
    plan=$($sudo apt-get install -s --no-install-recommends lilypond 2>&1) || skip "apt-get cannot plan lilypond"
    if printf '%s\n' "$plan" | grep '^Inst' | grep -qi texlive; then
        skip "installing lilypond would bring a TeX Live package"
    fi
    $sudo apt-get install -y -qq --no-install-recommends lilypond >/dev/null 2>&1 ||
        { $sudo apt-get update -qq >/dev/null 2>&1 &&
          $sudo apt-get install -y -qq --no-install-recommends lilypond >/dev/null 2>&1; } ||
        skip "lilypond could not be installed"
fi

mkdir -p "$out"
status=0
for src in "$root"/examples/*.qtv; do
    job=$(basename "$src" .qtv)
    cp "$src" "$out/$job.qtv"
    if ! (cd "$out" && "$qtv" --musicxml "$job" >"$job.qtv.log" 2>&1); then
        echo "FAIL $job: qtv stopped"; status=1; continue
    fi
    if ! (cd "$out" && musicxml2ly "$job.musicxml" -o "$job.ly" >"$job.m2l.log" 2>&1); then
        echo "FAIL $job: musicxml2ly stopped"; cat "$out/$job.m2l.log"; status=1; continue
    fi
    if grep -iE "warning|error" "$out/$job.m2l.log"; then
        echo "FAIL $job: musicxml2ly warned"; status=1
    fi
    if ! (cd "$out" && lilypond --png -dresolution=90 -o "$job" "$job.ly" >"$job.ly.log" 2>&1); then
        echo "FAIL $job: lilypond stopped"; cat "$out/$job.ly.log"; status=1; continue
    fi
    if grep -iE "warning|error" "$out/$job.ly.log"; then
        echo "FAIL $job: lilypond warned"; status=1
    fi
    [ -s "$out/$job.png" ] || { echo "FAIL $job: no PNG"; status=1; }
    [ $status = 0 ] && echo "ok $job: $out/$job.png"
done
exit $status
