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

#include "base/dictionary/keepingfiles.h"
#include "production/export/accountingexport.h"
#include "runtime/core/filenames.h"
#include "runtime/core/wholefile.h"
#include "runtime/records/fileerrors.h"

namespace zrv06::accounting {

namespace {

using JournalRecord = zrv01::ExportJournalRecord;

// One record per export file being put in place: declared with the data set's other files.
const rt::FileDecl &journalDecl()
{
    return zrv01::exportJournalDecl();
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The byte of the data set's lock that the run of the temporary name `temporary` holds from
// before its journal record is written until its record goes.
qint64 runByte(const QString &temporary)
{
    quint64 hash = 14695981039346656037ull;   // FNV-1a
    for (const char c : temporary.toUtf8()) {
        hash ^= quint8(c);
        hash *= 1099511628211ull;
    }
    return zrv01::trade::lockByte(zrv01::trade::LockRange::ExportRun, hash & ((quint64(1) << 40) - 1));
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

// The temporary name a file takes once it is being copied to its export name (see linkTo).
const QString copiedSuffix = QStringLiteral(".copy");

// A record's memo: its two names, a line each, and a third line while its marks are not committed.
const QString unmarkedLine = QStringLiteral("unmarked");

QByteArray memoOf(const QString &temporary, const QString &target, bool committed)
{
    QString text = temporary + QLatin1Char('\n') + target;
    if (!committed)
        text += QLatin1Char('\n') + unmarkedLine;
    return text.toUtf8();
}

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// Removes `path` (gone already is fine); false with the name and the reason in `notRemoved`.
bool removed(const QString &path, QStringList &notRemoved)
{
    if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT)
        return true;
    notRemoved << QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Settles the names of one record whose run is over; true when every file action succeeded and
// the record can go.
bool settle(const QString &temporary, const QString &target, bool committed, Recovery &recovery)
{
    const QString copied = temporary + copiedSuffix;
    bool ok = true;
    if (!committed && exists(target)
        && (sameInode(temporary, target) || (exists(copied) && beginsAlike(copied, target)))) {
        // The run named its file and never committed its marks: the file goes too.
        if (removed(target, recovery.notRemoved))
            recovery.undone << target;
        else
            ok = false;
    }
    for (const QString &name : {temporary, copied}) {
        if (!exists(name))
            continue;
        if (!removed(name, recovery.notRemoved))
            ok = false;
        else if (!committed)
            ++recovery.temporaries;
    }
    if (!ok)
        return false;
    if (!rt::syncFolderOf(temporary) && errno != ENOENT) {
        recovery.notRemoved << QStringLiteral("%1: %2").arg(QFileInfo(temporary).absolutePath(),
                                                             QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (committed)
        (exists(target) ? recovery.completed : recovery.missing) << target;
    return true;
}

// Copies the open file `in` into the open new file `out` and puts its bytes on the disk; closes
// `out`. 0, or the errno.
int copyInto(int in, int out)
{
    int error = rt::copyOpenFile(in, out);
    if (error == 0 && ::fdatasync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

PendingFile::~PendingFile()
{
    // Only a file this run made is its own to remove.
    if (!m_path.isEmpty() && m_lock >= 0)
        ::unlink(encoded(m_path).constData());
    if (m_lock >= 0)
        ::close(m_lock);
}

bool PendingFile::choose(const QString &target, QString *error)
{
    // A name of its own beside the export file: random enough that no other run, of this data set
    // or another, comes to the same one.
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1/.%2.%3")
                                      .arg(info.absolutePath(), info.fileName())
                                      .arg(QRandomGenerator::global()->generate64(), 0, 36);
        if (exists(candidate) || exists(candidate + copiedSuffix))
            continue;
        m_path = candidate;
        return true;
    }
    *error = QStringLiteral("%1: no free temporary name").arg(info.absolutePath());
    return false;
}

bool PendingFile::create(QString *error)
{
    const int fd = ::open(encoded(m_path).constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_lock = fd;
    if (::flock(fd, LOCK_EX) != 0) {
        *error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

int PendingFile::linkTo(const QString &target)
{
    if (::link(encoded(m_path).constData(), encoded(target).constData()) == 0)
        return 0;
    // A folder on a file system without hard links (a memory stick, a Windows share) gets a
    // copy; the temporary file stays beside it as the same evidence until the marks commit.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return errno;
    // The temporary name says so first, so that a copy cut short by a kill (an empty file even)
    // is known as this run's; a name that is taken meanwhile is never the copy's.
    const QString copied = m_path + copiedSuffix;
    if (::rename(encoded(m_path).constData(), encoded(copied).constData()) != 0)
        return errno;
    const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        if (::rename(encoded(copied).constData(), encoded(m_path).constData()) != 0)
            m_path = copied;
        return error;
    }
    m_path = copied;
    const int in = ::open(encoded(m_path).constData(), O_RDONLY | O_CLOEXEC);
    const int error = in < 0 ? errno : copyInto(in, out);
    if (in >= 0)
        ::close(in);
    else
        ::close(out);
    return error;
}

bool PendingFile::release()
{
    if (::unlink(encoded(m_path).constData()) != 0 && errno != ENOENT)
        return false;
    if (!rt::syncFolderOf(m_path))
        return false;
    m_path.clear();
    return true;
}

void PendingFile::letGo()
{
    m_path.clear();
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

ExportJournal::ExportJournal() : m_file(journalDecl()) {}

bool ExportJournal::open()
{
    return m_file.open();
}

bool ExportJournal::reserve(const QString &temporary, const QString &target, QString *error)
{
    // Held before the record can be seen, so no other station's recovery takes it for a run that
    // was stopped while this one has still to make its file.
    if (!m_run.open(m_file, error) || !m_run.hold(runByte(temporary), error)) {
        m_run.close();
        return false;
    }
    m_file.clearBuffer();
    m_file.setMemo(memoOf(temporary, target, false));
    if (!m_file.add()) {
        *error = QStringLiteral("%1: %2").arg(m_file.decl().description, m_file.databaseErrorText());
        m_run.close();
        return false;
    }
    m_reserved = m_file.position();
    m_temporary = temporary;
    m_target = target;
    return true;
}

bool ExportJournal::markCommitted()
{
    // Another station's recovery may have taken a record whose file was not there yet.
    if (m_reserved == 0 || !m_file.getPosition(m_reserved) || m_file.memo() != memoOf(m_temporary, m_target, false))
        return false;
    m_file.setMemo(memoOf(m_temporary, m_target, true));
    return m_file.put();
}

bool ExportJournal::removeReserved()
{
    // Only while the record is still this run's, committed or not: another station's recovery may
    // have taken it, and another run's reservation its place in the table since.
    if (m_reserved == 0 || !m_file.getPosition(m_reserved))
        return false;
    const QByteArray memo = m_file.memo();
    if (memo != memoOf(m_temporary, m_target, false) && memo != memoOf(m_temporary, m_target, true))
        return false;
    return m_file.remove();
}

bool ExportJournal::settleReserved(Recovery &recovery)
{
    if (m_reserved == 0)
        return true;
    if (!settle(m_temporary, m_target, false, recovery))
        return false;
    if (!m_file.getPosition(m_reserved))   // another station's recovery took it
        return m_file.errorCode() == rt::fileerror::NoRecord || m_file.errorCode() == rt::fileerror::NotFound;
    return m_file.memo() != memoOf(m_temporary, m_target, false) || m_file.remove();
}

bool ExportJournal::recover(Recovery &recovery)
{
    std::vector<qint64> done;
    // Runs still going hold their lock; where it cannot be read, their locked files still tell.
    zrv01::trade::DirectoryLock runs;
    QString unread;
    const bool runsKnown = runs.open(m_file, &unread);
    m_file.set(-1);
    while (m_file.next()) {
        const QStringList lines = QString::fromUtf8(m_file.memo()).split(QLatin1Char('\n'));
        const bool committed = lines.size() == 2;
        if (!committed && (lines.size() != 3 || lines[2] != unmarkedLine)) {
            done.push_back(m_file.position());   // not a record this journal writes
            continue;
        }
        const QString &temporary = lines[0], &target = lines[1];
        if (rt::heldByAWriter(temporary) || rt::heldByAWriter(temporary + copiedSuffix)
            || (runsKnown && runs.heldElsewhere(runByte(temporary), &unread) == zrv01::trade::DirectoryLock::Held::Yes))
            continue;   // its run is still going
        if (settle(temporary, target, committed, recovery))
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
    return true;
}

} // namespace zrv06::accounting
