// ZRV03's own entries: INIT takes the handler given (keeping its own settings when none is given),
// hands the handler to the file managers of the files the library uses and initialises ZRV01, ZRV1A
// and ZRV04 with what it was given; a second INIT changes nothing; KILL acts once. A program of its
// own, since the entries act once per process.
#include <gtest/gtest.h>

#include "analysis/zrv03library.h"
#include "base/dictionary/datalibrary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/workfile.h"
#include "main/libraryentries.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/inifile.h"
#include "runtime/records/filemanager.h"

namespace {

TEST(Zrv03Entries, InitHandsItsHandlerOnceToItsFilesAndLibraries)
{
    static rt::ErrorHandler given;
    static rt::ErrorHandler later;
    static rt::IniFile laterSettings(QStringLiteral("later.INI"));
    rt::IniFile *own = zrv03::INIMgr();
    ASSERT_NE(own, nullptr);

    ZRV03_INIT(&given, nullptr);
    EXPECT_EQ(zrv03::GlobalErrors(), &given);
    EXPECT_EQ(zrv03::INIMgr(), own) << "no settings given: the library keeps its own";
    for (rt::ErrorHandler *e : {zrv01::GlobalErrors(), zrv1a::GlobalErrors(), zrv04::GlobalErrors()})
        EXPECT_EQ(e, &given);
    for (rt::FileManager *f : {&ACCESS_MrLand(), &ACCESS_MrPackItem(), &ACCESS_MrW50(), &ACCESS_MrItBUp()})
        EXPECT_EQ(f->errorHandler(), &given) << f->label().toStdString();

    ZRV03_INIT(&later, &laterSettings);
    EXPECT_EQ(zrv03::GlobalErrors(), &given);
    EXPECT_EQ(zrv03::INIMgr(), own);
    ZRV03_KILL();
    ZRV03_KILL();
    EXPECT_EQ(zrv03::GlobalErrors(), &given) << "KILL leaves the references as they are";
}

} // namespace
