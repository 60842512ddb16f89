// The instrument clef lines and the clef-change text.
#include "bar/clefchange.h"

#include <gtest/gtest.h>

#include <sstream>

#include "writer/writertest.h"

namespace {

TEST(Clef, ChangeTextForEveryCode) {
    // The first digit is the clef code, which is also the index here; the second is not in step
    // with it, as code 6 ends in 6 but code 7 in 0.
    const char* texts[] = {"\\qtvclef02", "\\qtvclef10", "\\qtvclef22", "\\qtvclef34",
                           "\\qtvclef46", "\\qtvclef54", "\\qtvclef66", "\\qtvclef70"};
    for (int c = 0; c <= 7; ++c) EXPECT_EQ(qtv::clefchange(c), texts[c]) << c;
}

TEST(Clef, SetclefLineOfTheOwningInstrument) {
    struct Row {
        qtvtest::Staffing staffing;
        int staff, code;
        const char* line;
    } rows[] = {
        {{{1, 1}, "tt"}, 1, 6, "\\setclef16%"},             // one staff: the stored digit
        {{{2, 1}, "ttb"}, 2, 6, "\\setclef1{06}%"},         // letters of the other staff through their numbers
        {{{1, 2}, "tbt"}, 3, 6, "\\setclef2{66}%"},
        {{{2}, "tt"}, 1, 7, "\\setclef1{90}%"},             // French violin is stored and written as 9
        {{{1}, "b"}, 1, 7, "\\setclef19%"},
        {{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "tttttttttttt"}, 12, 6, "\\setclef{12}6%"},
    };
    for (const auto& r : rows) {
        auto run = qtvtest::writerrun(r.staffing);
        qtv::wsclef(*run, r.staff, r.code);
        // Stops the test here if nothing was written, since the next check reads the first line.
        ASSERT_EQ(run->tex.body.size(), 1u) << r.line;
        EXPECT_EQ(run->tex.body[0], r.line);
    }
}

TEST(Clef, MeasuringModeStoresTheClefAndWritesNothing) {
    auto run = qtvtest::writerrun({{2}, "tt"}, false);
    qtv::wsclef(*run, 2, 4);
    // The code is held as a digit character, not as a number.
    EXPECT_EQ(run->ws.clefs(2), '4');
    EXPECT_TRUE(run->tex.body.empty());
}

TEST(Clef, StaffBeyondTheInstrumentsStops) {
    // Two clef letters but one instrument of one staff, so staff 2 has no owner.
    auto run = qtvtest::writerrun({{1}, "tt"});
    std::ostringstream out;
    run->io.out = &out;
    try {
        qtv::wsclef(*run, 2, 0);
        // Without this, a normal return would skip the status check unnoticed.
        FAIL() << "no stop";
    } catch (const qtv::RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
    }
    EXPECT_EQ(out.str(), "\n  Should not be here in wsclef!\n");
}

}  // namespace
