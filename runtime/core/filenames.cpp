#include "runtime/core/filenames.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rt {

QString posixName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (s.startsWith(QLatin1String("./")))
        s.remove(0, 2);
    return s;
}

QString findFileNoCase(const QString &name)
{
    const QString posix = posixName(name);
    const QString absolute = QDir::cleanPath(QFileInfo(posix).isAbsolute()
                                                 ? posix
                                                 : QDir::currentPath() + QLatin1Char('/') + posix);
    if (QFileInfo::exists(absolute))
        return absolute;

    // Walk the components; each one that exists under another case takes the stored spelling.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found;
    for (const QString &part : parts) {
        const QString exact = found + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            found = exact;
            continue;
        }
        const QDir dir(found.isEmpty() ? QStringLiteral("/") : found);
        QString match;
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return absolute;
        found += QLatin1Char('/') + match;
    }
    return found.isEmpty() ? absolute : found;
}

bool syncFolderOf(const QString &path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

} // namespace rt
