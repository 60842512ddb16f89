// The run's output files. Each is written complete under a name of its own
// beside its destination and only then renamed into place, so that a reader
// never sees a half-written file and a failed run leaves the older file
// untouched. The score files (.tex, .mid) are held back until the run has
// written all of them and are renamed together; the error file is replaced
// at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "../include/source.h"

namespace qtv {

// Writes bytes under a fresh temporary name beside the named file and keeps
// it for commitoutputs. A failure ends the run with "Cannot write <name>".
void stageoutput(Io& io, const std::string& name, std::string_view bytes);

// The same for a file produced in pieces: produce hands each piece to put,
// which writes it at once, so that the whole file is never held in memory.
using PutPiece = std::function<void(std::string_view)>;
void stageoutputpieces(Io& io, const std::string& name, const std::function<void(const PutPiece&)>& produce);

// Renames every staged file into place. A destination that cannot be
// replaced (a folder of that name) is found before any file is renamed, so
// that the outputs of one run stay together.
void commitoutputs(Io& io);

// Removes the temporary files of outputs not committed; every exit path of
// a run calls it.
void discardoutputs(Io& io);

// Replaces the named file with bytes at once; false when it could not.
bool replacefile(Io& io, const std::string& name, std::string_view bytes);

// Removes the named file, when it is a regular one, before a file written
// as it goes (the log) is created under its name: truncating the older file
// instead makes some file systems write the new one out when it is closed.
void removeforrewrite(Io& io, const std::string& name);

}  // namespace qtv
