// A database stored as an entry of an archive, read in place through a file system of SQLite's
// own; see ArchiveReader::readEntryDatabase in ziparchive.h. The entry is inflated once, from its
// first byte forward as far as the furthest place read, into a spill file whose blocks of zeros
// are left as holes.
#include "runtime/zip/ziparchive.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>

#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/wholefile.h"
#include "runtime/zip/ziparchive_p.h"

namespace rt::zip {

namespace {

// An entry of an archive read at any place. A place before the furthest inflated is read back
// from the spill file, never inflated again. What the connection reads in all, and the bytes that
// are not zeros inflated, are bounded: past either a read fails. A file that holds the entry
// whole (`filePath`) stands in for the spill file, and nothing is inflated.
struct EntrySource
{
    const ArchiveReader::Private *reader = nullptr;
    zip_uint64_t index = 0;
    qint64 size = 0;            // the bytes the entry declares
    int spill = -1;             // the spill file, or the file that holds the entry whole
    QString filePath;           // that file
    qint64 readBudget = 0;      // bytes the connection may still read
    qint64 filledBudget = 0;    // bytes that are not zeros that may still be inflated
    EntryFailure failure = EntryFailure::None;
    QString reason;             // why a read failed, kept when it happens: the connection reports
                                // no more than that it failed
    std::unique_ptr<zip_file_t, CloseEntry> file;
    qint64 inflated = 0;        // bytes of the entry in the spill file

    // The bytes read at `offset` into `into`, fewer at the entry's end; -1 when it cannot be read.
    qint64 read(qint64 offset, char *into, qint64 bytes)
    {
        if (failure != EntryFailure::None)
            return -1;
        if (bytes > readBudget)
            return fail(EntryFailure::ReadTooMuch);
        readBudget -= bytes;
        const qint64 end = std::min(size, offset + bytes);
        if (inflated < end && !inflateTo(end))
            return -1;
        if (offset >= inflated)
            return 0;
        const qint64 wanted = std::min(bytes, inflated - offset);
        qint64 done = 0;
        while (done < wanted) {
            const ssize_t n = ::pread(spill, into + done, size_t(wanted - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return spillFailed(n == 0 ? EIO : errno);
            done += n;
        }
        return done;
    }

    bool inflateTo(qint64 end)
    {
        if (!file) {
            file.reset(zip_fopen_index(reader->archive.get(), index, 0));
            if (!file)
                return stop(EntryFailure::Archive, reader->entryProblem(index));
        }
        static thread_local std::vector<char> block(1 << 18);
        while (inflated < end) {
            const zip_int64_t n = zip_fread(file.get(), block.data(), zip_uint64_t(block.size()));
            if (n < 0)
                return stop(EntryFailure::Archive, reader->entryProblem(index, file.get()));
            if (n == 0)
                break;
            // No entry is let grow past what it declared.
            if (n > size - inflated)
                return stop(EntryFailure::Archive, reader->entryProblem(index));
            const qint64 filled = filledBytes(block.data(), n);
            if (filled > filledBudget)
                return stop(EntryFailure::TooFilled);
            filledBudget -= filled;
            // Zeros are left as a hole, which the file's length covers.
            if (filled > 0 && !writeWhole(spill, block.data(), n, inflated))
                return stop(EntryFailure::Room, systemReason(errno));
            inflated += n;
        }
        if (::ftruncate(spill, off_t(inflated)) != 0)
            return stop(EntryFailure::Room, systemReason(errno));
        return true;
    }

    qint64 fail(EntryFailure why, const QString &text = QString())
    {
        if (failure == EntryFailure::None) {
            failure = why;
            reason = text;
        }
        return -1;
    }
    bool stop(EntryFailure why, const QString &text = QString())
    {
        fail(why, text);
        return false;
    }
    // The spill file could not be read back: the system's reason; the file that holds the
    // entry, named.
    qint64 spillFailed(int error)
    {
        return filePath.isEmpty() ? fail(EntryFailure::Room, systemReason(error))
                                  : fail(EntryFailure::Archive, QStringLiteral("%1: %2").arg(filePath, systemReason(error)));
    }
};

// The sources that connections of the entry file system may open, by the name they open.
std::mutex sourcesMutex;
QHash<QByteArray, EntrySource *> &sources()
{
    static QHash<QByteArray, EntrySource *> all;
    return all;
}

struct EntryFile
{
    sqlite3_file base;
    EntrySource *source;
};

EntrySource *sourceOf(sqlite3_file *f)
{
    return reinterpret_cast<EntryFile *>(f)->source;
}

const sqlite3_io_methods EntryMethods = {
    1,
    [](sqlite3_file *) { return SQLITE_OK; },
    [](sqlite3_file *f, void *into, int bytes, sqlite3_int64 offset) {
        const qint64 n = sourceOf(f)->read(offset, static_cast<char *>(into), bytes);
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n < bytes) {
            std::memset(static_cast<char *>(into) + n, 0, size_t(bytes - n));
            return SQLITE_IOERR_SHORT_READ;
        }
        return SQLITE_OK;
    },
    [](sqlite3_file *, const void *, int, sqlite3_int64) { return SQLITE_READONLY; },
    [](sqlite3_file *, sqlite3_int64) { return SQLITE_READONLY; },
    [](sqlite3_file *, int) { return SQLITE_OK; },
    [](sqlite3_file *f, sqlite3_int64 *size) {
        *size = sourceOf(f)->size;
        return SQLITE_OK;
    },
    [](sqlite3_file *, int) { return SQLITE_OK; },
    [](sqlite3_file *, int) { return SQLITE_OK; },
    [](sqlite3_file *, int *reserved) {
        *reserved = 0;
        return SQLITE_OK;
    },
    [](sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; },
    [](sqlite3_file *) { return 4096; },
    [](sqlite3_file *) { return SQLITE_IOCAP_IMMUTABLE; },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// A file system of SQLite's whose only files are the entries of `sources`, read only; the rest
// is the default file system's.
const char *entryFileSystem()
{
    static sqlite3_vfs vfs;
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs *host = sqlite3_vfs_find(nullptr);
        vfs.iVersion = 1;
        vfs.szOsFile = int(sizeof(EntryFile));
        vfs.mxPathname = 512;
        vfs.zName = "orva-archive-entry";
        vfs.pAppData = host;
        vfs.xOpen = [](sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags) {
            const std::lock_guard lock(sourcesMutex);
            EntrySource *source = name ? sources().value(QByteArray(name)) : nullptr;
            if (!source || !(flags & SQLITE_OPEN_MAIN_DB) || (flags & SQLITE_OPEN_READWRITE)) {
                f->pMethods = nullptr;
                return SQLITE_CANTOPEN;
            }
            reinterpret_cast<EntryFile *>(f)->source = source;
            f->pMethods = &EntryMethods;
            if (outFlags)
                *outFlags = SQLITE_OPEN_READONLY;
            return SQLITE_OK;
        };
        vfs.xDelete = [](sqlite3_vfs *, const char *, int) { return SQLITE_IOERR_DELETE; };
        vfs.xAccess = [](sqlite3_vfs *, const char *, int, int *result) {
            *result = 0;
            return SQLITE_OK;
        };
        vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int size, char *out) {
            sqlite3_snprintf(size, out, "%s", name);
            return SQLITE_OK;
        };
        vfs.xDlOpen = [](sqlite3_vfs *v, const char *path) {
            auto *h = static_cast<sqlite3_vfs *>(v->pAppData);
            return h->xDlOpen(h, path);
        };
        vfs.xDlError = [](sqlite3_vfs *v, int size, char *out) {
            auto *h = static_cast<sqlite3_vfs *>(v->pAppData);
            h->xDlError(h, size, out);
        };
        vfs.xDlSym = [](sqlite3_vfs *v, void *handle, const char *symbol) {
            auto *h = static_cast<sqlite3_vfs *>(v->pAppData);
            return h->xDlSym(h, handle, symbol);
        };
        vfs.xDlClose = [](sqlite3_vfs *v, void *handle) {
            auto *h = static_cast<sqlite3_vfs *>(v->pAppData);
            h->xDlClose(h, handle);
        };
        vfs.xRandomness = [](sqlite3_vfs *v, int size, char *out) {
            auto *h = static_cast<sqlite3_vfs *>(v->pAppData);
            return h->xRandomness(h, size, out);
        };
        vfs.xSleep = [](sqlite3_vfs *v, int microseconds) {
            auto *h = static_cast<sqlite3_vfs *>(v->pAppData);
            return h->xSleep(h, microseconds);
        };
        vfs.xCurrentTime = [](sqlite3_vfs *v, double *now) {
            auto *h = static_cast<sqlite3_vfs *>(v->pAppData);
            return h->xCurrentTime(h, now);
        };
        vfs.xGetLastError = [](sqlite3_vfs *, int, char *) { return 0; };
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

} // namespace

namespace {

// Opens a connection of the entry file system on `source` and lets `use` read through it; false
// with `failure` and `error` when a read or the connection failed. `shown` names the database in
// the reason of a connection that could not be opened.
bool readThrough(EntrySource &source, const QString &shown, const std::function<void(sqlite3 *db)> &use,
                 EntryFailure *failure, QString *error)
{
    const QByteArray fileName = "orva-archive-entry-" + QByteArray::number(quintptr(&source), 16);
    const char *fileSystem = entryFileSystem();
    {
        const std::lock_guard lock(sourcesMutex);
        sources().insert(fileName, &source);
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(("file:" + fileName + "?immutable=1").constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, fileSystem);
    if (rc == SQLITE_OK)
        use(db);
    sqlite3_close_v2(db);
    source.file.reset();
    {
        const std::lock_guard lock(sourcesMutex);
        sources().remove(fileName);
    }
    *failure = source.failure;
    switch (source.failure) {
    case EntryFailure::None:
        break;
    case EntryFailure::Room:
    case EntryFailure::Archive:
        *error = source.reason;
        return false;
    default:
        error->clear();
        return false;
    }
    if (rc != SQLITE_OK) {
        *failure = EntryFailure::Connection;
        *error = QStringLiteral("%1: %2").arg(shown, QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    return true;
}

} // namespace

bool ArchiveReader::readEntryDatabase(const QString &name, const QString &spillDir, qint64 maxFilledBytes,
                                      const std::function<void(sqlite3 *db)> &use, EntryFailure *failure,
                                      QString *error)
{
    *failure = EntryFailure::Archive;
    const zip_int64_t index = d->plainEntry(name, error);
    if (index < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d->archive.get(), zip_uint64_t(index), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)
        || st.size > zip_uint64_t(std::numeric_limits<qint64>::max())) {
        *error = QStringLiteral("%1: %2: not a plain file").arg(d->path, name);
        return false;
    }
    QTemporaryFile spill(QDir(spillDir).filePath(QStringLiteral("entry-XXXXXX")));
    if (!spill.open()) {
        *failure = EntryFailure::Room;
        *error = systemReason(errno);
        return false;
    }
    EntrySource source;
    source.reader = d.get();
    source.index = zip_uint64_t(index);
    source.size = qint64(st.size);
    source.spill = spill.handle();
    source.readBudget = EntryReadBudget;
    source.filledBudget = maxFilledBytes < 0 ? source.size : maxFilledBytes;
    return readThrough(source, QStringLiteral("%1: %2").arg(d->path, name), use, failure, error);
}

bool readDatabaseFile(const QString &path, const std::function<void(sqlite3 *db)> &use, EntryFailure *failure,
                      QString *error)
{
    *failure = EntryFailure::Archive;
    WholeFileRead refused;
    const int fd = openNamedFile(path, &refused);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, readRefusalReason(refused, 0));
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemReason(errno));
        return false;
    }
    EntrySource source;
    source.size = qint64(st.st_size);
    source.inflated = source.size;
    source.spill = fd;
    source.filePath = path;
    source.readBudget = EntryReadBudget;
    return readThrough(source, path, use, failure, error);
}

} // namespace rt::zip
