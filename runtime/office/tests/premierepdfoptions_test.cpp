#include "runtime/office/premierepdfoptions.h"

#include <gtest/gtest.h>

namespace {

TEST(PREMIEREPDFOPTIONS, PermissionBitsPerEngine)
{
    struct Case
    {
        const char *engine;
        std::int32_t flags;
        std::int32_t bits;
    };
    const Case cases[] = {
        {"BRINDLEMARSH", 30, 60},          // identifier compared without case
        {"Brindlemarsh", 2, 4},            // what every report asks for: printing only
        {"brindlemarsh", 0, 0},
        {"wpdf", 2, 3},                    // start value 1 plus print
        {"wpdf", 30, 31},
        {"pdf-tools", 2, -3900},           // 0xFFFFF0C0 | 4
        {"pdf-tools", 30, -4},             // all four flags: 0xFFFFFFFC
        {"pdf-tools", 0, -3904},
        {"tarnu", 2, 8},
        {"tarnu", 4 + 8 + 16, 1 + 4 + 2},
        {"tarnu", 30, 15},
        {"Office Inside", 30, 0},          // unknown engine: no permissions at all
        {"", 2, 0},
    };
    const rt::office::PREMIEREPDFOPTIONS options;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.engine << " flags " << c.flags);
        EXPECT_EQ(options.GETPERMISSIONS(QString::fromLatin1(c.engine), c.flags), c.bits);
    }
}

} // namespace
