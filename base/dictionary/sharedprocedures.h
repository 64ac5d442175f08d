// The small global procedures of the data library that every deliverable calls: the delete
// confirmation, emptying the work file, the names of the shared files by language, and the data
// version. They run on the caller's procedure thread; the ones that ask or report show their box
// in front of that thread's windows only.
#pragma once

#include <QString>

#include "zrv01_export.h"

// Asks "Are you sure you wish to DELETE this record?" in the user's language (Afrikaans for
// language 2, English otherwise), No being the default. True only when the user answered Yes.
[[nodiscard]] ORVA_ZRV01_EXPORT bool FCDELETE();

// Empties the calling thread's work file MrW50 (which the caller has open) in one transaction.
// On failure the work file keeps all its rows, the user sees "Transaction Error - " with the
// reason, and false is returned with the thread's error status set.
ORVA_ZRV01_EXPORT bool FCCLEARWORK();

// Points GLO_A01 at the account-types file of the current language, GLO_SYS90 and GLO_SYS92 at the
// data-sets and bank-details files, and the program's help file at that language's, all in the
// program directory (GLO_PROGRAMDIR, or the default program directory while that is empty); then
// writes the login-security settings of the language to "Secwin.Ini" there. A settings file that
// cannot be written is reported to the user and gives false; the names are set in any case.
ORVA_ZRV01_EXPORT bool SETCONTROLFILES();

// The version of the record layouts this program expects: "6.0c".
ORVA_ZRV01_EXPORT QString FCVERSION();

namespace zrv01 {
// The program directory: GLO_PROGRAMDIR without trailing blanks, or the default program
// directory while that is empty.
ORVA_ZRV01_EXPORT QString programDirectory();

// Beeps and shows "Transaction Error - <reason>" with an OK button, titled "Transaction Error",
// in the user's language; when the thread's last error is a lock another station held past the
// wait, standard message 17 instead ("Another window or user is saving. Try again."); when
// another window or station changed what the write rests on (fileerror::ChangedByOther), the
// reason whole under "Warning!". Call it after the transaction has ended, so that no transaction
// stays open while the box waits.
ORVA_ZRV01_EXPORT void reportTransactionError(const QString &reason);

// The help contents page of the language SETCONTROLFILES chose: "help/en/index.html" or
// "help/af/index.html" beside the running program; empty until it first runs. Process-wide.
ORVA_ZRV01_EXPORT QString &programHelpFile();
} // namespace zrv01
