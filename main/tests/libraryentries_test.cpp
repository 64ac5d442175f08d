// The libraries' own entries: INIT hands the handler and settings on to the libraries each one
// uses and acts once per process; a KILL does not re-arm it. A program of its own: any earlier
// start in the same process would have set them. What it hands them lives as long as the
// process, as the main program's objects do.
#include <gtest/gtest.h>

#include "main/libraryentries.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/inifile.h"

namespace {

TEST(LibraryEntries, InitActsOnceAndReachesTheLibrariesUsed)
{
    static rt::ErrorHandler first;
    static rt::ErrorHandler second;
    static rt::IniFile firstSettings(QStringLiteral("first.INI"));
    static rt::IniFile secondSettings(QStringLiteral("second.INI"));

    ZRV05_INIT(&first, &firstSettings);
    for (rt::ErrorHandler *e : {zrv05::GlobalErrors(), zrv04::GlobalErrors(), zrv06::GlobalErrors(),
                                zrv1a::GlobalErrors(), zrv01::GlobalErrors()})
        EXPECT_EQ(e, &first);
    EXPECT_EQ(zrv04::INIMgr(), &firstSettings);
    EXPECT_EQ(zrv01::INIMgr(), &firstSettings);
    EXPECT_NE(zrv02::GlobalErrors(), &first) << "ZRV05 does not use ZRV02";

    ZRV04_INIT(&second, &secondSettings);
    ZRV05_KILL();
    ZRV05_INIT(&second, &secondSettings);
    EXPECT_EQ(zrv05::GlobalErrors(), &first);
    EXPECT_EQ(zrv04::GlobalErrors(), &first);
    ZRV02_INIT(&second, &secondSettings);
    EXPECT_EQ(zrv02::GlobalErrors(), &second);
    EXPECT_EQ(zrv1a::GlobalErrors(), &first) << "ZRV1A was initialised through ZRV05 already";
    ZRV02_KILL();
}

} // namespace
