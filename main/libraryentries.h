// The INIT and KILL entries of the libraries the main program links, and the error handler and
// settings manager each library has in force (its own until its INIT gives it the program's).
#pragma once

#include "zrv02_export.h"
#include "zrv03_export.h"
#include "zrv04_export.h"
#include "zrv05_export.h"
#include "zrv06_export.h"
#include "zrv1a_export.h"

#include "base/dictionary/datalibrary.h"

ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
ORVA_ZRV05_EXPORT void ZRV05_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV05_EXPORT void ZRV05_KILL();
ORVA_ZRV06_EXPORT void ZRV06_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV06_EXPORT void ZRV06_KILL();
ORVA_ZRV02_EXPORT void ZRV02_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV02_EXPORT void ZRV02_KILL();
ORVA_ZRV03_EXPORT void ZRV03_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV03_EXPORT void ZRV03_KILL();
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();

namespace zrv04 { ORVA_ZRV04_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV04_EXPORT rt::IniFile *INIMgr(); }
namespace zrv05 { ORVA_ZRV05_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV05_EXPORT rt::IniFile *INIMgr(); }
namespace zrv06 { ORVA_ZRV06_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV06_EXPORT rt::IniFile *INIMgr(); }
namespace zrv02 { ORVA_ZRV02_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV02_EXPORT rt::IniFile *INIMgr(); }
namespace zrv03 { ORVA_ZRV03_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV03_EXPORT rt::IniFile *INIMgr(); }
namespace zrv1a { ORVA_ZRV1A_EXPORT rt::ErrorHandler *GlobalErrors(); ORVA_ZRV1A_EXPORT rt::IniFile *INIMgr(); }
