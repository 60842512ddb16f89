// The number readers: header numbers over comment lines, music numbers, and
// meter fields in compact and slash form.
#include "source/numbers.h"

#include <gtest/gtest.h>

#include <sstream>

#include "include/runstop.h"
#include "source/store.h"

namespace {

using qtv::Io;
using qtv::Line;
using qtv::SourceStore;

struct Fixture {
    Io io;
    std::ostringstream out;
    SourceStore st;
    explicit Fixture(const std::string& text) {
        io.out = &out;
        std::istringstream in(text);
        qtv::loadsource(io, st, in);
        st.srcnext = 1;
        st.srcpos = 0;
    }
};

TEST(Numbers, HeaderNumbersSkipCommentLines) {
    Fixture f("% comment\n%another\n  3.5 12\n% between\n-2\n");
    Line line;
    int col = 128, count = 0;
    EXPECT_DOUBLE_EQ(qtv::readhdrnum(f.io, f.st, line, col, count), 3.5);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(qtv::readhdrnum(f.io, f.st, line, col, count), 12.0);
    EXPECT_DOUBLE_EQ(qtv::readhdrnum(f.io, f.st, line, col, count), -2.0);
    EXPECT_EQ(count, 5);
}

TEST(Numbers, HeaderNonNumberStops) {
    Fixture f("1 x\n");
    Line line;
    int col = 128, count = 0;
    qtv::readhdrnum(f.io, f.st, line, col, count);
    EXPECT_THROW(qtv::readhdrnum(f.io, f.st, line, col, count), qtv::RunStop);
    // The report puts one blank before the source text, so the x in column 3 has three blanks
    // before its marker.
    EXPECT_NE(f.out.str().find(" ERROR in line 1, bar 0 Found \"x\" instead of number\n   v\n"), std::string::npos)
        << f.out.str();
}

TEST(Numbers, HeaderUnconvertibleTokenIsASourceError) {
    // The token 1-2 consists of number characters but is no number. The marker stands under its
    // first character, column 3, not where the conversion gives up.
    Fixture f("1 1-2\n");
    Line line;
    int col = 128, count = 0;
    qtv::readhdrnum(f.io, f.st, line, col, count);
    EXPECT_THROW(qtv::readhdrnum(f.io, f.st, line, col, count), qtv::RunStop);
    EXPECT_NE(f.out.str().find("ERROR in line 1, bar 0"), std::string::npos) << f.out.str();
    EXPECT_NE(f.out.str().find("\n   v\n"), std::string::npos) << f.out.str();
}

TEST(Numbers, MusicNumbers) {
    // endcol and endch describe the character that ended the number: the second point in ".5. " is
    // in column 3, and the number 7 ends at the padding blank in column 2.
    struct Row {
        const char* text;
        double value;
        int endcol;
        char endch;
    } rows[] = {{"3.5 ", 3.5, 4, ' '}, {"12x", 12.0, 3, 'x'}, {".5. ", 0.5, 3, '.'}, {"7", 7.0, 2, ' '}};
    for (const auto& r : rows) {
        Fixture f(std::string(r.text) + "\n");
        Line line;
        readstoreline(f.st, line);
        int col = 1;
        // The reader expects col and ch to stand on the number's first character already.
        char ch = line(1);
        EXPECT_DOUBLE_EQ(qtv::readnumber(f.io, f.st, line, col, ch, 1), r.value) << r.text;
        EXPECT_EQ(col, r.endcol) << r.text;
        EXPECT_EQ(ch, r.endch) << r.text;
    }
}

// A number in the last columns of a full line ends with the line: the line
// end is its blank, and the next line is not read.
TEST(Numbers, MusicNumberAtTheLineEnd) {
    // 125 filler characters put 4.5 in columns 126 to 128, leaving no column for a character that
    // ends it.
    Fixture f(std::string(125, 'x') + "4.5\nc4 /\n");
    Line line;
    readstoreline(f.st, line);
    int col = 126;
    char ch = line(col);
    EXPECT_DOUBLE_EQ(qtv::readnumber(f.io, f.st, line, col, ch, 1), 4.5);
    EXPECT_EQ(col, 128);
    EXPECT_EQ(ch, ' ');
    EXPECT_EQ(line(1), 'x');
    EXPECT_EQ(f.st.srcnext, 2);
}

TEST(Numbers, MeterFields) {
    // In compact form a leading 1 takes the next digit with it, so 122 gives 12 and 2, and a
    // numerator of one is written o. A minus sign stays with the first number.
    struct Row {
        const char* field;
        int m1, m2;
    } rows[] = {{"34 ", 3, 4}, {"o4 ", 1, 4}, {"-24 ", -2, 4}, {"122 ", 12, 2}, {"3/4 ", 3, 4}, {"12/8/", 12, 8}};
    for (const auto& r : rows) {
        Line line(std::string("m") + r.field);
        int col = 1, m1 = 0, m2 = 0;
        qtv::readmeterpair(line, col, m1, m2);
        EXPECT_EQ(m1, r.m1) << r.field;
        EXPECT_EQ(m2, r.m2) << r.field;
    }
    // Slash form: the column is left on the character that ended m2.
    Line line("m3/4/6/8 c4");
    // Reading starts one column after col. The first call goes from the m to the slash in column
    // 5, and the second takes that slash as its start and reads 6/8 from column 6.
    int col = 1, a = 0, b = 0;
    qtv::readmeterpair(line, col, a, b);
    EXPECT_EQ(col, 5);
    qtv::readmeterpair(line, col, a, b);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(col, 9);
}

}  // namespace
