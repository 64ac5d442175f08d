#include "production/export/exportjournal.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "production/export/accountingexport.h"
#include "runtime/core/filenames.h"
#include "runtime/records/fileerrors.h"

namespace zrv06::accounting {

namespace {

struct JournalRecord
{
    qint32 Written;   // the day the record was written
};

// One record per export file being put in place; its memo holds the temporary name and the
// export file's name (UTF-8, a line each).
const rt::FileDecl &journalDecl()
{
    static const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("QzExpJ"), QStringLiteral("ExpJ"),
                                                         QStringLiteral("Export files being put in place"))
                                         .diskName(QStringLiteral("QZEXPJ"))
                                         .field(QStringLiteral("ExpJ:Written"), rt::FieldType::Long)
                                         .memo(QStringLiteral("ExpJ:Names"), 4096, true)
                                         .build(sizeof(JournalRecord));
    return decl;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Whether another run holds `path` locked (its temporary file, being written or put in place).
bool heldByARun(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool sameInode(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(encoded(a).constData(), &sa) == 0 && ::stat(encoded(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether `copy` holds the first bytes of `whole` (a copy cut short, or whole).
bool beginsAlike(const QString &whole, const QString &copy)
{
    QFile fa(whole), fb(copy);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fb.size() > fa.size())
        return false;
    while (!fb.atEnd()) {
        const QByteArray pb = fb.read(1 << 16), pa = fa.read(pb.size());
        if (pb.isEmpty() || pa != pb)
            return false;
    }
    return true;
}

// The temporary name a file takes once it was copied to its export name (see linkTo).
const QString copiedSuffix = QStringLiteral(".copy");

// ".OV2435.FVL.k2x9" (or ".OV2435.FVL.k2x9.copy") -> "OV2435.FVL"; empty when `name` is no
// temporary name of an export file.
QString exportNameOf(const QString &temporaryName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(OV[0-9]+\\.FVL)\\.[0-9a-z]+(\\.copy)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(temporaryName);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Copies the open file `in` into the open new file `out` and puts its bytes on the disk; closes
// `out`. 0, or the errno.
int copyInto(int in, int out)
{
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < n && error == 0;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w >= 0)
                done += w;
            else if (errno != EINTR)
                error = errno;
        }
        if (error != 0)
            break;
    }
    if (error == 0 && ::fdatasync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

PendingFile::~PendingFile()
{
    if (!m_path.isEmpty())
        ::unlink(encoded(m_path).constData());
    if (m_lock >= 0)
        ::close(m_lock);
}

bool PendingFile::create(const QString &target, QString *error)
{
    // A name of its own beside the export file, created as any new file of the user's is.
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1/.%2.%3")
                                      .arg(info.absolutePath(), info.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 0, 36);
        const int fd = ::open(encoded(candidate).constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_path = candidate;
            m_lock = fd;
            if (::flock(fd, LOCK_EX) != 0) {
                *error = QStringLiteral("%1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            return true;
        }
        if (errno != EEXIST) {
            *error = QStringLiteral("%1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    *error = QStringLiteral("%1: no free temporary name").arg(info.absolutePath());
    return false;
}

int PendingFile::linkTo(const QString &target)
{
    if (::link(encoded(m_path).constData(), encoded(target).constData()) == 0)
        return 0;
    // A folder on a file system without hard links (a memory stick, a Windows share) gets a
    // copy; the temporary file stays beside it as the same evidence until the marks commit.
    // The temporary name then says so, so that only a copy made here is ever taken for the file.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return errno;
    // The copy's name is taken first, so a temporary name marked copied always goes with a copy
    // this run made.
    const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return errno;
    const QString copied = m_path + copiedSuffix;
    int error = 0;
    if (::rename(encoded(m_path).constData(), encoded(copied).constData()) == 0) {
        m_path = copied;
        const int in = ::open(encoded(m_path).constData(), O_RDONLY | O_CLOEXEC);
        error = in < 0 ? errno : copyInto(in, out);
        if (in >= 0)
            ::close(in);
    } else {
        error = errno;
        ::close(out);
    }
    if (error != 0)
        ::unlink(encoded(target).constData());
    return error;
}

void PendingFile::release()
{
    ::unlink(encoded(m_path).constData());
    (void)rt::syncFolderOf(m_path);
    m_path.clear();
}

ExportJournal::ExportJournal() : m_file(journalDecl()) {}

bool ExportJournal::open()
{
    return m_file.open();
}

bool ExportJournal::add(const QString &temporary, const QString &target)
{
    m_file.clearBuffer();
    m_file.setMemo((temporary + QLatin1Char('\n') + target).toUtf8());
    if (!m_file.add())
        return false;
    m_added = m_file.position();
    return true;
}

bool ExportJournal::removeAdded()
{
    return m_added != 0 && m_file.getPosition(m_added) && m_file.remove();
}

bool ExportJournal::recover(const QString &directory, Recovery &recovery)
{
    QStringList settled;   // temporary names that journal records name
    std::vector<qint64> done;
    m_file.set(-1);
    while (m_file.next()) {
        const QStringList names = QString::fromUtf8(m_file.memo()).split(QLatin1Char('\n'));
        if (names.size() != 2) {
            done.push_back(m_file.position());
            continue;
        }
        const QString &temporary = names[0], &target = names[1];
        settled << temporary << temporary + copiedSuffix;
        if (heldByARun(temporary) || heldByARun(temporary + copiedSuffix))
            continue;   // its run is taking the temporary name away now
        // Its marks were committed: the export file stays.
        for (const QString &name : {temporary, temporary + copiedSuffix})
            if (QFileInfo::exists(name)) {
                ::unlink(encoded(name).constData());
                (void)rt::syncFolderOf(name);
            }
        recovery.completed << target;
        done.push_back(m_file.position());
    }
    if (m_file.errorCode() != rt::fileerror::NoRecord) {
        recovery.error = m_file.databaseErrorText();
        return false;
    }
    for (const qint64 at : done)
        if (!m_file.getPosition(at) || !m_file.remove()) {
            recovery.error = m_file.databaseErrorText();
            return false;
        }

    // Temporary names without a journal record: their marks were never committed.
    const QDir folder(directory.trimmed());
    if (!directory.trimmed().isEmpty() && folder.exists()) {
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString exportName = exportNameOf(name);
            const QString temporary = folder.absoluteFilePath(name);
            if (exportName.isEmpty() || settled.contains(temporary) || heldByARun(temporary))
                continue;
            const QString target = rt::findFileNoCase(folder.absoluteFilePath(exportName));
            const bool copied = name.endsWith(copiedSuffix);
            if (QFileInfo::exists(target)
                && (sameInode(temporary, target) || (copied && beginsAlike(temporary, target)))) {
                ::unlink(encoded(target).constData());
                recovery.undone << target;
            }
            ::unlink(encoded(temporary).constData());
            ++recovery.temporaries;
            (void)rt::syncFolderOf(temporary);
        }
    }
    return true;
}

} // namespace zrv06::accounting
