// Bringing stored record files to their declared layouts. Each file is announced with the
// version of its current layout; run() then rebuilds, inside one write transaction per database,
// every stored table whose columns differ from the declaration: the table gets its declared
// columns and keys, and every record keeps its identity and the value of every field whose name
// (or one of its alternate names) the old table had. Fields that are new take their empty value.
// Each database remembers the layout version of each file it holds, and a file stored by a newer
// layout than the declared one is refused rather than cut down.
#pragma once

#include <functional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "runtime_export.h"

namespace rt {

struct FileDecl;

class ORVA_RUNTIME_EXPORT LayoutUpgrade
{
public:
    // `decl` must outlive the upgrade. `diskName` overrides the declaration's disk name (empty:
    // the one in force now). Aliases and thread-private files are announced but never rebuilt:
    // an alias shares its original's table.
    void addFile(const FileDecl &decl, int version, const QString &diskName = QString());
    // A field of the declared layout (`declaredField`, "AcSale:AccNumber") may be found in a stored
    // table under `otherName` ("Accs:AccNumber", or a bare column name).
    void addAlternateName(const QString &otherName, const QString &declaredField);

    // Upgrades every announced file; false at the first failure, with a sentence naming the file
    // in `error`, and nothing of that database changed. `progress` is told before each file
    // (index from 0, count, label).
    using Progress = std::function<void(int index, int count, const QString &label)>;
    bool run(QString *error, const Progress &progress = {});

    // The labels of the files that run() rebuilt.
    const QStringList &rebuilt() const { return m_rebuilt; }

    // The name of the table in each database that keeps the files' layout versions.
    static QString versionTable();
    // The statement that makes it.
    static QByteArray versionTableStatement();

private:
    struct Entry
    {
        const FileDecl *decl = nullptr;
        int version = 0;
        QString diskName;
    };
    std::vector<Entry> m_entries;
    QHash<QString, QStringList> m_alternates;   // declared field (lower case) -> other names
    QStringList m_rebuilt;
};

} // namespace rt
