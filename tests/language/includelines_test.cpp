// Lines of an include file inserted where the block parser's reading stands
// (as the include command does with the rest of its line): the parser reads
// them next; errors in them are reported with the line within the file and
// bar 0, errors after them with the score's line.
#include <gtest/gtest.h>

#include "langtest.h"
#include "language/fpsymbols.h"
#include "source/include.h"

namespace {

using langtest::Rig;

// Reads the header and the first two characters of line 5, includes the
// file the rest of the line names, and parses on to the end of the source.
int includeandparse(Rig& rig) {
    qtv::Run& run = *rig.run;
    return rig.attempt([&] {
        qtv::readheader(run.io, run.src, run.hdr);
        qtv::startfirstpass(run);
        qtv::resetfpblock(run);
        qtv::Cursor c = qtv::fpcursor(run);
        c.next();
        c.next();
        qtv::includefile(run.io, run.src, false, run.fp.line.sub(3, qtv::Line::length));
        run.fp.col = qtv::Line::length;
        for (;;) {
            while (qtv::blockparse(run)) {
            }
            if (run.fp.endofsource) break;
            run.fp.ibarcnt += run.fp.nbarblock;
            qtv::resetfpblock(run);
        }
    });
}

TEST(IncludedLines, LinesReadNextAndErrorsPlaced) {
    struct Row {
        std::string inc, after;
        int status;
        std::string head;   // the error line, empty when none
        bool inside;        // reported inside the include file
    } rows[] = {
        {"c4 d e f /\nc4 d e f\n", "c4 d e f /\n", -1, "", false},
        {"c4 d e f /\nc4 d ] f /\n", "c4 d e f /\n", 1,
         langtest::errorhead(2, 0, "Forced beam stop with no corresponding start!"), true},
        // The first score line after the included lines is line 6 again.
        {"c4 d e f /\n", "c4 d ] f /\n", 1, langtest::errorhead(6, 2, "Forced beam stop with no corresponding start!"),
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.inc + r.after);
        Rig rig(langtest::header() + "ARpart.inc\n" + r.after);
        qtvtest::writefile(rig.dir / "part.inc", r.inc);
        EXPECT_EQ(includeandparse(rig), r.status) << rig.out.str();
        auto con = rig.console();
        EXPECT_EQ(con[1], " Opening normal include file part.inc");
        EXPECT_EQ(langtest::errorline(con), r.head);
        bool named = rig.out.str().find(" ERROR in include file named above, description given below\n") !=
                     std::string::npos;
        EXPECT_EQ(named, r.inside);
    }
}

}  // namespace
