// The journal of a step over several files; see backupjournal.h. One line per value: the key, a
// tab and the value (file names of a data set hold neither tabs nor line breaks).
#include "companions/backup/backupjournal.h"

#include <QFile>
#include <QFileInfo>

#include "runtime/core/wholefile.h"

namespace okaback {

void Journal::add(const QString &key, const QString &value)
{
    m_entries.append({key, value});
}

QString Journal::value(const QString &key) const
{
    const QStringList all = values(key);
    return all.isEmpty() ? QString() : all.first();
}

QStringList Journal::values(const QString &key) const
{
    QStringList out;
    for (const auto &[k, v] : m_entries)
        if (k == key)
            out.append(v);
    return out;
}

bool Journal::write(const QString &path, QString *error) const
{
    QByteArray text;
    for (const auto &[k, v] : m_entries)
        text += k.toUtf8() + '\t' + v.toUtf8() + '\n';
    return rt::replaceWholeFile(path, text, error);
}

std::optional<Journal> Journal::read(const QString &path, QString *unreadable)
{
    // A journal names a few folders and files: far less than this.
    constexpr qint64 MostBytes = 1 << 20;
    unreadable->clear();
    const rt::WholeFileRead file = rt::readWholeFile(path, MostBytes);
    if (!file.ok()) {
        if (file.refusal != rt::ReadRefusal::Missing)
            *unreadable = rt::readRefusalReason(file, MostBytes);
        return std::nullopt;
    }
    Journal journal;
    const QList<QByteArray> lines = file.bytes.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            journal.add(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    return journal;
}

bool Journal::remove(const QString &path)
{
    return QFile::remove(path) || !QFileInfo::exists(path);
}

} // namespace okaback
