// Whole-database copies; see databasecopy.h.
#include "runtime/records/databasecopy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <QSet>

#include "runtime/core/language.h"
#include "runtime/records/connection.h"
#include "runtime/records/fieldcodec.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/layoutupgrade.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

namespace {

struct CloseDb
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

Db openDb(const QString &path, int flags, QString *error)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Db owned(db);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db))
                                                             : QString::fromUtf8(sqlite3_errstr(rc)));
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    records::registerNoCaseCollation(db);
    return owned;
}

QString dbError(sqlite3 *db, const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
}

// Copies every page of `from` into `to` in one step (one read transaction on the source, one
// write transaction on the destination).
bool copyPages(sqlite3 *from, sqlite3 *to, const QString &toPath, QString *error)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        if (error)
            *error = dbError(to, toPath);
        return false;
    }
    errno = 0;
    const int rc = sqlite3_backup_step(backup, -1);
    // What the system said where the disk failed ("File too large" past a file-size limit): the
    // step's own word for it is only "disk I/O error". The backup step leaves no error on the
    // connection, so the failed call's errno is taken at once.
    const int systemError = (rc & 0xFF) == SQLITE_IOERR ? errno : 0;
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(toPath, systemError != 0
                                                              ? QString::fromLocal8Bit(std::strerror(systemError))
                                                              : QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    return true;
}

} // namespace

bool snapshotDatabase(const QString &from, const QString &to, QString *error)
{
    Db source = openDb(from, SQLITE_OPEN_READONLY, error);
    if (!source)
        return false;
    sqlite3_busy_timeout(source.get(), records::DefaultBusyMs);
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    bool ok = false;
    {
        Db copy = openDb(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        // The copy is one file on its own: no write-ahead log beside it.
        ok = copy && copyPages(source.get(), copy.get(), to, error)
             && sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (copy && !ok && error && error->isEmpty())
            *error = dbError(copy.get(), to);
    }
    if (ok) {
        QFile::remove(to);
        ok = QFile::rename(partial, to);
        if (!ok && error)
            *error = QStringLiteral("%1: cannot be written").arg(to);
    }
    if (!ok)
        QFile::remove(partial);
    return ok;
}

bool checkDatabase(const QString &path, QStringList *tables, QString *error)
{
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("%1: the file is missing").arg(path);
        return false;
    }
    Db db = openDb(path, SQLITE_OPEN_READONLY, error);
    if (!db)
        return false;
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK
              && sqlite3_step(stmt) == SQLITE_ROW
              && QLatin1String(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == QLatin1String("ok");
    sqlite3_finalize(stmt);
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1: the database is damaged or not a database").arg(path);
        return false;
    }
    QStringList names;
    if (sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name", -1, &stmt,
                           nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    }
    sqlite3_finalize(stmt);
    if (names.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: the database holds no files").arg(path);
        return false;
    }
    if (tables)
        *tables = names;
    return true;
}

bool replaceDatabaseContent(const QString &source, const QString &target, int busyMs, QString *error)
{
    Db from = openDb(source, SQLITE_OPEN_READONLY, error);
    if (!from)
        return false;
    Db to = openDb(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!to)
        return false;
    sqlite3_busy_timeout(to.get(), busyMs);
    return copyPages(from.get(), to.get(), target, error);
}

namespace {

// One object of a database's schema, as its schema table holds it.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;   // null for an index that SQLite makes for a table's constraint
};

// The rows of `sql` (with `bind` as its parameter when not null), each column as text; a NULL
// column is a null string. False when the statement fails.
bool rowsOf(sqlite3 *db, const QByteArray &sql, const QString &bind, std::vector<QStringList> *rows)
{
    rows->clear();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return false;
    const QByteArray b = bind.toUtf8();
    if (!bind.isNull())
        sqlite3_bind_text(stmt, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            row.append(sqlite3_column_type(stmt, i) == SQLITE_NULL
                           ? QString()
                           : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
        rows->push_back(row);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool schemaOf(sqlite3 *db, std::vector<SchemaObject> *objects)
{
    std::vector<QStringList> rows;
    if (!rowsOf(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema", QString(), &rows))
        return false;
    objects->clear();
    for (const QStringList &r : rows)
        objects->push_back({r.at(0), r.at(1), r.at(2), r.at(3)});
    return true;
}

// The schema that `statements` make in an empty database, as SQLite stores them.
bool madeSchema(const std::vector<QByteArray> &statements, std::vector<SchemaObject> *objects)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Db db(raw);
    if (rc != SQLITE_OK || records::registerNoCaseCollation(raw) != SQLITE_OK)
        return false;
    for (const QByteArray &sql : statements)
        if (sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    return schemaOf(raw, objects);
}

// The statement that makes the stored table `table` with the columns it has, as the driver makes
// each column of a file; empty when a column is of no form the driver makes.
QByteArray remadeTable(sqlite3 *db, const QString &table)
{
    std::vector<QStringList> columns;
    if (!rowsOf(db, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1)", table, &columns)
        || columns.empty())
        return {};
    static const char *const forms[] = {"REAL NOT NULL DEFAULT 0", "TEXT NOT NULL DEFAULT ''",
                                        "INTEGER NOT NULL DEFAULT 0", "BLOB"};
    QByteArray sql = "CREATE TABLE IF NOT EXISTS main." + records::quoteIdentifier(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        const QStringList &c = columns[i];
        const QString form = c.at(1) + (c.at(2) == QLatin1String("1") ? QStringLiteral(" NOT NULL") : QString())
                             + (c.at(3).isNull() ? QString() : QStringLiteral(" DEFAULT ") + c.at(3));
        if (c.at(4) != QLatin1String("0") || c.at(5) != QLatin1String("0")
            || std::none_of(std::begin(forms), std::end(forms), [&](const char *f) { return form == QLatin1String(f); }))
            return {};
        sql += (i ? ", " : "") + records::quoteIdentifier(c.at(0)) + ' ' + form.toUtf8();
    }
    return sql + ')';
}

// The statements that make the stored index `index` of `table` with the columns it has, as the
// driver makes a key (with and without naming the default collation); none when it is of no
// form the driver makes.
std::vector<QByteArray> remadeIndex(sqlite3 *db, const QString &table, const QString &index)
{
    std::vector<QStringList> list;
    std::vector<QStringList> columns;
    if (!rowsOf(db, "SELECT \"unique\", partial FROM pragma_index_list(?1) WHERE name = '" + index.toUtf8().replace('\'', "''") + '\'',
                table, &list)
        || list.size() != 1 || list.front().at(1) != QLatin1String("0")
        || !rowsOf(db, "SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1", index, &columns)
        || columns.empty())
        return {};
    std::vector<QByteArray> forms;
    for (const bool namedDefault : {false, true}) {
        QByteArray sql = QByteArray("CREATE ") + (list.front().at(0) == QLatin1String("1") ? "UNIQUE " : "")
                         + "INDEX IF NOT EXISTS main." + records::quoteIdentifier(index) + " ON "
                         + records::quoteIdentifier(table) + " (";
        for (size_t i = 0; i < columns.size(); ++i) {
            const QStringList &c = columns[i];
            if (c.at(0).toInt() < 0)
                return {};
            sql += (i ? ", " : "") + records::quoteIdentifier(c.at(1));
            if (namedDefault || c.at(3).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                sql += " COLLATE " + c.at(3).toUtf8();
            sql += c.at(2) == QLatin1String("1") ? " DESC" : " ASC";
        }
        forms.push_back(sql + ')');
    }
    return forms;
}

// Whether the stored object `object` is what one of `statements` makes, in a database where
// `before` was made first.
bool madeBy(const SchemaObject &object, const std::vector<QByteArray> &before, const std::vector<QByteArray> &statements)
{
    for (const QByteArray &sql : statements) {
        std::vector<QByteArray> all = before;
        all.push_back(sql);
        std::vector<SchemaObject> made;
        if (!madeSchema(all, &made))
            continue;
        for (const SchemaObject &m : made)
            if (m.type == object.type && m.name == object.name && m.table == object.table && m.sql == object.sql)
                return true;
    }
    return false;
}

QString kindInLanguage(const QString &type)
{
    if (type == QLatin1String("trigger"))
        return inLanguage("trigger", "sneller");
    if (type == QLatin1String("view"))
        return inLanguage("view", "aansig");
    if (type == QLatin1String("index"))
        return inLanguage("index", "indeks");
    return inLanguage("table", "tabel");
}

} // namespace

QString foreignSchemaObject(sqlite3 *db, const std::vector<StoredFile> &files)
{
    std::vector<SchemaObject> stored;
    if (!schemaOf(db, &stored))
        return inLanguage("it cannot be read (%1)", "dit kan nie gelees word nie (%1)")
            .arg(QString::fromUtf8(sqlite3_errmsg(db)));
    // What the driver makes for the files, and the file each table is of, by its name.
    std::vector<QByteArray> statements{LayoutUpgrade::versionTableStatement()};
    QHash<QString, const StoredFile *> fileOf;
    for (const StoredFile &file : files) {
        const QString diskName = file.decl->diskNameSource ? file.decl->diskNameSource() : file.decl->diskName;
        QString database;
        QString table;
        // Only the files of the database's own directory.
        if (diskName.contains(QLatin1Char('/')) || diskName.contains(QLatin1Char('\\'))
            || !records::storageLocation(diskName, &database, &table) || fileOf.contains(table.toLower()))
            continue;
        fileOf.insert(table.toLower(), &file);
        for (const QByteArray &sql : records::creationStatements(*file.decl, "main", table, true, {}))
            statements.push_back(sql);
    }
    std::vector<SchemaObject> own;
    if (!madeSchema(statements, &own))
        return inLanguage("its files cannot be compared with this program's", "sy lêers kan nie met hierdie program s'n vergelyk word nie");
    QHash<QString, const SchemaObject *> ownByName;
    for (const SchemaObject &o : own)
        ownByName.insert(o.name.toLower(), &o);
    auto same = [&ownByName](const SchemaObject &o) {
        const SchemaObject *mine = ownByName.value(o.name.toLower());
        return mine && mine->type == o.type && mine->name == o.name && mine->table == o.table && mine->sql == o.sql;
    };
    // The layouts the database records, by the file's table; read only from a layout table of ours.
    QHash<QString, int> recorded;
    for (const SchemaObject &o : stored) {
        std::vector<QStringList> rows;
        if (o.name.compare(LayoutUpgrade::versionTable(), Qt::CaseInsensitive) == 0 && same(o)
            && rowsOf(db, "SELECT Label, Version FROM main." + records::quoteIdentifier(o.name), QString(), &rows))
            for (const QStringList &r : rows)
                recorded.insert(r.at(0).toLower(), r.at(1).toInt());
    }
    // The stored tables of the files in an older layout, and the statement that makes each.
    QHash<QString, QByteArray> older;
    for (const SchemaObject &o : stored) {
        const StoredFile *file = fileOf.value(o.name.toLower());
        if (o.type != QLatin1String("table") || !file || same(o))
            continue;
        const int version = recorded.value(file->decl->label.toLower(), -1);
        const QByteArray remade = remadeTable(db, o.name);
        if (version < 0 || version >= file->layoutVersion || remade.isEmpty() || !madeBy(o, {}, {remade}))
            return inLanguage("its file %1 is not stored in a layout of this program",
                              "sy lêer %1 is nie in 'n uitleg van hierdie program gestoor nie")
                .arg(file->decl->label);
        older.insert(o.name.toLower(), remade);
    }
    for (const SchemaObject &o : stored) {
        if (o.type == QLatin1String("table") && (same(o) || older.contains(o.name.toLower())))
            continue;
        const bool ofOwnTable = ownByName.contains(o.table.toLower()) && stored.end() != std::find_if(stored.begin(), stored.end(), [&](const SchemaObject &t) {
            return t.type == QLatin1String("table") && t.name == o.table;
        });
        if (o.type == QLatin1String("index")) {
            // An index that SQLite makes for a constraint of a table of ours.
            if (o.sql.isNull() && ofOwnTable && o.name.startsWith(QLatin1String("sqlite_autoindex_")))
                continue;
            if (older.contains(o.table.toLower())) {
                if (o.name.startsWith(o.table + QLatin1Char('$'), Qt::CaseInsensitive) && !o.sql.isNull()
                    && madeBy(o, {older.value(o.table.toLower())}, remadeIndex(db, o.table, o.name)))
                    continue;
            } else if (same(o)) {
                continue;
            }
        }
        return inLanguage("it holds the %1 %2, which this program does not make",
                          "dit bevat die %1 %2, wat hierdie program nie maak nie")
            .arg(kindInLanguage(o.type), o.name);
    }
    return QString();
}

} // namespace rt
