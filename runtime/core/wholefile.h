// Replacing a file only by a whole new one: the new content is written under a temporary name
// beside the target, every write checked, flushed to the disk, renamed over the target, and the
// folder's entry flushed too. A full disk, a file-size limit or a power cut leaves the target
// either as it was or whole and new, never empty or half written. On failure the temporary file
// is removed and the reason comes back.
#pragma once

#include <QByteArray>
#include <QString>

#include "runtime_export.h"

namespace rt {

// Puts `bytes` in place of the file `path` (created when missing; an existing file keeps its
// permissions). False with the reason in `error` ("<path>: No space left on device").
[[nodiscard]] ORVA_RUNTIME_EXPORT bool replaceWholeFile(const QString &path, const QByteArray &bytes,
                                                        QString *error = nullptr);

// Copies the file `from` over `to` the same way.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool copyWholeFile(const QString &from, const QString &to, QString *error = nullptr);

// Removes what a writer killed while it replaced `path` left beside it: files named as its
// temporaries ("<name>.XXXXXX", six letters or digits after the target's own name, in any case)
// that no running writer holds. Any other file, a user's "<name>.bak" among them, stays.
ORVA_RUNTIME_EXPORT void removeLeftTemporaries(const QString &path);

// Makes a write past the process's file-size limit ("ulimit -f") fail as a write on a full disk
// does ("File too large"), told and with nothing half written, instead of ending the program
// without a word. Each program calls it first thing.
ORVA_RUNTIME_EXPORT void failWritesPastSizeLimit();

} // namespace rt
