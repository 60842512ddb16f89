// Helpers of the tests that run whole-score cases. A score source with MIDI turned on: the bare MIDI command "I" on a line of
// its own before the first block, which changes nothing in the TeX.
#pragma once

#include <filesystem>
#include <string>

namespace qtvtest {

std::string withmidi(const std::string& source);

// Copies a whole-score case folder's include files (everything but the
// source and its recorded outputs) into dir; returns the QTVMODDIR value for
// its "mods" folder, or "" when it has none (or folder is empty).
std::string placecasefiles(const std::filesystem::path& folder, const std::filesystem::path& dir);

}  // namespace qtvtest
