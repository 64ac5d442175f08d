// Whole-database copies for backups and restores, through SQLite's online backup: a snapshot is
// consistent even while other connections and programs go on writing, and replacing a live
// database's content is one write transaction that its other users see at their next read (never
// a file swapped under an open connection).
#pragma once

#include <QString>
#include <QStringList>

#include "runtime_export.h"

namespace rt {

// Writes a consistent copy of the database `from` (with what its write-ahead log holds) to the
// new file `to`, which is replaced. False with a sentence in `error` when it fails.
ORVA_RUNTIME_EXPORT bool snapshotDatabase(const QString &from, const QString &to, QString *error);

// Checks that `path` is a sound database of ours: it opens, passes SQLite's quick check and holds
// at least one table; `tables` gets the names of its tables.
ORVA_RUNTIME_EXPORT bool checkDatabase(const QString &path, QStringList *tables, QString *error);

// Replaces the whole content of the database `target` by that of `source` in one write
// transaction, waiting up to `busyMs` for other writers. On failure `target` is unchanged.
ORVA_RUNTIME_EXPORT bool replaceDatabaseContent(const QString &source, const QString &target, int busyMs,
                                                QString *error);

} // namespace rt
