// What a restore judges of a backup's record database by its schema: only the tables and indexes
// that the program makes for a data set's files may be there, one to one, so that nothing of the
// backup runs in the live data set (no trigger, view or table of its own); judged within bounds of
// time and memory whatever the database holds.
#pragma once

#include <QHash>
#include <QString>

#include "runtime/zip/ziparchive.h"

struct sqlite3;

namespace okaback {

// Why the record database stored as the entry `entry` of `archive` holds more than a data set's
// own tables and indexes, naming what it holds; empty when it holds nothing else. A file in an
// older layout is let in only with `olderLayouts` (a backup of an older version). The database is
// read in place: what the judging reads of the entry is inflated once into a temporary file in
// `spillDir`, no more than `maxFilledBytes` of it that are not zeros. When it cannot be so read,
// `failure` says why and the reason is the reader's (see ArchiveReader::readEntryDatabase).
QString schemaProblemInArchive(rt::zip::ArchiveReader &archive, const QString &entry, const QString &spillDir,
                               qint64 maxFilledBytes, bool olderLayouts, rt::zip::EntryFailure *failure);

// The same for the record database at `path`.
QString schemaProblemIn(const QString &path, bool olderLayouts);
// The same, read where it lies through a connection held to the bounds of schemaProblemInArchive
// (see rt::zip::readDatabaseFile), for a file that is an archive's entry byte for byte.
QString schemaProblemInPlace(const QString &path, bool olderLayouts, rt::zip::EntryFailure *failure);

// The layout versions that the database `db` records, by label in lower case, read within the
// bounds of a judging; false with the reason in `problem` when it cannot be so read.
bool recordedLayoutsOf(sqlite3 *db, QHash<QString, int> *versions, QString *problem);

} // namespace okaback
