// File names for the previewer's output; plain string work plus the current directory.
#include "runtime/office/outputfilenames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include "runtime/core/filenames.h"

namespace rt::office {

namespace {

// Only spaces are cut; a tab or line break at the end stays. A name of nothing but spaces comes
// back empty.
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
    // This runs before the split, so commas in a typed folder change too: "a,b/c,d.pdf" becomes
    // "a_b/c_d.pdf". The default folder is added later and keeps its commas.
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
    // Only the file part is scanned, so the slashes of the folder survive. Each character is
    // swapped for one other, which keeps the length: "a:b?.pdf" becomes "a_b_.pdf".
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
    // Without libsodium's generator the number is fixed and no check for an existing file is made.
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
    // Whatever follows the last dot counts as an extension: with ".xlsx", "total" becomes
    // "total.xlsx", while "total.v2" keeps its own ending.
    if (QFileInfo(s).suffix().isEmpty())
        s += extension;
    if (!QFileInfo(s).isAbsolute())
        s = QDir::currentPath() + QLatin1Char('/') + s;
    return s;
}

namespace {

// The directory as the file system resolves it (symbolic links followed where it exists).
QString resolvedDirectory(const QString &dir)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // stands in, so that such a directory can still be compared.
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

} // namespace

bool isProgramFile(const QString &fullName, const QStringList &ownDirectories)
{
    const QFileInfo file(posixName(fullName));
    const QString name = file.fileName().toLower();
    static const char *const OwnEndings[] = {".vrx", ".vrx-wal", ".vrx-shm", ".vrx-journal", ".ini"};
    bool own = false;
    for (const char *ending : OwnEndings)
        own = own || name.endsWith(QLatin1String(ending));
    if (!own)
        return false;
    const QString folder = resolvedDirectory(file.absolutePath());
    // A blank entry must be skipped: an empty path would resolve to the current directory and make
    // its files count as the program's own.
    for (const QString &dir : ownDirectories)
        if (!dir.trimmed().isEmpty() && resolvedDirectory(posixName(dir.trimmed())) == folder)
            return true;
    return false;
}

QString uniqueFileNameBeside(const QString &fullName)
{
    const QFileInfo file(fullName);
    // Only the last ending is split off: "a.tar.gz" has the base "a.tar" and the suffix ".gz", so
    // the number lands between them.
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    const QString base = file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
    // Without random numbers the names count up from 100000, so each round tries a new one and the
    // loop ends at the first gap.
    const bool random = sodium_init() >= 0;
    QString name;
    quint32 next = 100000;
    do {
        const quint32 number = random ? 100000 + randombytes_uniform(900000) : next++;
        name = QStringLiteral("%1-%2%3").arg(base).arg(number).arg(suffix);
    } while (QFileInfo::exists(name));
    return name;
}

} // namespace rt::office
