// The comma splitter: columns, empty entries, blanks kept, quotes without meaning, the width cut.
#include "production/imports/splitline.h"

#include <gtest/gtest.h>

#include "production/imports/importfile.h"

namespace {

// The short cases fix the edges: a comma at the end adds no empty entry, a line of blanks gives
// none at all, and blanks go from the line's end but stay after a comma. The last case has 45
// characters before its comma, of which 40 remain.
TEST(SplitLine, CutsALineIntoItsColumns)
{
    const struct
    {
        const char *line;
        QStringList entries;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"", {}},
        {"    ", {}},
        {"a, b", {"a", " b"}},
        {"a,b   ", {"a", "b"}},
        {"\"x,y\",z", {"\"x", "y\"", "z"}},
        {"1234567890123456789012345678901234567890ABCDE,z",
         {"1234567890123456789012345678901234567890", "z"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Starting with an entry makes each case also prove that the old contents are replaced.
        QStringList queue{QStringLiteral("left over")};
        SPLITLINE(queue, QString::fromLatin1(c.line), QStringLiteral(","));
        EXPECT_EQ(queue, c.entries);
    }
}

TEST(SplitLine, LinesEndWithCrLfOrLf)
{
    EXPECT_EQ(zrv06::imports::importLines("a,b\r\nc,d\r\n"), (QStringList{"a,b", "c,d"}));
    EXPECT_EQ(zrv06::imports::importLines("a,b\nc,d"), (QStringList{"a,b", "c,d"}));
    // An empty line between others keeps its place.
    EXPECT_EQ(zrv06::imports::importLines("a\n\nb\n"), (QStringList{"a", "", "b"}));
}

} // namespace
