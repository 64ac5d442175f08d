// Full names of the shared files in the program directory (GLO:SYS90, GLO:SYS92, GLO:A01). The
// file managers of QzS90, QzS92 and MrA01 read them at the moment each file is opened, so a
// change of language or program directory takes effect at the next open. Process-wide; set by
// the main thread only (SETCONTROLFILES) and read by every procedure thread.
#pragma once

#include <QString>

#include "zrv01_export.h"

ORVA_ZRV01_EXPORT QString &GLO_SYS90(); // the data-sets file: program directory + "/QzS90"
ORVA_ZRV01_EXPORT QString &GLO_SYS92(); // the bank-details file: program directory + "/QzS92"
ORVA_ZRV01_EXPORT QString &GLO_A01();   // the account types: program directory + "/MrA01a" or "/MrA01e"
