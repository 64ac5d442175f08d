// File names as the system writes them ("Bramb.Ini", ".\orva.INI") turned into paths on Linux:
// "\" becomes "/", relative names resolve against the current directory (which choosing a data
// set sets), and an existing file is found whatever the case of its ASCII letters: the one
// folding of names by which every program finds its own files and by which a backup takes them.
#pragma once

#include <QString>
#include <QStringView>

#include "runtime_export.h"

namespace rt {

// The name with "\" turned into "/" and a leading "./" dropped; nothing else changes.
ORVA_RUNTIME_EXPORT QString posixName(const QString &name);

// Whether two file names are one but for the case of their ASCII letters. The names of the
// programs' own files are ASCII: no other letter is taken for one of theirs, as Unicode's case
// folding would take the Kelvin sign for "k" or the long s for "s".
ORVA_RUNTIME_EXPORT bool sameFileName(QStringView a, QStringView b);
// `name` with its ASCII letters in lower case: names that sameFileName takes for one have one key.
ORVA_RUNTIME_EXPORT QString fileNameKey(QStringView name);

// The existing file or directory whose path equals `name` when names are compared as
// sameFileName does, component by component, preferring an exact match. Relative names resolve against the
// current directory. Returns the absolute form of `name` as written when nothing matches, so
// that a new file is created with the spelling the caller gives.
ORVA_RUNTIME_EXPORT QString findFileNoCase(const QString &name);

// Writes the entries of the folder holding `path` to the disk, so that a file just renamed or
// created there keeps its name after a power cut. False when the folder cannot be synced.
ORVA_RUNTIME_EXPORT bool syncFolderOf(const QString &path);

} // namespace rt
