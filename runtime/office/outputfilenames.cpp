// File names for the previewer's output; plain string work plus the current directory.
#include "runtime/office/outputfilenames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include "runtime/core/filenames.h"

namespace rt::office {

namespace {

QString trimTrailing(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString defaultFolderPath(const DefaultFolder &folder)
{
    switch (folder.defaultFilePath) {
    case -2:
        return posixName(trimTrailing(folder.folderName));
    case -1:
        return QDir::currentPath();
    case 0:
    case 16:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 5:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    default:
        return QDir::homePath();
    }
}

} // namespace

QString cleanFileName(const QString &name, const DefaultFolder &folder, bool allowCommas)
{
    QString s = posixName(trimTrailing(name));
    if (!allowCommas)
        s.replace(QLatin1Char(','), QLatin1Char('_'));

    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    QString dir = slash >= 0 ? s.left(slash + 1) : QString();
    QString file = slash >= 0 ? s.mid(slash + 1) : s;

    if (dir.isEmpty())
        dir = defaultFolderPath(folder);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    static const QString Forbidden = QStringLiteral("\"*/:;<>?\\|");
    for (QChar &c : file) {
        if (c.unicode() < 32 || Forbidden.contains(c))
            c = QLatin1Char('_');
    }
    return dir + file;
}

bool hasFilePart(const QString &name)
{
    const QString s = posixName(trimTrailing(name));
    return !s.isEmpty() && !s.endsWith(QLatin1Char('/'));
}

QString uniqueReportName(const QString &word)
{
    if (sodium_init() < 0)
        return word + QStringLiteral("-100000.pdf");
    QString name;
    for (int i = 0; i < 10; ++i) {
        const quint32 number = 100000 + randombytes_uniform(900000);
        name = QStringLiteral("%1-%2.pdf").arg(word).arg(number);
        if (!QFileInfo::exists(QDir::current().filePath(name)))
            break;
    }
    return name;
}

QString writerFileName(const QString &name, const QString &extension)
{
    QString s = posixName(trimTrailing(name));
    if (QFileInfo(s).suffix().isEmpty())
        s += extension;
    if (!QFileInfo(s).isAbsolute())
        s = QDir::currentPath() + QLatin1Char('/') + s;
    return s;
}

} // namespace rt::office
