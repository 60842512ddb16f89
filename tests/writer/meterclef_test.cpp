// The meter line.
#include "writer/meterclef.h"

#include <gtest/gtest.h>

#include "writertest.h"

namespace {

// A positive numerator gives a plain fraction. With numerator 0 the denominator picks the form: 1
// and 4 print after \meterN, 5 to 7 have symbols of their own, and 8 gives an empty line, as does
// a zero denominator. A negative numerator gives \meterfracS with its size, where 12 or 16 turns
// into a star although the plain fraction prints both.
TEST(Meter, LineForEveryKindOfMeter) {
    struct Row {
        int n, d;
        const char* line;
    } rows[] = {
        {3, 4, "\\generalmeter{\\meterfrac{3}{4}}%"},
        {12, 8, "\\generalmeter{\\meterfrac{12}{8}}%"},
        {6, 16, "\\generalmeter{\\meterfrac{6}{16}}%"},
        {12, 16, "\\generalmeter{\\meterfrac{12}{16}}%"},
        {-3, 4, "\\generalmeter{\\meterfracS{3}{4}}%"},
        {0, 1, "\\generalmeter{\\meterN1}%"},
        {0, 4, "\\generalmeter{\\meterN4}%"},
        {0, 5, "\\generalmeter\\allabreve%"},
        {0, 6, "\\generalmeter\\meterC%"},
        {0, 7, "\\generalmeter\\meterIIIS%"},
        {0, 8, ""},
        {3, 0, ""},
        {-12, 4, "\\generalmeter{\\meterfracS{*}{4}}%"},  // too wide for its field
        {-3, 16, "\\generalmeter{\\meterfracS{3}{*}}%"},
    };
    for (const auto& r : rows) EXPECT_EQ(qtv::meterline(r.n, r.d), r.line) << r.n << "/" << r.d;
}

TEST(Meter, NoLineIsWrittenWhenThereIsNone) {
    auto run = qtvtest::writerrun({{1}, "t"});
    qtv::writemeter(run->tex, 0, 8);
    qtv::writemeter(run->tex, 2, 0);
    EXPECT_TRUE(run->tex.body.empty());
    qtv::writemeter(run->tex, 2, 2);
    // Exactly one entry shows that the two calls above appended not even a blank line; ASSERT
    // stops the test before body[0] could be read from an empty vector.
    ASSERT_EQ(run->tex.body.size(), 1u);
    EXPECT_EQ(run->tex.body[0], "\\generalmeter{\\meterfrac{2}{2}}%");
}

}  // namespace
