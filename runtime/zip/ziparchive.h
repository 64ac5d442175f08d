// Zip archives, in place of an outside zip program: packing a list of files into a new archive,
// testing an archive (every entry read back and its CRC checked) and unpacking one into a folder
// with every entry name checked first. Plain functions without windows; each returns false with
// a sentence in `error` when it fails.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "runtime_export.h"

struct sqlite3;

namespace rt::zip {

struct ArchiveEntry
{
    QString name;          // the entry's name in the archive: a plain relative name
    QString sourcePath;    // the file whose content it takes
};

// Writes a new archive at `archivePath` holding `entries` (an existing file is replaced only when
// the whole archive was written). Entry names must be plain relative names.
ORVA_RUNTIME_EXPORT bool writeArchive(const QString &archivePath, const std::vector<ArchiveEntry> &entries,
                                      QString *error);

// Reads every entry of the archive to its end, which checks its CRC; false when the archive
// cannot be opened, holds nothing, or any entry fails.
ORVA_RUNTIME_EXPORT bool testArchive(const QString &archivePath, QString *error);

// The names of the archive's entries in archive order, each as its bytes say in UTF-8 (a byte
// that is not UTF-8 shows as a replacement mark, never as a guess at another encoding); false
// when it cannot be read. `sizes` gets the size each entry declares it unpacks to.
ORVA_RUNTIME_EXPORT bool listArchive(const QString &archivePath, QStringList *names, QString *error,
                                     QList<qint64> *sizes = nullptr);

// True when `name` may be unpacked inside a folder: relative, no "..", no empty or "." part,
// no backslash or drive letter.
ORVA_RUNTIME_EXPORT bool isSafeEntryName(const QString &name);

// Reads the one entry named exactly `name` (a safe entry name, see isSafeEntryName) into
// `content`, checking its CRC; no other entry is read. False when the archive cannot be read,
// holds no such entry, the entry is not a plain file, or it holds more than `maxBytes`.
ORVA_RUNTIME_EXPORT bool readArchiveEntry(const QString &archivePath, const QString &name, qint64 maxBytes,
                                          QByteArray *content, QString *error);
// Reads the first `bytes` bytes of the one entry named exactly `name` (fewer when it is shorter)
// into `start`, without reading the rest of it: what a file's header says can be judged before
// the whole is unpacked. False as readArchiveEntry.
ORVA_RUNTIME_EXPORT bool readArchiveEntryStart(const QString &archivePath, const QString &name, qint64 bytes,
                                               QByteArray *start, QString *error);
// Lets `use` read the database stored as the one entry named exactly `name`, in place, through a
// read-only connection of its own. The entry is inflated once, as far as the connection reads,
// into a temporary file in `spillDir` (removed afterwards); the connection reads at most 64 MiB in
// all and at most 1 GiB of the entry is inflated to reach it, past which reads fail and so does
// this. An entry that declares more than 64 MiB packed a hundred times tighter is refused
// unread, as no database of the program packs so. False as readArchiveEntry, or when the
// connection cannot be opened or the temporary file written; the reason in the user's language.
ORVA_RUNTIME_EXPORT bool readEntryDatabase(const QString &archivePath, const QString &name, const QString &spillDir,
                                           const std::function<void(sqlite3 *db)> &use, QString *error);

// Unpacks every entry of the archive into the existing folder `targetDir`. Refuses the whole
// archive, before writing anything, when an entry name is not safe or not UTF-8, an entry is a link or a
// folder tree entry other than a plain folder, or two entries share a name; every entry is
// checked against its CRC while it is written. `names` gets the unpacked names.
ORVA_RUNTIME_EXPORT bool extractArchive(const QString &archivePath, const QString &targetDir, QStringList *names,
                                        QString *error);

} // namespace rt::zip
