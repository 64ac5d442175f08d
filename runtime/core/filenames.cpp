/*
 * Turns a name with backslashes into a Linux path and finds the file it means whatever the case of
 * its ASCII letters. posixName prepares the name, and findFileNoCase walks its folders from the
 * root, comparing entries with sameFileName. fileNameKey folds the same letters, so its keys must
 * change together with sameFileName. syncFolderOf stands apart and works on a path's parent
 * folder.
 */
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
    // A loop, as the prefix may be repeated: ".\.\orva.INI" becomes "orva.INI".
    while (s.startsWith(QLatin1String("./")))
        s.remove(0, 2);
    return s;
}

bool sameFileName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

QString fileNameKey(QStringView name)
{
    QString key = name.toString();
    for (QChar &c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

QString findFileNoCase(const QString &name)
{
    const QString posix = posixName(name);
    // cleanPath resolves ".." and doubled slashes, so the walk below meets plain names.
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
            if (sameFileName(entry, part)) {
                match = entry;
                break;
            }
        }
        // One component without a match ends the walk; the path comes back as written, without the
        // spellings found for its earlier folders.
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
    // The result is kept so that the descriptor is closed after a failed sync too.
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

} // namespace rt
