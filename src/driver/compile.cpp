#include "compile.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

#include "../include/run.h"
#include "../layout/firstpass.h"
#include "../layout/optimise.h"
#include "../midi/midifile.h"
#include "../midi/recorder.h"
#include "../source/messages.h"
#include "../source/outfiles.h"
#include "../source/srcerror.h"
#include "../source/store.h"
#include "../writer/secondpass.h"

namespace qtv {

namespace {

const char* const kUsage[] = {
    "Usage: qtv [-o] [--musicxml] [jobname]",
    "Compiles the score jobname.qtv (or jobname.QTV) into jobname.tex for MusiXTeX",
    "and the macro file qtv.tex, and into jobname.mid when the score asks for MIDI.",
    "",
    "  -o            choose the bars per system that space the score most evenly",
    "  --musicxml    also write jobname.musicxml, the score in MusicXML 4.0",
    "  -h, --help    show this text",
    "  --version     show the version",
    "",
    "Without a job name qtv asks for one. Messages go to the console and to",
    "jobname.qtl; each error also goes to standard error as",
    "file:line:column: error: message, and the line of a source error to",
    "qtvaerr.dat. A job named like an option is given with its folder: qtv ./-h",
};

// "--help", "-h" and "--version" as the only argument answer and end the
// run; any other argument is a job name or the option, as before.
bool answersitself(Io& io, const std::vector<std::string>& args) {
    if (args.size() != 1) return false;
    if (args[0] == "--help" || args[0] == "-h") {
        for (const char* line : kUsage) conraw(io, line);
        return true;
    }
    if (args[0] == "--version") {
        conraw(io, std::string("qtv ") + kVersion + " (" + kVersionDate + ")");
        return true;
    }
    return false;
}

// "--musicxml" before the job name asks for the MusicXML copy of the score.
// It is taken out before the job name and "-o" are read, so that these keep
// their meaning; alone it is a job name, as "-o" is.
std::vector<std::string> takemusicxml(Run& run, const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!run.mx.on && i + 1 < args.size() && args[i] == "--musicxml") {
            run.mx.on = true;
            continue;
        }
        rest.push_back(args[i]);
    }
    return rest;
}

// Takes the job name from the arguments or the console and settles the "-o"
// option, as the command-line table describes.
void readjobname(Run& run, const std::vector<std::string>& args) {
    Job& job = run.job;
    std::size_t n = args.size();
    if (n == 0) {
        conmsg(run.io, "You could have entered a jobname on the command line,");
        conmsg(run.io, "      but you may enter one now:");
        std::string answer;
        if (run.io.in) std::getline(*run.io.in, answer);
        if (!answer.empty() && answer.back() == '\r') answer.pop_back();
        job.jobname.assign(answer);
        n = 1;
    } else {
        job.jobname.assign(args[0]);
    }
    for (;;) {
        job.jobnamelen = trimlen(job.jobname.str(), 44);
        if (job.jobnamelen == 0) {
            conmsg(run.io, "No was jobname entered. Try again.");
            abortrun();
        }
        if (n != 2) break;
        if (job.jobnamelen == 2 && job.jobname.sub(1, 2) == "-o") {
            job.optimflag = true;
            job.jobname.assign(args[1]);
            n = 1;
            continue;
        }
        conmsg(run.io, "Illegal option on command line");
        abortrun();
    }
}

// Cuts the name at ".qtv" or ".QTV", whichever is found later.
void removeextension(Job& job) {
    std::string name = job.jobname.str();
    auto at = [&](const char* ext) {
        std::size_t p = name.find(ext);
        return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
    };
    int pos = std::max(at(".qtv"), at(".QTV"));
    if (pos >= 1) {
        job.jobname.assign(name.substr(0, static_cast<std::size_t>(pos - 1)));
        job.jobnamelen = std::max(job.jobnamelen - 4, 0);
    }
}

void findsource(Run& run) {
    Job& job = run.job;
    Text<47> lower(job.base() + ".qtv");
    Text<47> upper(job.base() + ".QTV");
    std::error_code ec;
    if (std::filesystem::is_regular_file(run.io.path(lower.trimmed()), ec)) {
        job.srcfilename = lower;
    } else if (std::filesystem::is_regular_file(run.io.path(upper.trimmed()), ec)) {
        job.srcfilename = upper;
    } else {
        conmsg(run.io, "Cannot find file " + lower.str());
        abortrun();
    }
    run.src.srcname = job.srcfilename.trimmed();
}

void openlog(Run& run) {
    removeforrewrite(run.io, run.job.base() + ".qtl");
    run.io.log.open(run.io.path(run.job.base() + ".qtl"), std::ios::trunc);
    if (!run.io.log.is_open()) {
        conmsg(run.io, "Cannot open the log file " + run.job.base() + ".qtl");
        abortrun();
    }
    logmsg(run.io, std::string("This is QTV, Version ") + kVersion + ", " + kVersionDate);
    logmsg(run.io, "Opening " + run.job.srcfilename.str());
}

void load(Run& run) {
    std::ifstream file(run.io.path(run.job.srcfilename.trimmed()), std::ios::binary);
    if (!file) {
        logmsg(run.io, "Cannot read " + run.job.srcfilename.trimmed());
        abortrun();
    }
    loadsource(run.io, run.src, file);
}

// The first pass runs once; a source block may have asked for optimisation
// too, so the option is tested only after it. Without optimisation: the
// track assignment when the score asks for MIDI, the second pass in output
// mode, and the MIDI file. With it: the optimisation loop, which writes no
// MIDI file.
void runpasses(Run& run) {
    bool firstcall = true;
    firstpass(run, firstcall);
    if (run.job.optimflag) {
        run.midi.midion = false;
        auto measure = [&run] {
            secondpass(run, false);
            std::vector<double> ppu;
            for (int s = 1; s <= run.lay.nsyst; ++s) ppu.push_back(run.ws.sysppu(s));
            return ppu;
        };
        OptimisePasses passes{[&run](bool& first) { firstpass(run, first); }, measure,
                              [&run] { secondpass(run, true); }};
        optimise(run.io, run.lay, firstcall, passes);
        return;
    }
    if (run.midi.midion) assignchan(run.io, run.midi, run.hdr.nstaff);
    secondpass(run, true);
    if (run.midi.midion) writemidifile(run.io, run.midi, run.job, run.hdr);
}

int compileonce(Run& run, const std::vector<std::string>& args) {
    if (answersitself(run.io, args)) return 0;
    readjobname(run, takemusicxml(run, args));
    removeextension(run.job);
    findsource(run);
    openlog(run);
    load(run);
    runpasses(run);
    commitoutputs(run.io);
    return 0;
}

}  // namespace

int compile(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            const CompileOptions& options) {
    // Every member of the run sets its own initial values: the object is
    // not zeroed as a whole first.
    std::unique_ptr<Run> run(new Run);
    run->io.in = &in;
    run->io.out = &out;
    run->io.err = &err;
    run->io.workdir = options.workdir;
    run->io.qtvmoddir = options.qtvmoddir;
    int status = 0;
    bool stopped = true;
    try {
        status = compileonce(*run, args);
        stopped = false;
    } catch (const RunStop& stop) {
        if (!stop.message.empty()) logmsg(run->io, stop.message);
        reportstop(run->io, run->src);
        status = stop.status;
    } catch (const std::bad_alloc&) {
        logmsg(run->io, "Internal error: out of memory");
        reportstop(run->io, run->src);
        status = 1;
    } catch (const std::exception& e) {
        logmsg(run->io, std::string("Internal error: ") + e.what());
        reportstop(run->io, run->src);
        status = 1;
    }
    // Whatever stopped the run, the log says why, and no temporary file of
    // an output that was not completed is left behind.
    if (stopped) logunlogged(run->io);
    discardoutputs(run->io);
    if (run->io.log.is_open()) run->io.log.close();
    out.flush();
    err.flush();
    return status;
}

}  // namespace qtv
