// Whole-file replacement by a temporary file, fsync and rename; see wholefile.h.
#include "runtime/core/wholefile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "runtime/core/filenames.h"

namespace rt {

namespace {

QString reason(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

bool fail(QString *error, const QString &path, int number)
{
    if (error)
        *error = reason(path, number);
    return false;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A new file beside `path` named "<path>.XXXXXX", opened close-on-exec (a program started
// meanwhile inherits nothing) with `mode` less the umask, which the kernel applies: the umask is
// never changed here, as other threads may be creating files meanwhile.
int openTemporary(const QByteArray &target, mode_t mode, QByteArray *temporary)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            *temporary = name;
            return fd;
        }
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
    const int fd = openTemporary(target, replacing ? 0600 : 0666, &temporary);
    if (fd < 0)
        return fail(error, path, errno);
    // Held until the temporary has its target's name: a temporary that nobody holds was left
    // by a writer that was killed.
    (void)::flock(fd, LOCK_EX);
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

} // namespace

bool replaceWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return replaceWith(path, error, [&](int fd) { return writeAll(fd, bytes.constData(), bytes.size()); });
}

bool copyWholeFile(const QString &from, const QString &to, QString *error)
{
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return fail(error, from, errno);
    int readError = 0;
    const bool copied = replaceWith(to, error, [&](int fd) {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(source, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                readError = errno;
                return false;
            }
            if (n == 0)
                return true;
            if (!writeAll(fd, buffer, n))
                return false;
        }
    });
    ::close(source);
    if (readError != 0)
        return fail(error, from, readError);
    return copied;
}

void removeLeftTemporaries(const QString &path)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    const QDir folder = target.dir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.size() != name.size() + 7 || !entry.startsWith(name, Qt::CaseInsensitive)
            || entry.at(name.size()) != QLatin1Char('.'))
            continue;
        bool ours = true;
        for (qsizetype i = name.size() + 1; i < entry.size(); ++i)
            ours = ours && entry.at(i).unicode() < 128 && entry.at(i).isLetterOrNumber();
        if (!ours)
            continue;
        const QByteArray left = QFile::encodeName(folder.filePath(entry));
        const int fd = ::open(left.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held{};
        struct stat named{};
        // Only a plain file that no writer holds, and still the one under that name.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(left.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            (void)::unlink(left.constData());
        ::close(fd);
    }
}

void failWritesPastSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace rt
