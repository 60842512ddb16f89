// A score source with MIDI turned on: the bare MIDI command "I" on a line of
// its own before the first block, which changes nothing in the TeX.
#pragma once

#include <string>

namespace qtvtest {

std::string withmidi(const std::string& source);

}  // namespace qtvtest
