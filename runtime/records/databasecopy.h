// Whole-database copies for backups and restores, through SQLite's online backup: a snapshot is
// consistent even while other connections and programs go on writing, and replacing a live
// database's content is one write transaction that its other users see at their next read (never
// a file swapped under an open connection).
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "runtime_export.h"

struct sqlite3;

namespace rt {

struct FileDecl;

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

// A record file that a data set's database may hold, and the version of its current layout (-1:
// none is known).
struct StoredFile
{
    const FileDecl *decl = nullptr;
    int layoutVersion = -1;
};

// What of the schema of the open database `db` the record driver would not make for `files` (each
// stored in the database of its directory under its disk name) and for the table of their layout
// versions: a trigger, a view, a table or index of its own, or a table or index of one of the
// files made otherwise, named in the user's language; empty when there is nothing else. A file's
// table that the layout table records in a layout older than its current one may have other
// columns and keys, each column and index made as the driver makes them; the conversion brings
// it up to date. Only the schema and the layout table are read.
ORVA_RUNTIME_EXPORT QString foreignSchemaObject(sqlite3 *db, const std::vector<StoredFile> &files);

} // namespace rt
