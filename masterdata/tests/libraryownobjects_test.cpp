// A null argument to ZRV04_INIT keeps the library's own error handler and settings manager. A
// program of its own: the entry acts once per process, and any other caller would have set them.
#include <gtest/gtest.h>

#include "runtime/core/errorhandler.h"
#include "runtime/core/inifile.h"
#include "zrv04_export.h"

ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
namespace zrv04 { ORVA_ZRV04_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV04_EXPORT rt::IniFile *INIMgr(); }

namespace {

TEST(LibraryEntries, ANullArgumentKeepsTheLibrarysOwnObjects)
{
    rt::ErrorHandler *const own = zrv04::GlobalErrors();
    rt::IniFile *const ownSettings = zrv04::INIMgr();
    ZRV04_INIT(nullptr, nullptr);
    EXPECT_EQ(zrv04::GlobalErrors(), own);
    EXPECT_EQ(zrv04::INIMgr(), ownSettings);
    EXPECT_TRUE(zrv04::INIMgr()->fileName().endsWith("zrv04.INI", Qt::CaseInsensitive));
}

} // namespace
