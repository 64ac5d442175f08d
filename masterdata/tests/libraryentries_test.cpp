// The INIT entries of ZRV04, ZRV06 and ZRV1A: the first caller's error handler and settings
// manager win, ZRV06 initialises the libraries it uses, and each library's file managers report
// through the handler it was given. The entries act once per process, so this is the only test
// of its program that calls them, and what it hands them lives as long as the process.
#include <gtest/gtest.h>

#include "base/dictionary/datalibrary.h"
#include "base/dictionary/dictionary.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/inifile.h"
#include "runtime/records/filemanager.h"
#include "runtime/testsupport/tempdir.h"
#include "zrv04_export.h"
#include "zrv06_export.h"
#include "zrv1a_export.h"

ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
ORVA_ZRV06_EXPORT void ZRV06_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV06_EXPORT void ZRV06_KILL();
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
namespace zrv04 { ORVA_ZRV04_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV04_EXPORT rt::IniFile *INIMgr(); }
namespace zrv06 { ORVA_ZRV06_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV06_EXPORT rt::IniFile *INIMgr(); }
namespace zrv1a { ORVA_ZRV1A_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV1A_EXPORT rt::IniFile *INIMgr(); }

namespace {

using zrv01::FileId;

TEST(LibraryEntries, Zrv06InitialisesWhatItUsesAndTheFirstCallerWins)
{
    static const rt::test::TempDir dir;
    static rt::ErrorHandler mainErrors, otherErrors;
    static rt::IniFile mainSettings(dir.file("orva.INI")), otherSettings(dir.file("other.INI"));
    rt::ErrorHandler *const ownZrv04 = zrv04::GlobalErrors();
    ASSERT_NE(ownZrv04, nullptr);

    ZRV06_INIT(&mainErrors, &mainSettings);
    for (auto *errors : {zrv04::GlobalErrors(), zrv06::GlobalErrors(), zrv1a::GlobalErrors()})
        EXPECT_EQ(errors, &mainErrors);
    for (auto *settings : {zrv04::INIMgr(), zrv06::INIMgr(), zrv1a::INIMgr()})
        EXPECT_EQ(settings, &mainSettings);
    // The settings record (ZRV04's list) and an import staging file (ZRV06's) report through it.
    for (FileId id : {FileId::MrSpec, FileId::MrVat, FileId::QzA90, FileId::MrW50})
        EXPECT_EQ(zrv01::access(id).errorHandler(), &mainErrors);

    // Later calls, with other objects or after a KILL, change nothing.
    ZRV04_INIT(&otherErrors, &otherSettings);
    ZRV1A_INIT(&otherErrors, nullptr);
    ZRV06_KILL();
    ZRV04_KILL();
    ZRV06_INIT(&otherErrors, &otherSettings);
    EXPECT_EQ(zrv04::GlobalErrors(), &mainErrors);
    EXPECT_EQ(zrv1a::INIMgr(), &mainSettings);
    EXPECT_EQ(zrv01::access(FileId::MrSpec).errorHandler(), &mainErrors);
}

// Loading the library named it to the login-security layer and in AppNameDesc.
TEST(LibraryEntries, TheLibraryIsNamedAtLoad)
{
    EXPECT_EQ(zrv01::AppNameDesc(), "zrv04");
}

} // namespace
