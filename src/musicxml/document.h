// The MusicXML 4.0 partwise document of a recorded score.
#pragma once

#include <string>

#include "../include/musicxml.h"

namespace qtv {

inline constexpr const char* kMusicXmlDoctype =
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">";

// The whole file text.
std::string musicxmldocument(const MusicXmlState& mx);

// Divisions per quarter note that give every time of the score a whole
// number: 16 for time units, more where xtuplets divide them.
std::int64_t musicxmldivisions(const MusicXmlState& mx);

}  // namespace qtv
