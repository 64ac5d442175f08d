// What a restore judges of a backup's record database by its schema: only the tables and indexes
// that the program makes for a data set's files may be there, so that nothing of the backup runs
// in the live data set (no trigger, view or table of its own).
#pragma once

#include <QString>

namespace okaback {

// Why the record database stored as the entry `entry` of `archivePath` holds more than a data
// set's own tables and indexes, naming what it holds; empty when it holds nothing else. The
// database is read in place: only its schema and its table of layout versions are unpacked, into
// memory.
QString foreignSchemaInArchive(const QString &archivePath, const QString &entry);

// The same for the record database at `path`.
QString foreignSchemaIn(const QString &path);

} // namespace okaback
