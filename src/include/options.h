// Score-wide option switches that the first pass decides and both passes
// read: they hold for the whole piece once a block has set them.
#pragma once

namespace qtv {

struct ScoreOptions {
    // Slurs and ties are drawn with the slur fonts; "Ap" selects PostScript
    // slurs instead, for the whole score.
    bool fontslur = true;
    // "AT": the tuplet macros are loaded and unbeamed xtuplets take the
    // "\xnumt" number form.
    bool xnumtform = false;
    // "Av" in the first block: a staff spacing above 20 is kept as given.
    bool widespacing = false;
};

}  // namespace qtv
