// One whole-score case: a folder tests/scores/<name>/ with <name>.qtv and
// the files the run must leave, each written by hand: <name>.tex, and where
// given the console text (<name>.con), the log (<name>.qtl) and
// "qtvaerr.dat". A case runs in-process or through the built program.
#pragma once

namespace qtvtest {

// Besides the expected files a case folder may hold files the score reads
// (include files), copied beside it, and a folder "mods", copied too and
// named by QTVMODDIR. The scratch folder's path reads "@DIR@" in the
// expected console text and log.
struct ScoreCase {
    const char* name;
    const char* pins;       // the behaviour the case pins
    int status = 0;         // a run stopped by a source error leaves no .tex
    bool optimise = false;  // run with "-o"
};

// Runs the case in a scratch folder and compares every expected file the
// case folder holds with what the run left.
void runscorecase(const ScoreCase& c, bool inprocess);

}  // namespace qtvtest
