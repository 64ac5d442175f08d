// The shared globals: their starting values, and request globals that belong to each procedure
// thread.
#include <gtest/gtest.h>

#include "base/dictionary/globals.h"
#include "dictionarytestsupport.h"

namespace {

TEST(Globals, StartAtTheirInitialValues)
{
    EXPECT_TRUE(GLO_INIFILE().isEmpty());
    EXPECT_TRUE(GLO_PROGRAMDIR().isEmpty());
    EXPECT_EQ(GLO_LANGUAGENO(), 0);
    EXPECT_EQ(GLO_LANGUAGEMODE(), 0);
    EXPECT_EQ(AppNumQueue().AppNum, 0);   // nobody logged in
    EXPECT_TRUE(AppNumQueue().entries.isEmpty());
    EXPECT_EQ(AnyFont_FontSize(), -1);
    EXPECT_EQ(AnyFont_FontColor(), -1);
    EXPECT_EQ(AnyFont_FontStyle(), -1);
    EXPECT_EQ(AnyFont_FontCharset(), -1);
    EXPECT_EQ(AnyFont_Disable(), 0);
    EXPECT_EQ(AnyFont_Save(), 0);
}

TEST(Globals, RequestGlobalsBelongToEachThread)
{
    GLOBALREQUEST() = RequestSelect;   // thread 1 serves a lookup
    VCRREQUEST() = 5;
    {
        dicttest::ProcedureThread thread(2);
        EXPECT_EQ(GLOBALREQUEST(), 0);   // a new thread starts as a plain browse
        EXPECT_EQ(GLOBALRESPONSE(), 0);
        EXPECT_EQ(VCRREQUEST(), 0);
        GLOBALREQUEST() = RequestInsert;
        GLOBALRESPONSE() = ResponseCancelled;
    }
    EXPECT_EQ(GLOBALREQUEST(), RequestSelect);
    EXPECT_EQ(GLOBALRESPONSE(), 0);
    EXPECT_EQ(VCRREQUEST(), 5);
    GLOBALREQUEST() = 0;
    VCRREQUEST() = 0;
}

} // namespace
