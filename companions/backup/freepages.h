// The free pages of a snapshot of a data set's record database, cleared before it is packed: a
// backup holds no data in pages its database no longer uses, whatever SQLite wrote the set (one
// built to leave what it frees in place, another program's connection that deletes so), so that
// it holds only what its restore counts as in use.
#pragma once

#include <QString>

namespace okaback {

// Clears the free pages of the database file `path`, which no connection has open: every page
// its free-page list names is made zeros (a hole of the file where the disk allows), and the list
// is written anew in as few listing pages as SQLite's own format allows, each holding nothing but
// its list, so that the bytes that are not zeros are no more than its pages in use and its listing
// pages. Record pages, and so every record's place and rowid, are untouched. False with the
// reason in `error` (naming the file) when the file cannot be read or written, or its free-page
// list is not sound (it is then no database the restore would take either).
bool clearFreePages(const QString &path, QString *error);

} // namespace okaback
