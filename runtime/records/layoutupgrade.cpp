// Bringing stored record files to their declared layouts; see layoutupgrade.h.
#include "runtime/records/layoutupgrade.h"

#include <map>
#include <memory>

#include <sqlite3.h>

#include <QSet>

#include "runtime/records/connection.h"
#include "runtime/records/fieldcodec.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

using records::Connection;
using records::quoteIdentifier;

namespace {

// Without a colon indexOf gives -1, so the cut starts at 0 and the whole name comes back. With
// one, "CUS:Notes" becomes "Notes"; only the first colon counts.
QString afterPrefix(const QString &name)
{
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

// A null string means the file has no memo, which run() tests before it adds a memo column to
// either side of its comparison.
QString memoColumn(const FileDecl &decl)
{
    return decl.memo.name.isEmpty() ? QString() : afterPrefix(decl.memo.name);
}

// Puts the label in front of the database's own message. The message is taken here, before the
// caller rolls back, so the caller has only to return fail().
bool step(Connection &c, const QByteArray &sql, QString *error, const QString &label)
{
    if (c.exec(sql.constData()))
        return true;
    *error = QStringLiteral("%1: %2").arg(label, c.errorText());
    return false;
}

// Every row of a one-column query.
QStringList column(Connection &c, const QByteArray &sql, const QString &bind = QString())
{
    // An empty list stands for no rows, and also for a query that could not be prepared.
    QStringList values;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(c.db(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return values;
    // Only a null string means "no parameter"; an empty one that is not null is still bound.
    if (!bind.isNull()) {
        const QByteArray b = bind.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because b is gone before
        // the first step.
        sqlite3_bind_text(stmt, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    // The rows are complete and the statement closed before the caller acts on them. A loop over
    // the result can therefore drop indexes, which SQLite refuses while a query on the same
    // connection is still open.
    sqlite3_finalize(stmt);
    return values;
}

} // namespace

QString LayoutUpgrade::versionTable()
{
    return QStringLiteral("OrvaLayouts");
}

// Safe to repeat at each run because of IF NOT EXISTS. The key on Label is what lets INSERT OR
// REPLACE keep one row per file, and NOCASE makes labels that differ only in letter case share
// that row.
QByteArray LayoutUpgrade::versionTableStatement()
{
    return "CREATE TABLE IF NOT EXISTS " + quoteIdentifier(versionTable())
           + " (Label TEXT PRIMARY KEY COLLATE NOCASE, Version INTEGER NOT NULL)";
}

// Keeps the address of the declaration, not a copy, so it must outlive the last run().
void LayoutUpgrade::addFile(const FileDecl &decl, int version, const QString &diskName)
{
    m_entries.push_back({&decl, version, diskName});
}

// Filed under the declared field's full name in lower case, prefix included, as run() looks it up.
// Several names for one field are tried in the order they were added.
void LayoutUpgrade::addAlternateName(const QString &otherName, const QString &declaredField)
{
    m_alternates[declaredField.toLower()].append(otherName);
}

// Groups the files by database, then upgrades each database in one transaction: check the stored
// version, compare columns, rebuild the table if they differ, record the version. It ends at the
// first failure; databases committed before that stay upgraded.
bool LayoutUpgrade::run(QString *error, const Progress &progress)
{
    m_rebuilt.clear();
    // The files that own a table, grouped by database, in the order announced.
    std::map<QString, std::vector<std::pair<const Entry *, QString>>> byDatabase;
    // The map sorts by name, so the announced order is kept separately.
    std::vector<QString> order;
    for (const Entry &e : m_entries) {
        if (e.decl->aliasOf || e.decl->threadPrivate || e.decl->kind != FileKind::Keyed)
            continue;
        // Never opened: it only works out the disk name, from which the database and table follow.
        RecordFile file(*e.decl);
        if (!e.diskName.isEmpty())
            file.setDiskName(e.diskName);
        QString database;
        QString table;
        if (!records::storageLocation(file.diskName(), &database, &table)) {
            *error = QStringLiteral("%1: the name \"%2\" cannot be a file").arg(e.decl->label, file.diskName());
            return false;
        }
        if (!byDatabase.count(database))
            order.push_back(database);
        byDatabase[database].push_back({&e, table});
    }
    int index = 0;
    const int count = int(m_entries.size());
    for (const QString &database : order) {
        int rc = 0;
        QString text;
        std::shared_ptr<Connection> c = Connection::forPath(database, 10000, &rc, &text);
        if (!c) {
            *error = QStringLiteral("%1: %2").arg(database, text);
            return false;
        }
        // The lock comes before any version or column is read, so no other connection can change
        // the layout between the check and the rebuild. A read-only database is refused even if
        // its layout already fits.
        if (c->isReadOnly() || !c->begin(10000)) {
            *error = QStringLiteral("%1: the data set cannot be locked for its upgrade (%2)")
                         .arg(database, c->isReadOnly() ? QStringLiteral("read only") : c->errorText());
            return false;
        }
        // Undoes the whole database's work, including files already rebuilt in this loop.
        auto fail = [&] {
            c->rollback();
            return false;
        };
        const QByteArray versions = quoteIdentifier(versionTable());
        if (!step(*c, versionTableStatement(), error, database))
            return fail();
        for (const auto &[entry, table] : byDatabase[database]) {
            const FileDecl &decl = *entry->decl;
            if (progress)
                progress(index, count, decl.label);
            ++index;
            const QStringList storedVersion =
                column(*c, "SELECT Version FROM " + versions + " WHERE Label = ?1", decl.label);
            // Stored 7 with a declared 5 is refused; stored 5 or 3 goes on. The version only
            // guards against older programs: whether a table is rebuilt depends on its columns
            // alone.
            if (!storedVersion.isEmpty() && storedVersion.first().toInt() > entry->version) {
                *error = QStringLiteral("%1 was stored by a newer version of the program (layout %2; this program knows %3).")
                             .arg(decl.label, storedVersion.first())
                             .arg(entry->version);
                return fail();
            }
            // SQLite table names ignore letter case, so the stored spelling may differ from the
            // declared one; later statements use the stored one. With no table there is nothing to
            // convert, and only the version is recorded.
            const QStringList tableNames = column(
                *c, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table);
            if (!tableNames.isEmpty()) {
                const QString stored = tableNames.first();
                const QStringList storedColumns = column(*c, "SELECT name FROM pragma_table_info(?1)", stored);
                QSet<QString> have;
                for (const QString &col : storedColumns)
                    have.insert(col.toLower());
                QSet<QString> want;
                for (const FieldDecl &f : decl.fields)
                    want.insert(f.column.toLower());
                if (!memoColumn(decl).isEmpty())
                    want.insert(memoColumn(decl).toLower());
                // Sets of lower-case names, so a changed order, letter case or type alone causes
                // no rebuild, while one column more or less on either side does.
                if (have != want) {
                    // Where each declared column comes from in the stored table.
                    auto source = [&](const QString &declaredName, const QString &columnName) -> QString {
                        // The declared name wins over any alternate, even if both columns are
                        // stored.
                        if (have.contains(columnName.toLower()))
                            return columnName;
                        for (const QString &other : m_alternates.value(declaredName.toLower())) {
                            if (have.contains(other.toLower()))
                                return other;
                            // An alternate "CUS:Town" also finds a stored column Town.
                            if (have.contains(afterPrefix(other).toLower()))
                                return afterPrefix(other);
                        }
                        return QString();
                    };
                    const QByteArray old = quoteIdentifier(stored + QStringLiteral("$old"));
                    // The stored keys go with the old table; the declared ones come with the new.
                    for (const QString &idx : column(*c, "SELECT name FROM main.sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
                                                     stored))
                        if (!step(*c, "DROP INDEX main." + quoteIdentifier(idx), error, decl.label))
                            return fail();
                    // A renamed table keeps its indexes under their names, and index names are
                    // unique within a database, so the drops above must come first. Indexes
                    // without sql text are SQLite's own and cannot be dropped; they go with the
                    // table.
                    if (!step(*c, "ALTER TABLE main." + quoteIdentifier(stored) + " RENAME TO " + old, error, decl.label))
                        return fail();
                    {
                        // Opening makes the declared table under the name the rename has just
                        // freed; the copy below needs it there.
                        RecordFile fresh(decl);
                        if (!entry->diskName.isEmpty())
                            fresh.setDiskName(entry->diskName);
                        if (!fresh.open(openmode::ReadWrite | openmode::DenyNone)) {
                            *error = QStringLiteral("%1: its new layout cannot be made").arg(decl.label);
                            return fail();
                        }
                        fresh.close();
                    }
                    // Rowids are copied as they are, since they serve as record positions and
                    // order records with equal keys.
                    QByteArray into = "rowid";
                    QByteArray from = "rowid";
                    // Each call extends both lists by one column, which keeps target and source
                    // paired whatever the order of the stored columns.
                    auto add = [&](const QString &declaredName, const QString &columnName, const char *type) {
                        into += ", " + quoteIdentifier(columnName);
                        const QString src = source(declaredName, columnName);
                        const QByteArray empty = QByteArray(type).startsWith("TEXT") ? "''" : "0";
                        // A column with no source starts out as '' for text or 0 for a number in
                        // every copied row.
                        if (src.isEmpty()) {
                            from += ", " + empty;
                            return;
                        }
                        const QByteArray cast = QByteArray(type).startsWith("TEXT")      ? "TEXT"
                                                : QByteArray(type).startsWith("REAL")    ? "REAL"
                                                : QByteArray(type).startsWith("INTEGER") ? "INTEGER"
                                                                                         : "";
                        // NULL is replaced before the cast, because a cast of NULL stays NULL. A
                        // text column City fed from Town reads CAST(COALESCE(Town, '') AS TEXT); a
                        // stored text '12' going to an INTEGER column becomes 12.
                        const QByteArray value = "COALESCE(" + quoteIdentifier(src) + ", " + empty + ")";
                        from += ", " + (cast.isEmpty() ? value : "CAST(" + value + " AS " + cast + ")");
                    };
                    for (const FieldDecl &f : decl.fields)
                        add(f.name, f.column, records::columnType(f.type));
                    if (!memoColumn(decl).isEmpty())
                        add(decl.memo.name, memoColumn(decl), decl.memo.binary ? "BLOB" : "TEXT");
                    // Stored columns that no declared column draws on are lost here with the old
                    // table. Dropping it also frees the $old name for the next rebuild.
                    if (!step(*c, "INSERT INTO main." + quoteIdentifier(stored) + " (" + into + ") SELECT " + from
                                      + " FROM main." + old + " ORDER BY rowid",
                              error, decl.label)
                        || !step(*c, "DROP TABLE main." + old, error, decl.label))
                        return fail();
                    m_rebuilt.append(decl.label);
                }
            }
            // Recorded for unchanged and not yet created files too, so that a program with a lower
            // version is refused from now on.
            sqlite3_stmt *stmt = nullptr;
            const QByteArray sql = "INSERT OR REPLACE INTO " + versions + " (Label, Version) VALUES (?1, ?2)";
            bool ok = sqlite3_prepare_v2(c->db(), sql.constData(), -1, &stmt, nullptr) == SQLITE_OK;
            if (ok) {
                const QByteArray label = decl.label.toUtf8();
                sqlite3_bind_text(stmt, 1, label.constData(), int(label.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(stmt, 2, entry->version);
                ok = sqlite3_step(stmt) == SQLITE_DONE;
            }
            // Finalizing a null statement does nothing, so this also serves a failed prepare.
            sqlite3_finalize(stmt);
            if (!ok) {
                *error = QStringLiteral("%1: %2").arg(decl.label, c->errorText());
                return fail();
            }
        }
        if (!c->commit(error))
            return false;
    }
    return true;
}

} // namespace rt
