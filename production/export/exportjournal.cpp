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

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(encoded(a).constData(), &sa) == 0 && ::stat(encoded(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// ".OV2435.FVL.k2x9" -> "OV2435.FVL"; empty when `name` is no temporary name of an export file.
QString exportNameOf(const QString &temporaryName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(OV[0-9]+\\.FVL)\\.[0-9a-z]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(temporaryName);
    return match.hasMatch() ? match.captured(1) : QString();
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
    return ::link(encoded(m_path).constData(), encoded(target).constData()) == 0 ? 0 : errno;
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
        settled << temporary;
        if (heldByARun(temporary))
            continue;   // its run is taking the temporary name away now
        // Its marks were committed: the export file stays.
        if (QFileInfo::exists(temporary)) {
            ::unlink(encoded(temporary).constData());
            (void)rt::syncFolderOf(temporary);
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
            if (QFileInfo::exists(target) && sameFile(temporary, target)) {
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
