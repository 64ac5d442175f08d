// Zip archives over libzip; see ziparchive.h.
#include "runtime/zip/ziparchive.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <sqlite3.h>

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/wholefile.h"

namespace rt::zip {

namespace {

constexpr zip_uint32_t DeflateLevel = 6;

// The most bytes a connection reads of a database entry: many times what judging a data set's
// schema and layouts reads.
constexpr qint64 EntryReadBudget = qint64(64) << 20;
// The most bytes of a database entry inflated to reach what the connection reads: the pages it
// reads may lie at the end of the file, so the whole of the largest data set (a few hundred MB)
// may have to be inflated, once; four times that inflates in a few seconds.
constexpr qint64 EntryInflateBudget = qint64(1) << 30;
// A data set's database packs to no less than a fiftieth of its size once it is large (its pages
// are full of records); only pages of zeros pack to near a thousandth. An entry that declares a
// size of more than `PackedRatioFrom` bytes from fewer than 1/`MaxPackedRatio` as many packed is
// no data set: inflating it would only cost time and the disk.
constexpr qint64 PackedRatioFrom = qint64(64) << 20;
constexpr qint64 MaxPackedRatio = 100;

struct Discard
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct CloseFile
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, Discard>;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Why the archive at `path` cannot be opened, from the zip library's code for it, in the user's
// language: the library words its reasons in English only.
QString openProblem(const QString &path, int code)
{
    switch (code) {
    case ZIP_ER_EXISTS:
        return inLanguage("%1 holds one name twice, which no archive of this program does",
                          "%1 bevat een naam twee keer, wat geen argief van hierdie program doen nie")
            .arg(path);
    case ZIP_ER_NOENT:
        return inLanguage("%1 does not exist", "%1 bestaan nie").arg(path);
    case ZIP_ER_NOZIP:
        return inLanguage("%1 is no zip archive", "%1 is geen zip-argief nie").arg(path);
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return inLanguage("%1 cannot be read (%2)", "%1 kan nie gelees word nie (%2)").arg(path, systemReason(errno));
    case ZIP_ER_MEMORY:
        return inLanguage("%1 cannot be read: there is not enough memory", "%1 kan nie gelees word nie: daar is nie genoeg geheue nie")
            .arg(path);
    default:
        return inLanguage("%1 is a damaged zip archive", "%1 is 'n beskadigde zip-argief").arg(path);
    }
}

Archive openForReading(const QString &path, QString *error)
{
    // A device, a pipe or a folder named as the archive is refused in words before the zip
    // library opens it (it would wait on a pipe, and call a device no zip archive).
    rt::WholeFileRead named;
    named.refusal = rt::namedFileRefusal(path);
    if (named.refusal == rt::ReadRefusal::NotAFile || named.refusal == rt::ReadRefusal::SystemFile) {
        setError(error, rt::readRefusalText(named, path, 0));
        return Archive();
    }
    int rc = 0;
    errno = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &rc);
    if (!z)
        setError(error, openProblem(path, rc));
    return Archive(z);
}

// The packed data of entry `name` of `path` cannot be inflated: the library's reason is told as
// damage, in the user's language.
QString damagedEntry(const QString &path, const QString &name)
{
    return inLanguage("%1: %2: its packed data is damaged or cut short",
                      "%1: %2: sy ingepakte data is beskadig of afgekap")
        .arg(path, name);
}

// The name of entry `index` as its bytes say, never a guess at another encoding: a name that is
// not UTF-8 keeps a replacement mark where its bytes are not (and `valid` is set false).
QString entryName(zip_t *z, zip_uint64_t index, bool *valid = nullptr)
{
    const char *raw = zip_get_name(z, index, ZIP_FL_ENC_RAW);
    if (valid)
        *valid = raw != nullptr;
    if (!raw)
        return QString();
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString name = decode(QByteArrayView(raw));
    if (valid && decode.hasError())
        *valid = false;
    return name;
}

QString archiveError(zip_t *z, const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_strerror(z)));
}

// A link or any entry that is not a plain file or folder, as the host that packed it marks it.
// A mode without file-type bits (some zip tools write only the permissions, 0600) is a plain
// file or folder by its name.
bool isSpecialEntry(zip_t *z, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) < 0)
        return true;
    if (system != ZIP_OPSYS_UNIX)
        return false;
    const mode_t mode = attributes >> 16;
    return (mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode);
}

// Reads entry `index` to its end, handing each block to `sink`; libzip checks the CRC at the end.
template<typename Sink>
bool readEntry(zip_t *z, zip_uint64_t index, const QString &path, Sink &&sink, QString *error)
{
    std::unique_ptr<zip_file_t, CloseFile> file(zip_fopen_index(z, index, 0));
    if (!file) {
        setError(error, damagedEntry(path, entryName(z, index)));
        return false;
    }
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            setError(error, damagedEntry(path, entryName(z, index)));
            return false;
        }
        if (n == 0)
            break;
        if (!sink(buffer, n))
            return false;
    }
    return true;
}

} // namespace

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    QString path = name;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

bool writeArchive(const QString &archivePath, const std::vector<ArchiveEntry> &entries, QString *error)
{
    for (const ArchiveEntry &e : entries)
        if (!isSafeEntryName(e.name) || e.name.endsWith(QLatin1Char('/'))) {
            setError(error, QStringLiteral("%1: the name \"%2\" cannot be stored").arg(archivePath, e.name));
            return false;
        }
    int rc = 0;
    Archive z(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &rc));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, rc);
        setError(error, QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(zip_error_strerror(&e))));
        zip_error_fini(&e);
        return false;
    }
    for (const ArchiveEntry &e : entries) {
        if (!QFileInfo(e.sourcePath).isFile()) {
            setError(error, QStringLiteral("%1: the file is missing").arg(e.sourcePath));
            return false;
        }
        zip_source_t *source = zip_source_file(z.get(), QFile::encodeName(e.sourcePath).constData(), 0, -1);
        if (!source) {
            setError(error, archiveError(z.get(), e.sourcePath));
            return false;
        }
        const zip_int64_t index = zip_file_add(z.get(), e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            setError(error, archiveError(z.get(), archivePath));
            return false;
        }
        // Deflate at level 6: level 9 costs about half as much time again for a file a few
        // tenths of a percent smaller.
        if (zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, DeflateLevel) < 0) {
            setError(error, archiveError(z.get(), archivePath));
            return false;
        }
        // Plain files with ordinary permissions, whatever the host.
        (void)zip_file_set_external_attributes(z.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                               zip_uint32_t(S_IFREG | 0600) << 16);
    }
    // zip_close writes to a temporary file beside the archive and renames it into place.
    if (zip_close(z.get()) < 0) {
        setError(error, archiveError(z.get(), archivePath));
        return false;
    }
    (void)z.release();
    return true;
}

namespace {

// The archive opened for reading, and the index of its entry named exactly `name`.
struct OpenedEntry
{
    Archive archive;
    zip_int64_t index = -1;   // -1: no such entry, the reason in `error`
};

OpenedEntry openEntry(const QString &archivePath, const QString &name, QString *error)
{
    OpenedEntry opened;
    if (!isSafeEntryName(name) || name.endsWith(QLatin1Char('/'))) {
        setError(error, QStringLiteral("%1: %2: not a plain entry name").arg(archivePath, name));
        return opened;
    }
    opened.archive = openForReading(archivePath, error);
    if (!opened.archive)
        return opened;
    const QByteArray wanted = name.toUtf8();
    opened.index = zip_name_locate(opened.archive.get(), wanted.constData(), ZIP_FL_ENC_RAW);
    if (opened.index < 0)
        setError(error, QStringLiteral("%1: no entry %2").arg(archivePath, name));
    return opened;
}

} // namespace

bool readArchiveEntryStart(const QString &archivePath, const QString &name, qint64 bytes, QByteArray *start,
                           QString *error)
{
    start->clear();
    const OpenedEntry entry = openEntry(archivePath, name, error);
    if (entry.index < 0)
        return false;
    if (isSpecialEntry(entry.archive.get(), zip_uint64_t(entry.index))) {
        setError(error, QStringLiteral("%1: %2: not a plain file").arg(archivePath, name));
        return false;
    }
    QByteArray read;
    bool enough = bytes <= 0;
    const bool whole = enough || readEntry(
        entry.archive.get(), zip_uint64_t(entry.index), archivePath,
        [&](const char *data, zip_int64_t n) {
            read.append(data, qsizetype(std::min<qint64>(n, bytes - read.size())));
            enough = read.size() >= bytes;
            return !enough;   // the rest is not read
        },
        error);
    if (!whole && !enough)
        return false;
    *start = read;
    return true;
}

bool readArchiveEntry(const QString &archivePath, const QString &name, qint64 maxBytes, QByteArray *content,
                      QString *error)
{
    content->clear();
    const OpenedEntry entry = openEntry(archivePath, name, error);
    if (entry.index < 0)
        return false;
    zip_t *z = entry.archive.get();
    const zip_int64_t index = entry.index;
    zip_stat_t st;
    zip_stat_init(&st);
    if (isSpecialEntry(z, zip_uint64_t(index)) || zip_stat_index(z, zip_uint64_t(index), 0, &st) < 0
        || ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > zip_uint64_t(maxBytes))) {
        setError(error, QStringLiteral("%1: %2: not a plain file of at most %3 bytes").arg(archivePath, name).arg(maxBytes));
        return false;
    }
    QByteArray bytes;
    const bool read = readEntry(
        z, zip_uint64_t(index), archivePath,
        [&](const char *data, zip_int64_t n) {
            if (bytes.size() + n > maxBytes) {
                setError(error, QStringLiteral("%1: %2: more than %3 bytes").arg(archivePath, name).arg(maxBytes));
                return false;
            }
            bytes.append(data, qsizetype(n));
            return true;
        },
        error);
    if (!read)
        return false;
    *content = bytes;
    return true;
}

bool listArchive(const QString &archivePath, QStringList *names, QString *error, QList<qint64> *sizes)
{
    Archive z = openForReading(archivePath, error);
    if (!z)
        return false;
    names->clear();
    if (sizes)
        sizes->clear();
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        bool named = true;
        const QString name = entryName(z.get(), zip_uint64_t(i), &named);
        zip_stat_t st;
        zip_stat_init(&st);
        if ((!named && name.isNull()) || (sizes && zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0)) {
            setError(error, inLanguage("%1 is a damaged zip archive", "%1 is 'n beskadigde zip-argief").arg(archivePath));
            return false;
        }
        names->append(name);
        if (sizes)
            sizes->append((st.valid & ZIP_STAT_SIZE) && st.size <= zip_uint64_t(std::numeric_limits<qint64>::max())
                              ? qint64(st.size)
                              : std::numeric_limits<qint64>::max());
    }
    return true;
}

bool testArchive(const QString &archivePath, QString *error)
{
    Archive z = openForReading(archivePath, error);
    if (!z)
        return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count <= 0) {
        setError(error, QStringLiteral("%1: the archive holds no files").arg(archivePath));
        return false;
    }
    for (zip_int64_t i = 0; i < count; ++i)
        if (!readEntry(z.get(), zip_uint64_t(i), archivePath, [](const char *, zip_int64_t) { return true; }, error))
            return false;
    return true;
}

bool extractArchive(const QString &archivePath, const QString &targetDir, QStringList *names, QString *error)
{
    Archive z = openForReading(archivePath, error);
    if (!z)
        return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    QStringList all;
    std::set<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        bool utf8 = true;
        const QString name = entryName(z.get(), zip_uint64_t(i), &utf8);
        if (!utf8 || !isSafeEntryName(name) || isSpecialEntry(z.get(), zip_uint64_t(i))) {
            setError(error, QStringLiteral("%1: the entry \"%2\" cannot be unpacked safely").arg(archivePath, name));
            return false;
        }
        QString key = name.toLower();
        if (key.endsWith(QLatin1Char('/')))
            key.chop(1);
        if (!seen.insert(key).second) {
            setError(error, QStringLiteral("%1: the entry \"%2\" is there twice").arg(archivePath, name));
            return false;
        }
        all.append(name);
    }
    // What the entries declare they unpack to must fit the disk before anything is written; no
    // entry is let grow past what it declared.
    std::vector<zip_uint64_t> declared(size_t(count), 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            setError(error, QStringLiteral("%1: the size of \"%2\" cannot be read").arg(archivePath, all.at(int(i))));
            return false;
        }
        declared[size_t(i)] = st.size;
        total = st.size > std::numeric_limits<zip_uint64_t>::max() - total ? std::numeric_limits<zip_uint64_t>::max()
                                                                            : total + st.size;
    }
    const QStorageInfo disk(targetDir);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && total > zip_uint64_t(disk.bytesAvailable())) {
        setError(error, QStringLiteral("%1 unpacks to %2 bytes, but the disk that holds %3 has only %4 bytes free: "
                                       "the disk is too full.")
                            .arg(archivePath)
                            .arg(total)
                            .arg(targetDir)
                            .arg(disk.bytesAvailable()));
        return false;
    }
    const QDir target(targetDir);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = all.at(int(i));
        const QString path = target.filePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            if (!target.mkpath(name)) {
                setError(error, QStringLiteral("%1: the folder cannot be made").arg(path));
                return false;
            }
            continue;
        }
        if (!target.mkpath(QFileInfo(name).path())) {
            setError(error, QStringLiteral("%1: the folder cannot be made").arg(path));
            return false;
        }
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            setError(error, QStringLiteral("%1: %2").arg(path, out.errorString()));
            return false;
        }
        zip_uint64_t unpacked = 0;
        const bool read = readEntry(
            z.get(), zip_uint64_t(i), archivePath,
            [&](const char *data, zip_int64_t n) {
                unpacked += zip_uint64_t(n);
                if (unpacked > declared[size_t(i)]) {
                    setError(error, QStringLiteral("%1: \"%2\" holds more than the %3 bytes it declares")
                                        .arg(archivePath, name)
                                        .arg(declared[size_t(i)]));
                    return false;
                }
                if (out.write(data, n) == n)
                    return true;
                setError(error, QStringLiteral("%1: %2").arg(path, out.errorString()));
                return false;
            },
            error);
        if (!read) {
            out.cancelWriting();
            return false;
        }
        if (!out.flush() || !out.commit()) {
            setError(error, QStringLiteral("%1: %2").arg(path, out.errorString()));
            return false;
        }
    }
    if (names)
        *names = all;
    return true;
}

namespace {

// An entry of an archive read at any place. The entry is inflated once, from its first byte
// forward as far as the furthest place read, into a spill file: a place before that is read back
// from the file, never inflated again. What the connection reads in all is bounded: past
// `readBudget` bytes a read fails.
struct EntrySource
{
    zip_t *archive = nullptr;
    zip_uint64_t index = 0;
    qint64 size = 0;
    QFile *spill = nullptr;
    qint64 readBudget = 0;
    qint64 inflateBudget = 0;   // bytes that may still be inflated
    bool overBudget = false;    // the connection read more than readBudget
    bool overInflated = false;  // reaching what it read took more than inflateBudget
    QString failure;            // why a read failed, told when it happens: the file is reset before
                                // the connection is closed, and its error with it
    std::unique_ptr<zip_file_t, CloseFile> file;
    qint64 inflated = 0;   // bytes of the entry in the spill file

    // The bytes read at `offset` into `into`, fewer at the entry's end; -1 when it cannot be read.
    qint64 read(qint64 offset, char *into, qint64 bytes)
    {
        if (bytes > readBudget) {
            overBudget = true;
            return -1;
        }
        readBudget -= bytes;
        const qint64 end = std::min(size, offset + bytes);
        if (end - inflated > inflateBudget) {
            overInflated = true;
            return -1;
        }
        if (inflated < end) {
            if (!file) {
                file.reset(zip_fopen_index(archive, index, 0));
                if (!file)
                    return fail(QString());
                if (!spill->seek(0))
                    return fail(spill->errorString());
            }
            static thread_local std::vector<char> block(1 << 18);
            while (inflated < end) {
                const zip_int64_t n = zip_fread(file.get(), block.data(), zip_uint64_t(block.size()));
                if (n < 0)
                    return fail(QString());
                if (n > 0 && spill->write(block.data(), n) != n)
                    return fail(spill->errorString());
                if (n == 0)
                    break;
                inflated += n;
                inflateBudget -= n;
            }
            if (!spill->flush())
                return fail(spill->errorString());
        }
        if (offset >= inflated)
            return 0;
        const qint64 wanted = std::min(bytes, inflated - offset);
        qint64 done = 0;
        if (!spill->seek(offset))
            return fail(spill->errorString());
        while (done < wanted) {
            const qint64 n = spill->read(into + done, wanted - done);
            if (n <= 0)
                return fail(spill->errorString());
            done += n;
        }
        // Further inflating goes on at the spill file's end.
        if (!spill->seek(inflated))
            return fail(spill->errorString());
        return done;
    }

    // A failed read: `reason` is the spill file's; a null one says the packed data is damaged.
    qint64 fail(const QString &reason)
    {
        if (failure.isNull())
            failure = reason.isNull() ? QStringLiteral("") : reason;
        return -1;
    }
    bool failed() const { return !failure.isNull(); }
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

bool readEntryDatabase(const QString &archivePath, const QString &name, const QString &spillDir,
                       const std::function<void(sqlite3 *db)> &use, QString *error)
{
    OpenedEntry entry = openEntry(archivePath, name, error);
    if (entry.index < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (isSpecialEntry(entry.archive.get(), zip_uint64_t(entry.index))
        || zip_stat_index(entry.archive.get(), zip_uint64_t(entry.index), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)
        || st.size > zip_uint64_t(std::numeric_limits<qint64>::max())) {
        setError(error, QStringLiteral("%1: %2: not a plain file").arg(archivePath, name));
        return false;
    }
    const qint64 declared = qint64(st.size);
    const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size < zip_uint64_t(declared) ? qint64(st.comp_size)
                                                                                                   : declared;
    if (declared > PackedRatioFrom && declared / MaxPackedRatio > packed) {
        setError(error, inLanguage("%1: %2: it declares %3 bytes packed into %4, which no data set of this program "
                                   "packs into: only empty pages pack so tightly",
                                   "%1: %2: dit gee %3 grepe op, ingepak in %4, waarin geen datastel van hierdie "
                                   "program inpak nie: net leë bladsye pak so dig in")
                            .arg(archivePath, name)
                            .arg(declared)
                            .arg(packed));
        return false;
    }
    QTemporaryFile spill(QDir(spillDir).filePath(QStringLiteral("entry-XXXXXX")));
    if (!spill.open()) {
        setError(error, QStringLiteral("%1: %2").arg(spill.fileName(), spill.errorString()));
        return false;
    }
    EntrySource source;
    source.archive = entry.archive.get();
    source.index = zip_uint64_t(entry.index);
    source.size = qint64(st.size);
    source.spill = &spill;
    source.readBudget = EntryReadBudget;
    source.inflateBudget = EntryInflateBudget;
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
    else
        setError(error, QStringLiteral("%1: %2: %3").arg(archivePath, name, QString::fromUtf8(sqlite3_errstr(rc))));
    sqlite3_close_v2(db);
    source.file.reset();
    {
        const std::lock_guard lock(sourcesMutex);
        sources().remove(fileName);
    }
    if (source.overBudget) {
        setError(error, inLanguage("%1: %2: judging it reads more than %3 bytes, more than any data set of this program needs",
                                   "%1: %2: om dit te beoordeel word meer as %3 grepe gelees, meer as wat enige datastel van "
                                   "hierdie program nodig het")
                            .arg(archivePath, name)
                            .arg(EntryReadBudget));
        return false;
    }
    if (source.overInflated) {
        setError(error, inLanguage("%1: %2: judging it inflates more than %3 bytes of it, more than any data set of "
                                   "this program needs",
                                   "%1: %2: om dit te beoordeel word meer as %3 grepe daarvan uitgepak, meer as wat "
                                   "enige datastel van hierdie program nodig het")
                            .arg(archivePath, name)
                            .arg(EntryInflateBudget));
        return false;
    }
    if (source.failed()) {
        setError(error, source.failure.isEmpty() ? damagedEntry(archivePath, name)
                                                 : QStringLiteral("%1: %2").arg(spill.fileName(), source.failure));
        return false;
    }
    return rc == SQLITE_OK;
}

} // namespace rt::zip
