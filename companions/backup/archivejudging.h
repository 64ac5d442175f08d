// What a backup archive must be for a restore to take it, judged by the same functions where a
// restore judges the archive it was given and where a backup judges the archive it has just made:
// a backup that its restore would refuse is never said to be made. First what the archive's
// directory, its database's header and its settings tell (nothing is inflated past those), then
// its database's schema where it lies in the archive, then the database as unpacked.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "runtime/zip/ziparchive.h"

namespace okaback {

// The most bytes a settings file of a data set holds: what the program reads of one.
qint64 maxSettingsBytes();
// The most entries an archive of a data set holds: its record database and its settings files.
qint64 maxArchiveEntries();

// What judging an archive found, for the steps that follow.
struct ArchiveFacts
{
    QList<rt::zip::EntryInfo> entries;
    qsizetype database = -1;    // the entry of the record database
    QByteArray header;          // the first 100 bytes of the record database
    QString version;            // the version its settings name; "1" when they name none
    qint64 pageSize = 0;        // of the record database
    qint64 filledBound = 0;     // the most bytes of it that are not zeros: its pages in use, and
                                // the pages that list its free ones
    bool olderVersion() const;  // made by an older version of the program than this one
};

// Why the archive `archive` holds no data set this program restores, judged from its directory
// (only the record database and the settings files a data set's folder holds, each once and
// within its size, none encrypted, none packed by a method the program does not use), its
// database's header (a database of this program's form whose pages in use pack as a data set's
// do) and the version its settings name; a sentence that names the archive, empty when it may be
// judged further. Fills `facts`. With `ownSet`, the archive is the backup being made of the data
// set in that folder: what the set holds is told of the set.
QString archiveProblem(rt::zip::ArchiveReader &archive, ArchiveFacts *facts, const QString &ownSet = QString());

// Why the record database of the archive holds more than a data set's own tables and indexes,
// judged where it lies in the archive: what the judging reads of it is inflated once into a
// folder made for it inside `judgingDir` (the data set's folder), which the next open of the set
// removes when the program is cut short meanwhile. A sentence that names the archive; empty when
// it holds nothing else. A disk without room for that is told as such.
QString archiveDatabaseProblem(rt::zip::ArchiveReader &archive, const ArchiveFacts &facts, const QString &judgingDir);

// Why the record database at `database`, just packed into the archive that `facts` tell of (the
// archive was tested against it), would be refused by that archive's restore, judged as the
// restore judges the archive's entry, where it lies and without a copy of it: its bytes that are
// not zeros against the bound of its header, over the whole of it as the unpacking counts them,
// and its schema through a connection held to the same bounds. A sentence about the data set in
// `dataSetDir` (the snapshot and the archive are the backup's own business); empty when the
// restore takes it.
QString packedDatabaseProblem(const ArchiveFacts &facts, const QString &database, const QString &dataSetDir);

// The sentence for an archive whose database held more data than its judging allowed, found
// while it was unpacked.
QString unpackedTooFilled(const QString &archivePath, qint64 filledBound);

// Why the record database at `database`, unpacked from the archive `archivePath` or packed into
// it, is no data set that this program takes: damaged, holding no file of a set, a schema of its
// own, or a file stored in a layout that this program neither reads nor converts (an older one
// only with `olderLayouts`). A sentence that names the archive, or with `ownSet` the data set
// being backed up in that folder; empty when it is one.
QString unpackedDatabaseProblem(const QString &archivePath, const QString &database, bool olderLayouts,
                                const QString &ownSet = QString());

// Why the record database at `path` is no data set that this program can take: a clause ("its
// file X is not stored in a layout of this program"); empty when it is one.
QString layoutProblem(const QString &path, bool olderLayouts);

// The version of the data a set's settings name; "1" when they name none, as for a set.
QString versionIn(const std::optional<QString> &stored);

// `problem`, a sentence, followed by what a refused restore did.
QString notRestored(const QString &problem);

// The sentence for an archive whose version line is no version of the program, and for one of
// a newer version than this program.
QString noVersionBackup(const QString &archivePath, const QString &version);
QString newerBackup(const QString &archivePath, const QString &version);

} // namespace okaback
