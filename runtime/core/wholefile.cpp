// Whole-file reads of a regular file within a limit, and whole-file replacement by a temporary
// file, fsync and rename; see wholefile.h.
#include "runtime/core/wholefile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "runtime/core/filenames.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"

namespace rt {

namespace {

QString reason(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(path, systemReason(error));
}

bool fail(QString *error, const QString &path, int number)
{
    if (error)
        *error = reason(path, number);
    return false;
}

// The program's temporaries: "." + the target's name + Mark + six letters or digits. Hidden and
// marked as the program's, so that no user's own file is ever taken for one.
const QLatin1StringView Mark(".orvatmp-");
constexpr qsizetype RandomLetters = 6;

// The name of the file whose temporary `entry` is; empty when `entry` is named as none.
QString targetOf(const QString &entry)
{
    const qsizetype mark = entry.size() - RandomLetters - Mark.size();
    if (mark < 2 || !entry.startsWith(QLatin1Char('.')) || QStringView(entry).sliced(mark, Mark.size()) != Mark)
        return QString();
    for (qsizetype i = entry.size() - RandomLetters; i < entry.size(); ++i)
        if (entry.at(i).unicode() >= 128 || !entry.at(i).isLetterOrNumber())
            return QString();
    return entry.sliced(1, mark - 1);
}

// `path` opened and locked here when it is a plain file that no writer holds; -1 when it is gone,
// is no plain file, or a writer holds it (`*held` says which).
int lockUnlessHeld(const QByteArray &path, bool *held)
{
    *held = false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        *held = errno == EWOULDBLOCK;
    }
    ::close(fd);
    return -1;
}

// Removes the temporary `entry` of `folder` unless a writer holds it: only a plain file, locked
// here first, and still the one under that name.
void removeUnlessHeld(const QDir &folder, const QString &entry)
{
    const QByteArray left = QFile::encodeName(folder.filePath(entry));
    bool held = false;
    const int fd = lockUnlessHeld(left, &held);
    if (fd < 0)
        return;
    struct stat locked{};
    struct stat named{};
    if (::fstat(fd, &locked) == 0 && ::lstat(left.constData(), &named) == 0 && named.st_dev == locked.st_dev
        && named.st_ino == locked.st_ino)
        (void)::unlink(left.constData());
    ::close(fd);
}

// A new temporary of `target`, opened close-on-exec (a program started meanwhile inherits
// nothing) with `mode` less the umask, which the kernel applies: the umask is never changed here,
// as other threads may be creating files meanwhile. It is returned locked: held from the moment
// it can be written, so that no writer's sweep (see removeUnlessHeld) takes it. A sweep may take
// it in the instant between its making and its lock; it is then made again.
int openTemporary(const QByteArray &target, mode_t mode, QByteArray *temporary)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray prefix = target.left(slash + 1) + '.' + target.mid(slash + 1) + QByteArray(Mark.data(), Mark.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < RandomLetters; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat opened{};
        struct stat named{};
        if (::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::lstat(name.constData(), &named) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            *temporary = name;
            return fd;
        }
        ::close(fd);   // taken by a sweep before it was locked
    }
    errno = EEXIST;
    return -1;
}

// Writes what `fill` gives into a new file beside `path` and renames it over `path`.
template <typename Fill>
bool replaceWith(const QString &path, QString *error, Fill fill)
{
    removeLeftTemporaries(path);
    const QByteArray target = QFile::encodeName(path);
    // An existing file's permissions stay (its temporary is private until it has them); a new
    // one has those a new file gets.
    struct stat old{};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    QByteArray temporary;
    // Held until the temporary has its target's name: a temporary that nobody holds was left
    // by a writer that was killed.
    const int fd = openTemporary(target, replacing ? 0600 : 0666, &temporary);
    if (fd < 0)
        return fail(error, path, errno);
    int failed = 0;
    if ((replacing && ::fchmod(fd, old.st_mode & 07777) != 0) || !fill(fd) || ::fsync(fd) != 0)
        failed = errno;
    if (failed == 0 && std::rename(temporary.constData(), target.constData()) != 0)
        failed = errno;
    if (failed != 0)
        ::unlink(temporary.constData());
    if (::close(fd) != 0 && failed == 0)
        failed = errno;
    if (failed != 0)
        return fail(error, path, failed);
    // The rename lasts only once the folder's entry is on the disk.
    if (!syncFolderOf(path))
        return fail(error, QFileInfo(path).absolutePath(), errno);
    return true;
}

qint64 modifiedOf(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Whether the open file lives on a file system that the kernel makes up as it is read (proc,
// sysfs and their kin): its files claim a size (0, 4096) that says nothing of what they give.
bool onASystemFileSystem(int fd)
{
    struct statfs fs{};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    static constexpr unsigned long Kinds[] = {
        0x9fa0,       // proc
        0x62656572,   // sysfs
        0x64626720,   // debugfs
        0x74726163,   // tracefs
        0x73636673,   // securityfs
        0x27e0eb,     // cgroup
        0x63677270,   // cgroup2
        0x62656570,   // configfs
        0x6165676c,   // pstore
        0xde5e81e4,   // efivarfs
        0xcafe4a11,   // bpf
        0x65735543,   // fusectl
    };
    for (const unsigned long kind : Kinds)
        if ((unsigned long)(fs.f_type) == kind)
            return true;
    return false;
}

WholeFileRead refused(ReadRefusal refusal, int error = 0)
{
    WholeFileRead read;
    read.refusal = refusal;
    read.error = error;
    return read;
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024)
        return QStringLiteral("%1 kB").arg(bytes / 1024);
    return inLanguage("%1 bytes", "%1 grepe").arg(bytes);
}

} // namespace

namespace {

// Whether a path that could not be followed failed for want of a file at its end (or of a folder
// on its way).
bool leadsNowhere(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// Whether the name itself is there in its folder although it leads nowhere: a link to a name that
// is gone (a drive or share that is not mounted) or that runs through a file. Such a file is there
// and cannot be read; only a name that is not there is a missing file.
bool presentInItsFolder(const QByteArray &name)
{
    struct stat link{};
    return ::lstat(name.constData(), &link) == 0;
}

// `path` opened for reading when it is a regular file on a disk (fd >= 0, `*st` its state);
// otherwise -1 and why in `*read`.
int openRegular(const QString &path, struct stat *st, WholeFileRead *read)
{
    if (path.trimmed().isEmpty()) {
        *read = refused(ReadRefusal::Missing);
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    // A device, a pipe or a folder is never opened: opening some of them does something.
    if (::stat(name.constData(), st) != 0) {
        const int failed = errno;
        *read = refused(leadsNowhere(failed) && !presentInItsFolder(name) ? ReadRefusal::Missing : ReadRefusal::Unreadable,
                        failed);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        *read = refused(ReadRefusal::NotAFile);
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *read = refused(errno == ENOENT ? ReadRefusal::Missing : ReadRefusal::Unreadable, errno);
        return -1;
    }
    if (::fstat(fd, st) != 0)
        *read = refused(ReadRefusal::Unreadable, errno);
    else if (!S_ISREG(st->st_mode))   // replaced since it was looked at
        *read = refused(ReadRefusal::NotAFile);
    else if (onASystemFileSystem(fd))
        *read = refused(ReadRefusal::SystemFile);
    else
        return fd;
    ::close(fd);
    return -1;
}

} // namespace

ReadRefusal namedFileRefusal(const QString &path)
{
    struct stat st{};
    WholeFileRead read;
    const int fd = openRegular(path, &st, &read);
    if (fd >= 0)
        ::close(fd);
    return read.refusal;
}

int openNamedFile(const QString &path, WholeFileRead *refused)
{
    struct stat st{};
    *refused = WholeFileRead();
    const int fd = openRegular(path, &st, refused);
    if (fd >= 0)
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

WholeFileRead readWholeFile(const QString &path, qint64 limit)
{
    struct stat before{};
    WholeFileRead refusal;
    const int fd = openRegular(path, &before, &refusal);
    if (fd < 0)
        return refusal;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (qint64(before.st_size) > limit)
        return refused(ReadRefusal::TooLarge);
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // No more than the limit and a byte, whatever the file's size said: the buffer grows as the
    // bytes come.
    const qint64 most = limit + 1;
    QByteArray bytes(qsizetype(qMin<qint64>(most, qint64(before.st_size) + 1)), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= most)
                break;
            bytes.resize(qsizetype(qMin<qint64>(most, qMax<qint64>(got * 2, 64 << 10))));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(ReadRefusal::Unreadable, errno);
        if (n == 0)
            break;
        got += n;
    }
    if (got > limit)
        return refused(ReadRefusal::TooLarge);
    struct stat after{};
    if (::fstat(fd, &after) != 0)
        return refused(ReadRefusal::Unreadable, errno);
    const bool same = after.st_size == before.st_size && modifiedOf(after) == modifiedOf(before);
    // A file that says it is empty, and still is, and yet gives bytes is no file on a disk.
    if (same && before.st_size == 0 && got > 0)
        return refused(ReadRefusal::SystemFile);
    if (!same || got != qint64(before.st_size))
        return refused(ReadRefusal::Changed);
    bytes.resize(qsizetype(got));
    WholeFileRead read;
    read.bytes = std::move(bytes);
    read.modified = modifiedOf(before);
    read.device = quint64(before.st_dev);
    read.inode = quint64(before.st_ino);
    return read;
}

QString readRefusalText(const WholeFileRead &read, const QString &path, qint64 limit)
{
    switch (read.refusal) {
    case ReadRefusal::None:
        return QString();
    case ReadRefusal::Missing:
        return inLanguage("The file %1 does not exist.", "Die lêer %1 bestaan nie.").arg(path);
    case ReadRefusal::NotAFile:
        return inLanguage("%1 is not a file that can be read (it is a device, a pipe or a folder): choose a file.",
                          "%1 is nie 'n lêer wat gelees kan word nie (dit is 'n toestel, 'n pyp of 'n vouer): kies 'n lêer.")
            .arg(path);
    case ReadRefusal::SystemFile:
        return inLanguage("%1 is a file that the system makes up as it is read (under /proc or /sys), not one that holds "
                          "data: choose a file.",
                          "%1 is 'n lêer wat die stelsel opmaak terwyl dit gelees word (onder /proc of /sys), nie een wat "
                          "data bevat nie: kies 'n lêer.")
            .arg(path);
    case ReadRefusal::TooLarge:
        return inLanguage("The file %1 is too large to be read: it holds more than %2.",
                          "Die lêer %1 is te groot om gelees te word: dit bevat meer as %2.")
            .arg(path, sizeText(limit));
    case ReadRefusal::Changed:
        return inLanguage("The file %1 changed while it was read (is it still being written?): try again when it is complete.",
                          "Die lêer %1 het verander terwyl dit gelees is (word dit nog geskryf?): probeer weer wanneer dit klaar is.")
            .arg(path);
    case ReadRefusal::Unreadable:
        break;
    }
    if (leadsNowhere(read.error))
        return inLanguage("The file %1 cannot be read: it is a link to a file that is not there, as when a drive "
                          "or share is not connected.",
                          "Die lêer %1 kan nie gelees word nie: dit is 'n skakel na 'n lêer wat nie daar is nie, soos "
                          "wanneer 'n skyf of gedeelde gids nie gekoppel is nie.")
            .arg(path);
    return inLanguage("The file %1 cannot be read: %2", "Die lêer %1 kan nie gelees word nie: %2").arg(path, systemReason(read.error));
}

QString readRefusalReason(const WholeFileRead &read, qint64 limit)
{
    switch (read.refusal) {
    case ReadRefusal::None:
        return QString();
    case ReadRefusal::Missing:
        return inLanguage("it does not exist", "dit bestaan nie");
    case ReadRefusal::NotAFile:
        return inLanguage("it is a device, a pipe or a folder, not a file", "dit is 'n toestel, 'n pyp of 'n vouer, nie 'n lêer nie");
    case ReadRefusal::SystemFile:
        return inLanguage("it is a file that the system makes up as it is read (under /proc or /sys), not one that holds data",
                          "dit is 'n lêer wat die stelsel opmaak terwyl dit gelees word (onder /proc of /sys), nie een wat data bevat nie");
    case ReadRefusal::TooLarge:
        return inLanguage("it holds more than %1", "dit bevat meer as %1").arg(sizeText(limit));
    case ReadRefusal::Changed:
        return inLanguage("it changed while it was read", "dit het verander terwyl dit gelees is");
    case ReadRefusal::Unreadable:
        break;
    }
    if (leadsNowhere(read.error))
        return inLanguage("it is a link to a file that is not there, as when a drive or share is not connected",
                          "dit is 'n skakel na 'n lêer wat nie daar is nie, soos wanneer 'n skyf of gedeelde gids nie "
                          "gekoppel is nie");
    return systemReason(read.error);
}

bool replaceWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return replaceWith(path, error, [&](int fd) { return writeWhole(fd, bytes.constData(), bytes.size()); });
}

bool copyWholeFile(const QString &from, const QString &to, QString *error)
{
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return fail(error, from, errno);
    int readError = 0;
    const bool copied = replaceWith(to, error, [&](int fd) {
        bool readFailed = false;
        const int failed = copyOpenFile(source, fd, &readFailed);
        if (readFailed)
            readError = failed;
        errno = failed;
        return failed == 0;
    });
    ::close(source);
    if (readError != 0)
        return fail(error, from, readError);
    return copied;
}

bool writeWhole(int fd, const char *data, qint64 size, qint64 offset)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = offset < 0 ? ::write(fd, data + done, size_t(size - done))
                                     : ::pwrite(fd, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool readWhole(int fd, char *data, qint64 size, qint64 offset)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::pread(fd, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

int copyOpenFile(int in, int out, bool *readFailed)
{
    if (readFailed)
        *readFailed = false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (readFailed)
                *readFailed = true;
            return errno;
        }
        if (n == 0)
            return 0;
        if (!writeWhole(out, buffer, n))
            return errno;
    }
}

bool heldByAWriter(const QString &path)
{
    bool held = false;
    const int fd = lockUnlessHeld(QFile::encodeName(path), &held);
    if (fd >= 0)
        ::close(fd);
    return held;
}

void removeLeftTemporaries(const QString &path)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    const QDir folder = target.dir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (sameFileName(targetOf(entry), name))
            removeUnlessHeld(folder, entry);
}

void removeLeftTemporariesIn(const QString &folderPath)
{
    const QDir folder(folderPath);
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!targetOf(entry).isEmpty())
            removeUnlessHeld(folder, entry);
}

void failWritesPastSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace rt
