// Reading import files and moving them aside; see importfile.h.
#include "production/imports/importfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "base/dictionary/globals.h"
#include "runtime/core/fixedstring.h"

namespace zrv06::imports {
namespace {

QString inLanguage(const char *english, const char *afrikaans)
{
    return QString::fromUtf8(zrv01::inAfrikaans() ? afrikaans : english);
}

} // namespace

QStringList importLines(const QByteArray &bytes)
{
    const QString text = rt::fromUtf8OrWindows1252(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text after the last line end is a last line; a final line end gives no empty line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

ImportText readImportFile(const QString &path)
{
    ImportText result;
    QFile file(path);
    if (path.trimmed().isEmpty() || !file.exists()) {
        result.error = inLanguage("The file %1 does not exist.", "Die lêer %1 bestaan nie.").arg(path);
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = inLanguage("The file %1 cannot be read: %2", "Die lêer %1 kan nie gelees word nie: %2")
                           .arg(path, file.errorString());
        return result;
    }
    if (file.size() > MaxImportFileBytes) {
        result.error = inLanguage("The file %1 is too large to be a market-data file.",
                                  "Die lêer %1 is te groot vir 'n marksdatalêer.")
                           .arg(path);
        return result;
    }
    const QByteArray bytes = file.read(MaxImportFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxImportFileBytes) {
        result.error = inLanguage("The file %1 cannot be read: %2", "Die lêer %1 kan nie gelees word nie: %2")
                           .arg(path, file.errorString());
        return result;
    }
    result.lines = importLines(bytes);
    result.checksum = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    result.ok = true;
    return result;
}

QString historyName(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString folder = path.left(path.size() - name.size());
    return folder + stem + QStringLiteral(".his");
}

bool moveToHistory(const QString &path, QString *error)
{
    const QString target = historyName(path);
    // rename() replaces an older file of the target name in one step, and nothing else.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (error)
        *error = inLanguage("The file %1 could not be moved to %2: %3", "Die lêer %1 kon nie na %2 geskuif word nie: %3")
                     .arg(path, target, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

QString rejectedLinesText(const QList<RejectedLine> &rejected, int shown)
{
    QStringList lines;
    for (qsizetype i = 0; i < rejected.size() && i < shown; ++i)
        lines << inLanguage("Line %1: %2", "Reël %1: %2").arg(rejected.at(i).lineNumber).arg(rejected.at(i).reason);
    if (rejected.size() > shown)
        lines << inLanguage("... and %1 more.", "... en nog %1.").arg(rejected.size() - shown);
    return lines.join(QLatin1Char('|'));
}

} // namespace zrv06::imports
