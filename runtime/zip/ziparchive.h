// Zip archives, in place of an outside zip program: packing files into a new archive, and reading
// one through a single file opened once (listing it, reading an entry, reading a database entry
// in place, testing every entry, and unpacking it into a folder with every entry name checked
// first). Plain functions and a reader without windows; each returns false with a sentence in
// `error` when it fails.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "runtime_export.h"

struct sqlite3;

namespace rt::zip {

struct ArchiveEntry
{
    QString name;                        // the entry's name in the archive: a plain relative name
    QString sourcePath;                  // the file whose content it takes, unless `content` is given
    std::optional<QByteArray> content;   // its content as read and judged before: no file is read again
};

// Writes a new archive at `archivePath` holding `entries` (an existing file is replaced only when
// the whole archive was written). Entry names must be plain relative names. A write that failed
// sets `writeError` to the system's errno where it gave one (ENOSPC: the disk is full).
ORVA_RUNTIME_EXPORT bool writeArchive(const QString &archivePath, const std::vector<ArchiveEntry> &entries,
                                      QString *error, int *writeError = nullptr);

// True when `name` may be unpacked inside a folder: relative, no "..", no empty or "." part,
// no backslash or drive letter.
ORVA_RUNTIME_EXPORT bool isSafeEntryName(const QString &name);

// What an entry of an archive declares of itself.
struct EntryInfo
{
    QString name;             // as its bytes say in UTF-8; a byte that is not UTF-8 shows as a replacement mark
    qint64 size = 0;          // the bytes it unpacks to
    qint64 packedSize = 0;    // the bytes it takes in the archive
};

// Why reading a database entry in place failed.
enum class EntryFailure : quint8 {
    None,
    Archive,       // the archive or the entry cannot be read (damaged, cut short, encrypted, no plain file)
    ReadTooMuch,   // the connection read more than EntryReadBudget bytes
    TooFilled,     // the entry holds more bytes that are not zeros than it was allowed
    Room,          // the temporary file could not be written (a full disk): the system's reason
    Connection,    // the connection could not be opened
};

// The most bytes a connection reads of a database entry: many times what judging a data set's
// schema and layouts reads.
inline constexpr qint64 EntryReadBudget = qint64(64) << 20;

// An archive opened once for reading. Its listing, its entries and their unpacking all come from
// the one file opened, whatever is put under its name meanwhile. Only a regular file on a disk is
// opened (a pipe, a device, a folder or a file of the system is refused in words before it is
// touched); with `maxEntries` of 0 or more, an archive whose end record counts more entries is
// refused before its directory is read.
class ORVA_RUNTIME_EXPORT ArchiveReader
{
public:
    explicit ArchiveReader(const QString &archivePath, qint64 maxEntries = -1);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    const QString &path() const;
    bool isOpen() const;
    // Why it was not opened, in the user's language, naming the archive; empty when it was.
    const QString &openError() const;

    // Every entry in archive order; false when the archive was not opened or an entry's state
    // cannot be read, or is encrypted (no archive of the program is).
    bool list(QList<EntryInfo> *entries, QString *error) const;
    // Reads every entry to its end, which checks its CRC; false when it holds nothing or any
    // entry fails.
    bool test(QString *error);
    // Reads the one entry named exactly `name` (a safe entry name) into `content`, checking its
    // CRC; no other entry is read. False when it holds no such entry, the entry is not a plain
    // file, or it holds more than `maxBytes`.
    bool readEntry(const QString &name, qint64 maxBytes, QByteArray *content, QString *error);
    // Reads the first `bytes` bytes of that entry (fewer when it is shorter) into `start`, without
    // reading the rest: what a file's header says can be judged before the whole is unpacked.
    bool readEntryStart(const QString &name, qint64 bytes, QByteArray *start, QString *error);
    // Lets `use` read the database stored as the one entry named exactly `name`, in place, through
    // a read-only connection of its own. The entry is inflated once, as far as the connection
    // reads and never past the size it declares, into a temporary file in `spillDir` (removed
    // afterwards) in which blocks of zeros take no room; the caller sees first that the disk has
    // room for it. The connection reads at most EntryReadBudget bytes in all, and no more than
    // `maxFilledBytes` bytes that are not zeros are inflated (less than 0: no bound but the
    // size): past either, reads fail and so does this, `failure` saying which. A failure of kind
    // Archive or Connection names the archive and entry in `error`; Room gives the system's reason
    // alone (the temporary file is no business of the user's); the bounds give no words, the
    // caller tells them.
    bool readEntryDatabase(const QString &name, const QString &spillDir, qint64 maxFilledBytes,
                           const std::function<void(sqlite3 *db)> &use, EntryFailure *failure, QString *error);
    // What an unpacking is held to, and what it did.
    struct Unpacking
    {
        // By entry name: the most bytes that are not zeros (counted as filledBytes counts them)
        // the entry may hold, as the judging of what it holds worked out; an entry not named here
        // is held to the size it declares.
        QHash<QString, qint64> maxFilledBytes;
        QStringList names;    // the unpacked names
        int writeError = 0;   // the errno of a write that failed (ENOSPC: the disk is full)
        QString tooFilled;    // the entry that held more than its bound, when that stopped it
    };
    // Unpacks every entry into the existing folder `targetDir`. Refuses the whole archive, before
    // writing anything, when an entry name is not safe or not UTF-8, an entry is a link or a
    // folder tree entry other than a plain folder, two entries share a name, or what they declare
    // does not fit the disk; every entry is checked against its CRC, the size it declares and its
    // bound of bytes that are not zeros while it is written (past any it stops, and the caller
    // removes what was written), and runs of zeros take no room.
    bool extract(const QString &targetDir, Unpacking *unpacking, QString *error);

    // Its state, for the files of runtime/zip only (ziparchive_p.h).
    struct Private;

private:
    std::unique_ptr<Private> d;
};

// Lets `use` read the database file at `path` through a read-only connection held to the read
// bound of ArchiveReader::readEntryDatabase, where it lies: a file that is an archive's entry byte
// for byte (it was just packed into it and the archive tested against it) is so judged as that
// entry is, without inflating the entry again. `failure` and `error` as there; a file that cannot
// be read is of kind Archive, named.
ORVA_RUNTIME_EXPORT bool readDatabaseFile(const QString &path, const std::function<void(sqlite3 *db)> &use,
                                          EntryFailure *failure, QString *error);

// The bytes of `data` in pieces of FilledPiece bytes that hold anything but zeros: what the bounds
// on the bytes of an entry that are not zeros count, wherever an entry or a file is so held.
inline constexpr qint64 FilledPiece = 512;   // the smallest page of a database
ORVA_RUNTIME_EXPORT qint64 filledBytes(const char *data, qint64 size);

// One-off reads, each through a reader of its own (see ArchiveReader).
ORVA_RUNTIME_EXPORT bool testArchive(const QString &archivePath, QString *error);
// The names of the archive's entries in archive order; `sizes` gets the size each declares.
ORVA_RUNTIME_EXPORT bool listArchive(const QString &archivePath, QStringList *names, QString *error,
                                     QList<qint64> *sizes = nullptr);
ORVA_RUNTIME_EXPORT bool readArchiveEntry(const QString &archivePath, const QString &name, qint64 maxBytes,
                                          QByteArray *content, QString *error);

} // namespace rt::zip
