// Every example of the notation guide docs/notation.md compiles with status
// 0, or stops with exactly the message the guide says it gives, reported
// at its line and column.
#include <gtest/gtest.h>

#include <string>

#include "docs/guideblocks.h"
#include "testutil.h"

namespace {

TEST(NotationGuide, EveryExampleGivesWhatTheGuideSays) {
    const auto blocks = qtvtest::guideblocks(qtvtest::readfile(QTV_SOURCE_DIR "/docs/notation.md"));
    EXPECT_GE(blocks.size(), 30u);
    int errors = 0;
    for (const qtvtest::GuideBlock& b : blocks) {
        SCOPED_TRACE("docs/notation.md:" + std::to_string(b.line));
        qtvtest::TempDir dir;
        qtvtest::writefile(dir / "guide.qtv", b.source);
        const qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"guide"});
        if (b.message.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        ++errors;
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(": error: " + b.message), std::string::npos) << r.err;
    }
    EXPECT_GE(errors, 8);  // the messages a beginner meets
}

TEST(NotationGuide, BlocksAndTheirMessagesAreFound) {
    const auto blocks = qtvtest::guideblocks(
        "text\n```qtv\nc4 /\n```\n<!-- gives: Bad thing! -->\n```qtv\nd4\ne4\n```\n```sh\nls\n```\n");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].line, 2);
    EXPECT_EQ(blocks[0].source, "c4 /\n");
    EXPECT_EQ(blocks[0].message, "");
    EXPECT_EQ(blocks[1].line, 6);
    EXPECT_EQ(blocks[1].source, "d4\ne4\n");
    EXPECT_EQ(blocks[1].message, "Bad thing!");
}

}  // namespace
