// The database's own consistency check over a data set's record database, for the tests that
// kill a writer and check what it left, a table spoilt for the tests of read errors, and another
// station's raw write.
#pragma once

#include <QString>

namespace rt::test {

// PRAGMA integrity_check of `dir`/orva.vrx: "ok", or the database's first complaint (or the
// reason it could not be opened). Case-insensitive indexes are checked in the driver's order.
QString integrityCheck(const QString &dir);

// The same check of the database file `database` (the user database, a restored copy ...).
QString integrityCheckOf(const QString &database);

// Moves the table `table` of `dir`/orva.vrx aside and puts one of a single column in its place,
// so that every read of the file's records fails while the rest of the set stays readable: ""
// when done, else the database's complaint.
QString makeTableUnreadable(const QString &dir, const QString &table);

// Another station writing to the database file `database` over a connection of its own, as a
// program that heeds no hold does: `sql` run with the program's collation, which its indexes
// name. "" when done, else the database's complaint.
QString runAsAnotherStation(const QString &database, const char *sql);

} // namespace rt::test
