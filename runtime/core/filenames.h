// File names as the system writes them ("Bramb.Ini", ".\orva.INI") turned into paths on Linux:
// "\" becomes "/", relative names resolve against the current directory (which choosing a data
// set sets), and an existing file is found whatever the case of its name.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

// The name with "\" turned into "/" and a leading "./" dropped; nothing else changes.
ORVA_RUNTIME_EXPORT QString posixName(const QString &name);

// The existing file or directory whose path equals `name` when letters are compared without
// case, component by component, preferring an exact match. Relative names resolve against the
// current directory. Returns the absolute form of `name` as written when nothing matches, so
// that a new file is created with the spelling the caller gives.
ORVA_RUNTIME_EXPORT QString findFileNoCase(const QString &name);

// Writes the entries of the folder holding `path` to the disk, so that a file just renamed or
// created there keeps its name after a power cut. False when the folder cannot be synced.
ORVA_RUNTIME_EXPORT bool syncFolderOf(const QString &path);

} // namespace rt
