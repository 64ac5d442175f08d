// Bringing the data-sets file QzS90 up to the current record layout before the data-set
// selection opens it. Earlier layouts: 430 bytes (no cell number, no removal mark) and 450
// bytes (no removal mark; a removed set carried the post code "DELE").
#pragma once

#include <QString>

namespace rt {
struct FileDecl;
}

namespace orva {

// Opens QzS90 read-only. A missing file is left alone (its file manager creates it). A file
// that cannot be opened is migrated only when it is positively one of the earlier layouts: a
// copy of it is kept as table "QzS90a" (or "QzS90a2", ... when that name is taken) beside it,
// the missing fields are added (cell number empty; sets with post code "DELE" marked removed)
// all in one transaction, so the file is either converted whole or left as it was. Any other
// failure is reported ("Error on Opening QzS90|" and the reason) and leaves the file untouched.
// Returns true when QzS90 can be opened (or does not exist) afterwards.
bool OpenDataSetsFile();

// Whether the data-sets file of the program directory `programDir` lists any data set (removed
// ones included). A database that cannot be read, or has no such file, lists none.
bool dataSetsListedIn(const QString &programDir);

// The earlier layouts, for the migration and for tests that build such a file.
const rt::FileDecl &dataSetsLayout430();
const rt::FileDecl &dataSetsLayout450();

} // namespace orva
