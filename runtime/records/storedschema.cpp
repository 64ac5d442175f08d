// A database from outside judged by its schema within bounds; see storedschema.h.
#include "runtime/records/storedschema.h"

#include <algorithm>
#include <memory>

#include <sqlite3.h>

#include <QSet>
#include <QStringList>

#include "runtime/core/language.h"
#include "runtime/records/connection.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/layoutupgrade.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

namespace {

constexpr int StepsPerCall = 1000;

} // namespace

JudgingBudget::JudgingBudget(sqlite3 *db, long long steps) : m_db(db), m_left(steps)
{
    sqlite3_progress_handler(
        m_db, StepsPerCall,
        [](void *budget) {
            auto *b = static_cast<JudgingBudget *>(budget);
            b->m_left -= StepsPerCall;
            return b->m_left < 0 ? 1 : 0;
        },
        this);
}

JudgingBudget::~JudgingBudget()
{
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

QString JudgingBudget::spentReason()
{
    return inLanguage("judging it takes more work than any data set of this program needs",
                      "om dit te beoordeel kos meer werk as wat enige datastel van hierdie program nodig het");
}

namespace {

struct CloseDb
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

QString unreadable(sqlite3 *db)
{
    if (sqlite3_errcode(db) == SQLITE_INTERRUPT)
        return JudgingBudget::spentReason();
    return inLanguage("it cannot be read (%1)", "dit kan nie gelees word nie (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
}

// One object of a database's schema, as its schema table holds it.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;   // null for an index that SQLite makes for a table's constraint
};

// The rows of `sql` (with `bind` as its parameter when not null), each column as text; a NULL
// column is a null string. False when the statement fails or gives more than `maxRows` rows.
bool rowsOf(sqlite3 *db, const QByteArray &sql, const QString &bind, std::vector<QStringList> *rows,
            size_t maxRows = 4096)
{
    rows->clear();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return false;
    const QByteArray b = bind.toUtf8();
    if (!bind.isNull())
        sqlite3_bind_text(stmt, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    while (rows->size() <= maxRows && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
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

bool schemaOf(sqlite3 *db, std::vector<SchemaObject> *objects, size_t maxObjects = 4096)
{
    std::vector<QStringList> rows;
    if (!rowsOf(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema", QString(), &rows, maxObjects))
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
    return schemaOf(raw, objects, size_t(-1) / 2);
}

// Why the database open as `db` stores text otherwise than as UTF-8, or why its schema is larger
// than `maxObjects` objects or `maxBytes` bytes of rows, counted from the pages of its schema
// table as the file holds them, before SQLite reads a row of it (which it would parse whole);
// empty when it is neither. A page met twice is a damaged file: the walk never loops.
QString schemaSizeProblem(sqlite3 *db, qint64 maxObjects, qint64 maxBytes)
{
    const QString damaged = inLanguage("its schema is damaged", "sy skema is beskadig");
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return damaged;
    auto number = [](const QByteArray &bytes, qsizetype at, int size) {
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(bytes.at(at + i));
        return value;
    };
    QByteArray header(100, '\0');
    if (file->pMethods->xRead(file, header.data(), 100, 0) != SQLITE_OK)
        return damaged;
    // The program stores text as UTF-8 only (0: not told, which SQLite reads as UTF-8).
    if (const quint32 encoding = number(header, 56, 4); encoding > 1)
        return inLanguage("its text is stored as %1, but this program stores text as UTF-8",
                          "sy teks is as %1 gestoor, maar hierdie program stoor teks as UTF-8")
            .arg(encoding == 2   ? QStringLiteral("UTF-16le")
                 : encoding == 3 ? QStringLiteral("UTF-16be")
                                 : QString::number(encoding));
    const quint32 pageSize = number(header, 16, 2) == 1 ? 65536 : number(header, 16, 2);
    const quint32 usable = pageSize - quint8(header.at(20));
    sqlite3_int64 fileSize = 0;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || usable < 480
        || file->pMethods->xFileSize(file, &fileSize) != SQLITE_OK)
        return damaged;
    const quint32 pages = quint32(std::min<sqlite3_int64>(fileSize / pageSize, 0xFFFFFFFF));
    // A sound b-tree has at least one cell on each page below its root, and fewer pages above its
    // leaves than leaves.
    const qint64 maxPages = 2 * maxObjects + 2;
    // Every page the walk is to visit is named once, and checked as it is named: a b-tree names
    // each of its pages once, so the list of pages to visit never holds more than `maxPages`,
    // whatever a page's cells name.
    QSet<quint32> named{1};
    std::vector<quint32> toVisit{1};
    bool tooMany = false;
    QString problem;
    auto name = [&](quint32 child) {
        if (child < 1 || child > pages)
            problem = damaged;
        else if (named.contains(child))
            problem = inLanguage("its schema is damaged: it names one of its pages more than once",
                                 "sy skema is beskadig: dit noem een van sy bladsye meer as een keer");
        else if (named.size() >= maxPages)
            tooMany = true;
        else {
            named.insert(child);
            toVisit.push_back(child);
        }
        return problem.isEmpty() && !tooMany;
    };
    qint64 objects = 0;
    qint64 bytes = 0;
    QByteArray page(int(pageSize), '\0');
    while (!toVisit.empty() && !tooMany) {
        const quint32 at = toVisit.back();
        toVisit.pop_back();
        if (file->pMethods->xRead(file, page.data(), int(pageSize), sqlite3_int64(at - 1) * pageSize) != SQLITE_OK)
            return damaged;
        const qsizetype head = at == 1 ? 100 : 0;
        const quint8 kind = quint8(page.at(head));
        const bool interior = kind == 0x05;
        if (!interior && kind != 0x0D)
            return damaged;
        const quint32 cells = number(page, head + 3, 2);
        const qsizetype pointers = head + (interior ? 12 : 8);
        if (pointers + 2 * qsizetype(cells) > qsizetype(usable))
            return damaged;
        if (interior && !name(number(page, head + 8, 4)))
            break;
        for (quint32 i = 0; i < cells; ++i) {
            const qsizetype cell = number(page, pointers + 2 * i, 2);
            if (cell < pointers || cell + 4 > qsizetype(usable))
                return damaged;
            if (interior) {
                if (!name(number(page, cell, 4)))
                    break;
                continue;
            }
            // The cell starts with the size of its row as a variable-length number.
            quint64 size = 0;
            qsizetype p = cell;
            for (int n = 0; n < 9; ++n, ++p) {
                if (p >= qsizetype(usable))
                    return damaged;
                const quint8 b = quint8(page.at(p));
                size = n == 8 ? (size << 8 | b) : (size << 7 | (b & 0x7F));
                if (n < 8 && !(b & 0x80))
                    break;
            }
            ++objects;
            bytes += qint64(std::min<quint64>(size, quint64(maxBytes) + 1));
            if (objects > maxObjects || bytes > maxBytes)
                break;
        }
        if (objects > maxObjects || bytes > maxBytes || !problem.isEmpty() || tooMany)
            break;
    }
    if (!problem.isEmpty())
        return problem;
    if (objects > maxObjects || tooMany)
        return inLanguage("its schema holds more than the %1 objects that this program makes",
                          "sy skema bevat meer as die %1 voorwerpe wat hierdie program maak")
            .arg(maxObjects);
    if (bytes > maxBytes)
        return inLanguage("its schema takes more than %1 bytes, more than this program's ever takes",
                          "sy skema neem meer as %1 grepe, meer as wat hierdie program s'n ooit neem")
            .arg(maxBytes);
    return QString();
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

bool recordedLayouts(sqlite3 *db, int maxRows, QHash<QString, int> *versions, QString *problem)
{
    versions->clear();
    std::vector<QStringList> found;
    if (!rowsOf(db, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                LayoutUpgrade::versionTable(), &found, 1)) {
        *problem = unreadable(db);
        return false;
    }
    if (found.empty())
        return true;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = "SELECT Label, Version FROM main." + records::quoteIdentifier(found.front().at(0));
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        *problem = unreadable(db);
        return false;
    }
    int rows = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW && ++rows <= maxRows)
        versions->insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower(),
                         sqlite3_column_int(stmt, 1));
    sqlite3_finalize(stmt);
    if (rows > maxRows) {
        *problem = inLanguage("its table of layouts holds more than the %1 rows that this program writes there",
                              "sy tabel van uitlegte bevat meer as die %1 rye wat hierdie program daarin skryf")
                       .arg(maxRows);
        return false;
    }
    if (rc != SQLITE_DONE) {
        *problem = unreadable(db);
        return false;
    }
    return true;
}

QString schemaProblem(sqlite3 *db, const SchemaJudging &judging)
{
    // No row the program writes in a schema or a layout comes near 1 MiB.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    // What the driver makes for the files, and the file each table is of, by its name.
    std::vector<QByteArray> statements{LayoutUpgrade::versionTableStatement(), records::numbersTableStatement()};
    QHash<QString, const StoredFile *> fileOf;
    for (const StoredFile &file : judging.files) {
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
    // The schema stored is one to one with the program's: no more objects, and no more bytes than
    // its own with room for a file's older layout.
    qint64 ownBytes = 0;
    for (const SchemaObject &o : own)
        ownBytes += o.type.size() + 2 * o.name.size() + o.table.size() + o.sql.toUtf8().size() + 16;
    if (const QString problem = schemaSizeProblem(db, qint64(own.size()), 2 * ownBytes + (64 << 10)); !problem.isEmpty())
        return problem;
    const JudgingBudget budget(db);
    std::vector<SchemaObject> stored;
    if (!schemaOf(db, &stored, own.size()))
        return unreadable(db);
    QHash<QString, const SchemaObject *> ownByName;
    for (const SchemaObject &o : own)
        ownByName.insert(o.name.toLower(), &o);
    auto same = [&ownByName](const SchemaObject &o) {
        const SchemaObject *mine = ownByName.value(o.name.toLower());
        return mine && mine->type == o.type && mine->name == o.name && mine->table == o.table && mine->sql == o.sql;
    };
    // One object of each name, as SQLite keeps only one of them.
    QSet<QString> names;
    for (const SchemaObject &o : stored) {
        const QString name = o.name.toLower();
        if (names.contains(name))
            return inLanguage("it holds the %1 %2 more than once", "dit bevat die %1 %2 meer as een keer")
                .arg(kindInLanguage(o.type), o.name);
        names.insert(name);
    }
    // The layouts the database records, by label; read only from a layout table of ours.
    QHash<QString, int> recorded;
    for (const SchemaObject &o : stored) {
        QString problem;
        if (o.name.compare(LayoutUpgrade::versionTable(), Qt::CaseInsensitive) == 0 && same(o)
            && !recordedLayouts(db, judging.layoutLabels, &recorded, &problem))
            return problem;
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
            return budget.spent() ? JudgingBudget::spentReason()
                                  : inLanguage("its file %1 is not stored in a layout of this program",
                                               "sy lêer %1 is nie in 'n uitleg van hierdie program gestoor nie")
                                        .arg(file->decl->label);
        if (!judging.olderLayouts)
            return inLanguage("its file %1 is stored in its older layout %2, which only a backup of an older version of "
                              "Orva holds",
                              "sy lêer %1 is in sy ouer uitleg %2 gestoor, wat net 'n rugsteun van 'n ouer weergawe van "
                              "Orva bevat")
                .arg(file->decl->label)
                .arg(version);
        older.insert(o.name.toLower(), remade);
    }
    for (const SchemaObject &o : stored) {
        if (o.type == QLatin1String("table") && (same(o) || older.contains(o.name.toLower())))
            continue;
        if (o.type == QLatin1String("index")) {
            if (older.contains(o.table.toLower())) {
                // A key of the file under its own name, over the columns the older layout has.
                const SchemaObject *mine = ownByName.value(o.name.toLower());
                if (mine && mine->type == o.type && mine->name == o.name
                    && mine->table.compare(o.table, Qt::CaseInsensitive) == 0 && !o.sql.isNull()
                    && madeBy(o, {older.value(o.table.toLower())}, remadeIndex(db, o.table, o.name)))
                    continue;
            } else if (same(o)) {
                continue;
            }
        }
        if (budget.spent())
            return JudgingBudget::spentReason();
        return inLanguage("it holds the %1 %2, which this program does not make",
                          "dit bevat die %1 %2, wat hierdie program nie maak nie")
            .arg(kindInLanguage(o.type), o.name);
    }
    return budget.spent() ? JudgingBudget::spentReason() : QString();
}

} // namespace rt
