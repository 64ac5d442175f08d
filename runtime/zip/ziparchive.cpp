// Zip archives over libzip; see ziparchive.h. Reading a database entry in place is
// entrydatabase.cpp.
#include "runtime/zip/ziparchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringDecoder>

#include "runtime/core/filenames.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/wholefile.h"
#include "runtime/zip/ziparchive_p.h"

namespace rt::zip {

namespace {

constexpr zip_uint32_t DeflateLevel = 6;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Why the archive at `path` cannot be opened, from the zip library's code for it (and the
// system's, `systemError`), in the user's language: the library words its reasons in English only.
QString openProblem(const QString &path, int code, int systemError)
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
        return inLanguage("%1 cannot be read (%2)", "%1 kan nie gelees word nie (%2)").arg(path, systemReason(systemError));
    case ZIP_ER_MEMORY:
        return inLanguage("%1 cannot be read: there is not enough memory", "%1 kan nie gelees word nie: daar is nie genoeg geheue nie")
            .arg(path);
    default:
        return inLanguage("%1 is a damaged zip archive", "%1 is 'n beskadigde zip-argief").arg(path);
    }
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

bool isEncrypted(zip_t *z, zip_uint64_t index)
{
    zip_stat_t st;
    zip_stat_init(&st);
    return zip_stat_index(z, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
           && st.encryption_method != ZIP_EM_NONE;
}

// The little-endian number of `bytes` bytes at `p`.
quint64 littleEndian(const uchar *p, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// The number of entries the end records of the open archive `fd` count, the larger where the
// classic one and the zip64 one (for more than 65535 entries, or written so by any tool) differ:
// the zip library may take either. -1 when it has no end record that can be read (the zip
// library then tells why).
qint64 entriesCounted(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_size < 22)
        return -1;
    // The end record (22 bytes) is followed by a comment of at most 65535 bytes.
    const qint64 tail = std::min<qint64>(st.st_size, 22 + 65535);
    QByteArray bytes(qsizetype(tail), '\0');
    if (!readWhole(fd, bytes.data(), tail, st.st_size - tail))
        return -1;
    for (qsizetype at = tail - 22; at >= 0; --at) {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        if (p[0] != 'P' || p[1] != 'K' || p[2] != 5 || p[3] != 6)
            continue;
        const qint64 comment = qint64(littleEndian(p + 20, 2));
        if (at + 22 + comment != tail)
            continue;
        qint64 counted = qint64(std::max(littleEndian(p + 8, 2), littleEndian(p + 10, 2)));
        // A zip64 end record is found through its locator, the 20 bytes before the classic one.
        const qint64 end = st.st_size - tail + at;
        uchar locator[20];
        uchar record[56];
        if (end >= 20 && readWhole(fd, reinterpret_cast<char *>(locator), 20, end - 20)
            && littleEndian(locator, 4) == 0x07064b50) {
            const quint64 offset = littleEndian(locator + 8, 8);
            if (offset <= quint64(end) && readWhole(fd, reinterpret_cast<char *>(record), 56, qint64(offset))
                && littleEndian(record, 4) == 0x06064b50) {
                const quint64 most = std::max(littleEndian(record + 24, 8), littleEndian(record + 32, 8));
                counted = most > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                              : std::max(counted, qint64(most));
            }
        }
        return counted;
    }
    return -1;
}

// Whether entry `index` is packed by a method other than the two the program writes (stored
// and deflated): another method (bzip2, xz, zstd) could make its reading take as long as it
// declares, and no archive of the program uses one.
bool packedOtherwise(zip_t *z, zip_uint64_t index, zip_uint16_t *method)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_METHOD))
        return true;
    *method = st.comp_method;
    return st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE;
}

// Reads entry `index` to its end, handing each block to `sink`; libzip checks the CRC at the end.
template<typename Sink>
bool readBlocks(const ArchiveReader::Private &d, zip_uint64_t index, Sink &&sink, QString *error)
{
    std::unique_ptr<zip_file_t, CloseEntry> file(zip_fopen_index(d.archive.get(), index, 0));
    if (!file) {
        setError(error, d.entryProblem(index));
        return false;
    }
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            setError(error, d.entryProblem(index, file.get()));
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

qint64 filledBytes(const char *data, qint64 size)
{
    static const char zeros[FilledPiece] = {};
    qint64 filled = 0;
    for (qint64 at = 0; at < size; at += FilledPiece) {
        const qint64 piece = std::min<qint64>(FilledPiece, size - at);
        if (std::memcmp(data + at, zeros, size_t(piece)) != 0)
            filled += piece;
    }
    return filled;
}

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

bool writeArchive(const QString &archivePath, const std::vector<ArchiveEntry> &entries, QString *error, int *writeError)
{
    if (writeError)
        *writeError = 0;
    for (const ArchiveEntry &e : entries)
        if (!isSafeEntryName(e.name) || e.name.endsWith(QLatin1Char('/'))) {
            setError(error, QStringLiteral("%1: the name \"%2\" cannot be stored").arg(archivePath, e.name));
            return false;
        }
    int rc = 0;
    std::unique_ptr<zip_t, DiscardArchive> z(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &rc));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, rc);
        setError(error, QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(zip_error_strerror(&e))));
        zip_error_fini(&e);
        return false;
    }
    for (const ArchiveEntry &e : entries) {
        if (!e.content && !QFileInfo(e.sourcePath).isFile()) {
            setError(error, QStringLiteral("%1: the file is missing").arg(e.sourcePath));
            return false;
        }
        // Content given is held by the caller until the archive is closed below.
        zip_source_t *source = e.content
                                   ? zip_source_buffer(z.get(), e.content->constData(), zip_uint64_t(e.content->size()), 0)
                                   : zip_source_file(z.get(), QFile::encodeName(e.sourcePath).constData(), 0, -1);
        if (!source) {
            setError(error, archiveError(z.get(), e.content ? archivePath : e.sourcePath));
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
        const zip_error_t *failed = zip_get_error(z.get());
        if (writeError && zip_error_system_type(failed) == ZIP_ET_SYS)
            *writeError = zip_error_code_system(failed);
        setError(error, archiveError(z.get(), archivePath));
        return false;
    }
    (void)z.release();
    return true;
}

// ---- the reader ---------------------------------------------------------------------------------

ArchiveReader::ArchiveReader(const QString &archivePath, qint64 maxEntries) : d(std::make_unique<Private>())
{
    d->path = archivePath;
    // A device, a pipe or a folder named as the archive is refused in words before the zip
    // library sees it (it would wait on a pipe, and call a device no zip archive); what is opened
    // here is all that is read from now on.
    WholeFileRead refused;
    const int fd = openNamedFile(archivePath, &refused);
    if (fd < 0) {
        switch (refused.refusal) {
        case ReadRefusal::Missing: d->openError = openProblem(archivePath, ZIP_ER_NOENT, 0); break;
        case ReadRefusal::Unreadable: d->openError = openProblem(archivePath, ZIP_ER_OPEN, refused.error); break;
        default: d->openError = readRefusalText(refused, archivePath, 0); break;
        }
        return;
    }
    // What an archive holds more entries than its reader takes is refused before its directory is
    // read: reading the directory of a few hundred thousand takes seconds and as many megabytes.
    if (const qint64 counted = maxEntries >= 0 ? entriesCounted(fd) : -1; counted > maxEntries) {
        ::close(fd);
        d->openError = inLanguage("%1 holds %2 entries, more than the %3 that an archive of its kind holds",
                                  "%1 bevat %2 inskrywings, meer as die %3 wat 'n argief van sy soort bevat")
                           .arg(archivePath)
                           .arg(counted == 0xFFFF ? QStringLiteral("65535+") : QString::number(counted))
                           .arg(maxEntries);
        return;
    }
    FILE *stream = ::fdopen(fd, "rb");
    if (!stream) {
        d->openError = openProblem(archivePath, ZIP_ER_OPEN, errno);
        ::close(fd);
        return;
    }
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t *source = zip_source_filep_create(stream, 0, -1, &e);
    if (!source) {
        std::fclose(stream);
    } else {
        d->archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e));
        if (!d->archive)
            zip_source_free(source);   // closes the stream
    }
    if (!d->archive)
        d->openError = openProblem(archivePath, zip_error_code_zip(&e), zip_error_code_system(&e));
    zip_error_fini(&e);
}

ArchiveReader::~ArchiveReader() = default;

const QString &ArchiveReader::path() const
{
    return d->path;
}

bool ArchiveReader::isOpen() const
{
    return d->archive != nullptr;
}

const QString &ArchiveReader::openError() const
{
    return d->openError;
}

QString ArchiveReader::Private::entryProblem(zip_uint64_t index, zip_file_t *failed) const
{
    const zip_error_t *e = failed ? zip_file_get_error(failed) : zip_get_error(archive.get());
    const int code = zip_error_code_zip(e);
    if (isEncrypted(archive.get(), index) || code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD
        || code == ZIP_ER_ENCRNOTSUPP)
        return inLanguage("%1: %2 is encrypted, which nothing that this program packs is",
                          "%1: %2 is geënkripteer, wat niks wat hierdie program inpak is nie")
            .arg(path, entryName(archive.get(), index));
    if (code == ZIP_ER_READ || code == ZIP_ER_SEEK)
        return inLanguage("%1 cannot be read (%2)", "%1 kan nie gelees word nie (%2)")
            .arg(path, systemReason(zip_error_code_system(e)));
    return inLanguage("%1: %2: its packed data is damaged or cut short", "%1: %2: sy ingepakte data is beskadig of afgekap")
        .arg(path, entryName(archive.get(), index));
}

zip_int64_t ArchiveReader::Private::plainEntry(const QString &name, QString *error) const
{
    if (!archive) {
        setError(error, openError);
        return -1;
    }
    if (!isSafeEntryName(name) || name.endsWith(QLatin1Char('/'))) {
        setError(error, QStringLiteral("%1: %2: not a plain entry name").arg(path, name));
        return -1;
    }
    const zip_int64_t index = zip_name_locate(archive.get(), name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        setError(error, QStringLiteral("%1: no entry %2").arg(path, name));
        return -1;
    }
    if (isSpecialEntry(archive.get(), zip_uint64_t(index))) {
        setError(error, QStringLiteral("%1: %2: not a plain file").arg(path, name));
        return -1;
    }
    return index;
}

bool ArchiveReader::list(QList<EntryInfo> *entries, QString *error) const
{
    entries->clear();
    if (!d->archive) {
        setError(error, d->openError);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(d->archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(d->archive.get(), zip_uint64_t(i), 0, &st) != 0) {
            setError(error, archiveError(d->archive.get(), d->path));
            return false;
        }
        if (isEncrypted(d->archive.get(), zip_uint64_t(i))) {
            setError(error, d->entryProblem(zip_uint64_t(i)));
            return false;
        }
        if (zip_uint16_t method = 0; packedOtherwise(d->archive.get(), zip_uint64_t(i), &method)) {
            setError(error, inLanguage("%1: %2 is packed by a method (number %3) that nothing this program packs uses",
                                       "%1: %2 is ingepak met 'n metode (nommer %3) wat niks wat hierdie program inpak "
                                       "gebruik nie")
                                .arg(d->path, entryName(d->archive.get(), zip_uint64_t(i)))
                                .arg(method));
            return false;
        }
        constexpr zip_uint64_t Most = zip_uint64_t(std::numeric_limits<qint64>::max());
        entries->append({entryName(d->archive.get(), zip_uint64_t(i)),
                         (st.valid & ZIP_STAT_SIZE) && st.size <= Most ? qint64(st.size)
                                                                         : std::numeric_limits<qint64>::max(),
                         (st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size <= Most ? qint64(st.comp_size)
                                                                                   : std::numeric_limits<qint64>::max()});
    }
    return true;
}

bool ArchiveReader::test(QString *error)
{
    if (!d->archive) {
        setError(error, d->openError);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(d->archive.get(), 0);
    if (count <= 0) {
        setError(error, QStringLiteral("%1: the archive holds no files").arg(d->path));
        return false;
    }
    for (zip_int64_t i = 0; i < count; ++i)
        if (!readBlocks(*d, zip_uint64_t(i), [](const char *, zip_int64_t) { return true; }, error))
            return false;
    return true;
}

bool ArchiveReader::readEntry(const QString &name, qint64 maxBytes, QByteArray *content, QString *error)
{
    content->clear();
    const zip_int64_t index = d->plainEntry(name, error);
    if (index < 0)
        return false;
    QByteArray read;
    const bool whole = readBlocks(
        *d, zip_uint64_t(index),
        [&](const char *data, zip_int64_t n) {
            if (read.size() + n > maxBytes) {
                setError(error, QStringLiteral("%1: %2: more than %3 bytes").arg(d->path, name).arg(maxBytes));
                return false;
            }
            read.append(data, qsizetype(n));
            return true;
        },
        error);
    if (whole)
        *content = std::move(read);
    return whole;
}

bool ArchiveReader::readEntryStart(const QString &name, qint64 bytes, QByteArray *start, QString *error)
{
    start->clear();
    const zip_int64_t index = d->plainEntry(name, error);
    if (index < 0)
        return false;
    QByteArray read;
    bool enough = bytes <= 0;
    const bool whole = enough || readBlocks(
        *d, zip_uint64_t(index),
        [&](const char *data, zip_int64_t n) {
            read.append(data, qsizetype(std::min<qint64>(n, bytes - read.size())));
            enough = read.size() >= bytes;
            return !enough;
        },
        error);
    if (!whole && !enough)
        return false;
    *start = std::move(read);
    return true;
}

bool ArchiveReader::extract(const QString &targetDir, Unpacking *unpacking, QString *error)
{
    unpacking->names.clear();
    unpacking->writeError = 0;
    unpacking->tooFilled.clear();
    if (!d->archive) {
        setError(error, d->openError);
        return false;
    }
    zip_t *z = d->archive.get();
    const zip_int64_t count = zip_get_num_entries(z, 0);
    QStringList all;
    std::set<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        bool utf8 = true;
        const QString name = entryName(z, zip_uint64_t(i), &utf8);
        if (!utf8 || !isSafeEntryName(name) || isSpecialEntry(z, zip_uint64_t(i))) {
            setError(error, QStringLiteral("%1: the entry \"%2\" cannot be unpacked safely").arg(d->path, name));
            return false;
        }
        QString key = fileNameKey(name);
        if (key.endsWith(QLatin1Char('/')))
            key.chop(1);
        if (!seen.insert(key).second) {
            setError(error, QStringLiteral("%1: the entry \"%2\" is there twice").arg(d->path, name));
            return false;
        }
        all.append(name);
    }
    // What the entries declare they unpack to must fit the disk before anything is written; no
    // entry is let grow past what it declared.
    QList<EntryInfo> entries;
    if (!list(&entries, error))
        return false;
    zip_uint64_t total = 0;
    for (const EntryInfo &e : std::as_const(entries))
        total = zip_uint64_t(e.size) > std::numeric_limits<zip_uint64_t>::max() - total
                    ? std::numeric_limits<zip_uint64_t>::max()
                    : total + zip_uint64_t(e.size);
    const QStorageInfo disk(targetDir);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && total > zip_uint64_t(disk.bytesAvailable())) {
        unpacking->writeError = ENOSPC;
        setError(error, inLanguage("%1 unpacks to %2 bytes, but the disk that holds %3 has only %4 bytes free: the disk "
                                   "is too full.",
                                   "%1 pak uit tot %2 grepe, maar die skyf met %3 het net %4 grepe vry: die skyf is te vol.")
                            .arg(d->path)
                            .arg(total)
                            .arg(targetDir)
                            .arg(disk.bytesAvailable()));
        return false;
    }
    const QDir target(targetDir);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = all.at(int(i));
        const QString path = target.filePath(name);
        if (!target.mkpath(name.endsWith(QLatin1Char('/')) ? name : QFileInfo(name).path())) {
            setError(error, QStringLiteral("%1: the folder cannot be made").arg(path));
            return false;
        }
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // A new file of the unpacking's own folder, written as it comes: the folder is the
        // caller's own until it is judged, and removed whole when anything fails.
        const int out = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            unpacking->writeError = errno;
            setError(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
            return false;
        }
        const qint64 declared = entries.at(int(i)).size;
        const qint64 bound = unpacking->maxFilledBytes.value(name, declared);
        qint64 unpacked = 0;
        qint64 filled = 0;
        const bool read = readBlocks(
            *d, zip_uint64_t(i),
            [&](const char *data, zip_int64_t n) {
                unpacked += n;
                if (unpacked > declared) {
                    setError(error, QStringLiteral("%1: \"%2\" holds more than the %3 bytes it declares")
                                        .arg(d->path, name)
                                        .arg(declared));
                    return false;
                }
                // What holds more data than its judging allowed stops here, not once it is all
                // written: the judging read only what it needed of it.
                const qint64 inBlock = filledBytes(data, n);
                filled += inBlock;
                if (filled > bound) {
                    unpacking->tooFilled = name;
                    setError(error, inLanguage("%1: \"%2\" holds more than the %3 bytes of data that were judged "
                                               "to be in it",
                                               "%1: \"%2\" bevat meer as die %3 grepe data wat beoordeel is om daarin "
                                               "te wees")
                                        .arg(d->path, name)
                                        .arg(bound));
                    return false;
                }
                // Pieces of zeros (the free pages of a database) are left as holes of the file.
                if (inBlock == 0 || writeWhole(out, data, n, unpacked - n))
                    return true;
                unpacking->writeError = errno;
                setError(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
                return false;
            },
            error);
        // The file's length covers a hole at its end; closing it reports a write that failed late.
        bool written = read;
        if (written && (::ftruncate(out, off_t(unpacked)) != 0 || ::fsync(out) != 0)) {
            unpacking->writeError = errno;
            setError(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
            written = false;
        }
        if (::close(out) != 0 && written) {
            unpacking->writeError = errno;
            setError(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
            written = false;
        }
        if (!written)
            return false;
    }
    unpacking->names = all;
    return true;
}

// ---- one-off reads ------------------------------------------------------------------------------

bool testArchive(const QString &archivePath, QString *error)
{
    return ArchiveReader(archivePath).test(error);
}

bool listArchive(const QString &archivePath, QStringList *names, QString *error, QList<qint64> *sizes)
{
    QList<EntryInfo> entries;
    if (!ArchiveReader(archivePath).list(&entries, error))
        return false;
    names->clear();
    if (sizes)
        sizes->clear();
    for (const EntryInfo &e : std::as_const(entries)) {
        names->append(e.name);
        if (sizes)
            sizes->append(e.size);
    }
    return true;
}

bool readArchiveEntry(const QString &archivePath, const QString &name, qint64 maxBytes, QByteArray *content,
                      QString *error)
{
    return ArchiveReader(archivePath).readEntry(name, maxBytes, content, error);
}

} // namespace rt::zip
