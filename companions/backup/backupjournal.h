// The journal of a step that changes several files of a data set at once (a restore, the
// rotation of the backup generations): written whole before the first file changes and removed
// once the last has, so that one found when the data set is next opened says the step was cut
// short and holds what is needed to finish or undo it.
#pragma once

#include <optional>

#include <QMap>
#include <QString>
#include <QStringList>

namespace okaback {

class Journal
{
public:
    // Keys with their values, in the order added; a key may hold several values.
    void add(const QString &key, const QString &value);
    QString value(const QString &key) const;   // the first value; empty when missing
    QStringList values(const QString &key) const;

    // Writes the journal to `path` through a temporary file that is flushed to the disk and
    // then renamed: after a crash the journal is there whole or not at all. False, with a
    // sentence in `error`, when it cannot be written (no journal is left then).
    [[nodiscard]] bool write(const QString &path, QString *error) const;
    // The journal at `path`; nothing when there is none. One that is there but cannot be read
    // (no regular file, larger than any journal, not to be read by this account) gives nothing
    // and says why in `unreadable`, which is empty otherwise: it is no journal missing.
    static std::optional<Journal> read(const QString &path, QString *unreadable);
    // Removes the journal at `path`; true when it is gone.
    static bool remove(const QString &path);

private:
    QList<std::pair<QString, QString>> m_entries;
};

} // namespace okaback
