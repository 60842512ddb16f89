#!/bin/sh
# Times qtv against abcm2ps on the same music: the two-staff score of 1000
# bars that bench/genscore.py --duo writes, as qtv source and as ABC.
# Prints the commands, their medians and the two ratios (a compile to TeX,
# and -o), a one-bar score against a C++ hello world, then the peak memory
# of the largest sources.
#
#   bench/compare.sh build/qtv build/bench
set -eu
qtv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$2"
cd "$2"
python3 "$here/genscore.py" --duo > duo.qtv
python3 "$here/genscore.py" --duo --abc > duo.abc
"$qtv" duo >/dev/null
abcm2ps -q duo.abc -O duo.ps >/dev/null
compile="$qtv duo"
optimise="$qtv -o duo"
abc="abcm2ps -q duo.abc -O duo.ps"
hyperfine -N --warmup 3 --min-runs 20 --export-json compile.json \
    -n "qtv duo" "$compile" -n "qtv -o duo" "$optimise" -n "abcm2ps duo.abc" "$abc" >/dev/null
python3 - "$compile" "$optimise" "$abc" <<'PY'
import json, sys
compile_cmd, optimise_cmd, abc_cmd = sys.argv[1:]
c = {r["command"]: r["median"] for r in json.load(open("compile.json"))["results"]}
abc = c["abcm2ps duo.abc"]
for cmd, t in ((compile_cmd, c["qtv duo"]), (optimise_cmd, c["qtv -o duo"]), (abc_cmd, abc)):
    print("median %9.1f ms  %s" % (1000 * t, cmd))
print("ratio compile / abcm2ps: %.2f" % (c["qtv duo"] / abc))
print("ratio -o / abcm2ps:      %.2f" % (c["qtv -o duo"] / abc))
PY
# A one-bar score against a C++ hello world built here.
printf '%s\n' '#include <iostream>' 'int main() { std::cout << "Hello, world!\n"; }' > hello.cpp
${CXX:-c++} -O2 -o hello hello.cpp
printf '%s\n' '% One bar.' '1 1 4 4 4 4 0 0 1 1 20 0.0' 'Piano' 't' './' 'c44 d44 e44 f44 /' > onebar.qtv
"$qtv" onebar >/dev/null
hyperfine -N --warmup 20 --min-runs 300 --export-json onebar.json \
    -n "qtv onebar" "$qtv onebar" -n "hello" "./hello" >/dev/null
python3 - "$qtv onebar" <<'PY'
import json, sys
c = {r["command"]: r["median"] for r in json.load(open("onebar.json"))["results"]}
print("median %9.2f ms  %s" % (1000 * c["qtv onebar"], sys.argv[1]))
print("median %9.2f ms  ./hello (a C++ hello world)" % (1000 * c["hello"]))
print("ratio one bar / hello world: %.2f" % (c["qtv onebar"] / c["hello"]))
PY
echo "peak memory of the largest sources the store takes:"
"$here/peakmem.sh" "$qtv"
