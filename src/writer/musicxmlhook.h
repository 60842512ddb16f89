// Where the second pass hands the score to the MusicXML copy: at its start,
// at every bar (what stands at the bar line, then the notes as the bar
// writer lays them out) and at its end, when the file is staged with the
// run's other outputs. Only an output run with the copy asked for records.
#pragma once

#include "../include/secondpasscontext.h"
#include "barview.h"

namespace qtv {

bool musicxmlwanted(const SecondPassContext& ctx);
void startmusicxml(const SecondPassContext& ctx);
// The title and composer of the piece's first title block.
void musicxmltitles(const SecondPassContext& ctx);
void musicxmlframe(const SecondPassContext& ctx, const BarView& bar, bool sysstart);
// Lays the bar out, records it, and writes its TeX.
void typesetandrecord(const SecondPassContext& ctx, int ibar, int barlength);
void writemusicxml(const SecondPassContext& ctx);

}  // namespace qtv
