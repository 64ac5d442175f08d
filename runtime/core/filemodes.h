// What other accounts on the computer may do with the program's files: nothing. The program
// directory holds the password hashes and every data set's books.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

// Files and directories that the program creates give no access to other accounts: "others" is
// added to the process's umask (group access stays as the umask has it, for offices that share
// a program directory through a group). Done once when the runtime is loaded, before any library
// that depends on it opens a file; calling it again changes nothing.
ORVA_RUNTIME_EXPORT void keepNewFilesFromOthers();
// Takes every access of "others" from the existing file or directory `path` when this account
// owns it (one made before the umask above was set); anything else is left alone.
ORVA_RUNTIME_EXPORT void removeOthersAccess(const QString &path);

} // namespace rt
