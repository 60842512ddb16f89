// The XML writer: escaping of text and attribute values, and the nesting of
// the elements it writes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "musicxml/xmlwriter.h"

namespace {

TEST(XmlWriter, EscapesTextForXml10) {
    struct Row {
        std::string in, out;
    };
    const std::vector<Row> rows = {
        {"plain", "plain"},
        {"a & b < c > d \"e\" 'f'", "a &amp; b &lt; c &gt; d &quot;e&quot; &apos;f&apos;"},
        {"tab\tline\ncr\r", "tab&#9;line&#10;cr&#13;"},
        {std::string("bell\x07 nul") + '\0' + "esc\x1b del\x7f", "bell nulesc del"},
        {"caf\xc3\xa9 \xe2\x99\xaf", "caf\xc3\xa9 \xe2\x99\xaf"},  // valid UTF-8 stays
        {"Sch\xf6n", "Sch\xc3\xb6n"},                               // a Latin-1 byte becomes UTF-8
        {"\xc3", "\xc3\x83"},                                       // a cut sequence too
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0"},  // a surrogate is no UTF-8: read as Latin-1, the C1 byte goes
    };
    for (const Row& r : rows) EXPECT_EQ(qtv::xmlescape(r.in), r.out) << r.in;
}

TEST(XmlWriter, NestsAndIndentsElements) {
    qtv::XmlWriter w;
    w.prolog("<!DOCTYPE x>");
    w.open("a", {{"k", "v<"}});
    w.leaf("b", "t&");
    w.leaf("n", 12);
    w.empty("c", {{"x", "1"}, {"y", "\""}});
    w.close();
    EXPECT_EQ(w.depth(), 0);
    EXPECT_EQ(w.text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!DOCTYPE x>\n"
              "<a k=\"v&lt;\">\n  <b>t&amp;</b>\n  <n>12</n>\n  <c x=\"1\" y=\"&quot;\"/>\n</a>\n");
    EXPECT_THROW(w.close(), std::logic_error);
}

}  // namespace
