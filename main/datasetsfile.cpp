// The data-sets file's migration; see datasetsfile.h. The record driver reads the file and tells
// which layout it is in; the change of layout itself is SQL on the file's database (a copy of the
// table and added columns), because the driver has no call that changes a stored table.
#include "main/datasetsfile.h"

#include <memory>
#include <optional>

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/systemfiles.h"
#include "main/frametext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace orva {

namespace {

// Builds both earlier layouts, which differ only in the Cell field and so in record size: the
// fields without Cell add up to 430 bytes, and the 20 of Cell make 450. Neither has the Removed
// column, which migrate() adds.
rt::FileDecl oldLayout(bool withCell, int size)
{
    rt::FileDeclBuilder b("QzS90a", "S90A", "The Data Sets file");
    b.diskNameFrom([] { return GLO_SYS90(); })
        .field("S90A:DataSetNumber", rt::FieldType::UShort, "@n6")
        .string("S90A:DataSetName", 25, "@s25")
        .string("S90A:DataSetDirectory", 64, "@s64")
        .string("S90A:Add1", 25, "@s25")
        .string("S90A:Add2", 25, "@s25")
        .string("S90A:Add3", 25, "@s25")
        .string("S90A:PostCode", 12, "@s12")
        .string("S90A:Telephone", 20, "@s20");
    if (withCell)
        b.string("S90A:Cell", 20, "@s20");
    b.string("S90A:Fax", 20, "@s20")
        .string("S90A:EMail", 64, "@s64")
        .string("S90A:VATRegistration", 20, "@s20")
        .string("S90A:DocImageLeft", 64, "@s64")
        .string("S90A:DocImageRight", 64, "@s64")
        .key("S90A:DataSetNumberKey", {"S90A:DataSetNumber"}, rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
        .key("S90A:DataSetNameKey", {"S90A:DataSetName"}, rt::KeyUnique);
    return b.build(size);
}

struct CloseDb
{
    // SQLite usually hands out a connection even when opening failed, and it must be closed as
    // well. sqlite3_close_v2() accepts null, so the owner needs no check.
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

bool tableExists(sqlite3 *db, const QString &name)
{
    sqlite3_stmt *q = nullptr;
    // The comparison ignores case because SQLite treats table names that differ only in case as
    // the same table.
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                           &q, nullptr)
        != SQLITE_OK)
        return true;   // unknown: treat the name as taken
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(q, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(q) == SQLITE_ROW;
    sqlite3_finalize(q);
    return found;
}

QByteArray quoted(const QString &identifier)
{
    // An identifier cannot be bound as a parameter, so it goes into the SQL text; quotes inside it
    // are doubled, and a"b becomes "a""b".
    QByteArray q = identifier.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// Converts table `table` of the database `path` from an earlier layout in one transaction.
bool migrate(const QString &path, const QString &table, bool hasCell, QString *error)
{
    sqlite3 *raw = nullptr;
    // Without the create flag a wrong path is an error here, not a new empty database.
    const int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE, nullptr);
    // Ownership is taken before the result is checked, so the early return closes the connection
    // too.
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(raw));
        return false;
    }
    // Another session's lock is waited for up to two seconds before a statement fails as busy.
    sqlite3_busy_timeout(db.get(), 2000);
    // Runs one statement and, on failure, leaves the reason in *error. The message text belongs to
    // SQLite's allocator and must go back through sqlite3_free(), which accepts null.
    auto exec = [&](const QByteArray &sql) {
        char *message = nullptr;
        if (sqlite3_exec(db.get(), sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db.get()));
        sqlite3_free(message);
        return false;
    };
    // The write lock is taken at once, so no other connection can change the rows or take the name
    // chosen for the copy before the commit.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    // Takes the first free name of QzS90a, QzS90a2, QzS90a3 and so on (for table QzS90), so an
    // existing copy is never overwritten.
    QString copy = table + QLatin1Char('a');
    for (int n = 2; tableExists(db.get(), copy); ++n)
        copy = table + QStringLiteral("a%1").arg(n);
    const QByteArray t = quoted(table);
    // The chain stops at the first failure, and COMMIT is its last link, so success means that
    // everything is stored. The untouched rows are copied first. SQLite demands a default for a
    // NOT NULL column added to a table. A post code such as " dele " sets Removed to 1 and stays
    // in the row itself.
    const bool done = exec("CREATE TABLE " + quoted(copy) + " AS SELECT * FROM " + t)
                      && (hasCell || exec("ALTER TABLE " + t + " ADD COLUMN \"Cell\" TEXT NOT NULL DEFAULT ''"))
                      && exec("ALTER TABLE " + t + " ADD COLUMN \"Removed\" INTEGER NOT NULL DEFAULT 0")
                      && exec("UPDATE " + t + " SET \"Removed\" = 1 WHERE upper(trim(\"PostCode\")) = 'DELE'")
                      && exec("COMMIT");
    // Table changes are part of an SQLite transaction, so this also takes back the copy and the
    // added columns. It does not go through exec, which could replace the first failure's reason
    // in *error.
    if (!done)
        (void)sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return done;
}

// The database file that holds a disk name with a directory ("dir/QzS90" is in dir/orva.vrx).
QString databaseOf(const QString &diskName)
{
    return QFileInfo(diskName).absolutePath() + QLatin1Char('/') + rt::dataSetDatabaseName();
}

// The column names of `table`; nullopt (with the reason) when the database cannot be read.
std::optional<QStringList> storedColumns(const QString &path, const QString &table, QString *error)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    sqlite3_stmt *q = nullptr;
    if (rc != SQLITE_OK
        || sqlite3_prepare_v2(db.get(), "SELECT name FROM pragma_table_info(?1)", -1, &q, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return std::nullopt;
    }
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(q, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    // A table that does not exist gives no rows and no error. The empty list then matches no
    // layout, and OpenDataSetsFile() reports an invalid file.
    QStringList columns;
    int step;
    while ((step = sqlite3_step(q)) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    // Only SQLITE_DONE means that all names were read; a list cut short by an error could be
    // mistaken for another layout.
    if (step != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return std::nullopt;
    }
    return columns;
}

// Whether the stored columns are those of `decl` (exactly, or at least when `atLeast`).
bool hasColumnsOf(const QStringList &columns, const rt::FileDecl &decl, bool atLeast)
{
    for (const rt::FieldDecl &f : decl.fields)
        if (!columns.contains(f.column, Qt::CaseInsensitive))
            return false;
    // The count matters because a table with Cell also holds every column of the layout without
    // it; only the number of columns tells them apart.
    return atLeast || columns.size() == int(decl.fields.size());
}

void reportOpenError(const QString &reason)
{
    rt::message(QStringLiteral("Error on Opening QzS90|") + reason, inLanguage("Data Sets", "Datastelle"),
                rt::MessageIcon::Hand);
}

} // namespace

// True only when the table holds at least one row, removed sets included. A missing or unreadable
// database, or a missing table, gives false without a message, and nothing is created by asking.
bool dataSetsListedIn(const QString &programDir)
{
    const QString path = QDir::cleanPath(programDir) + QLatin1Char('/') + rt::dataSetDatabaseName();
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    // tableExists() also answers true when it could not ask; the query below then decides.
    if (rc != SQLITE_OK || !tableExists(db.get(), QStringLiteral("QzS90")))
        return false;
    sqlite3_stmt *q = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT 1 FROM \"QzS90\" LIMIT 1", -1, &q, nullptr) != SQLITE_OK)
        return false;
    const bool listed = sqlite3_step(q) == SQLITE_ROW;
    sqlite3_finalize(q);
    return listed;
}

const rt::FileDecl &dataSetsLayout430()
{
    // Built once, at the first call. The reference stays valid and its address identifies the
    // layout, which OpenDataSetsFile() relies on.
    static const rt::FileDecl decl = oldLayout(false, 430);
    return decl;
}

const rt::FileDecl &dataSetsLayout450()
{
    static const rt::FileDecl decl = oldLayout(true, 450);
    return decl;
}

// Returns true when the file is missing, already has the current columns or was converted; false
// comes only after a message. The file is left closed in every case.
bool OpenDataSetsFile()
{
    rt::BusyCursor busy;
    rt::RecordFile current(zrv01::fileDecl(zrv01::FileId::QzS90));
    // Opening must not create the file, or a missing one could not be told from an existing one
    // below.
    current.setCreate(false);
    const bool opened = current.open(rt::openmode::ReadOnly | rt::openmode::DenyNone);
    if (!opened && current.errorCode() == rt::fileerror::FileNotFound)
        return true;
    const QString database = current.databasePath();
    // The driver's own hold on the file is given up before migrate() opens a second connection to
    // write.
    current.close();
    // An invalid-file error is let through, since a file in an earlier layout may be refused that
    // way; the stored columns decide.
    if (!opened && current.errorCode() != rt::fileerror::InvalidDataFile) {
        reportOpenError(current.errorText());
        return false;
    }
    // The layout is told by the stored columns: a read of a missing column is not a reliable
    // failure (the database may take a quoted unknown name for a text).
    const QString table = QFileInfo(GLO_SYS90()).fileName();
    QString error;
    const std::optional<QStringList> columns = storedColumns(database.isEmpty() ? databaseOf(GLO_SYS90()) : database,
                                                             table, &error);
    if (!columns) {
        reportOpenError(error);
        return false;
    }
    // Extra columns and another order are accepted. A converted table needs this, because ALTER
    // TABLE puts Cell and Removed at the end.
    if (hasColumnsOf(*columns, zrv01::fileDecl(zrv01::FileId::QzS90), true))
        return true;
    for (const rt::FileDecl *layout : {&dataSetsLayout450(), &dataSetsLayout430()}) {
        if (!hasColumnsOf(*columns, *layout, false))
            continue;
        // Comparing addresses tells migrate() whether Cell is there already; only the shorter
        // layout has it added.
        if (!migrate(database.isEmpty() ? databaseOf(GLO_SYS90()) : database, table, layout == &dataSetsLayout450(), &error)) {
            reportOpenError(error);
            return false;
        }
        return true;
    }
    // The columns fit neither the current nor an earlier layout, so the table is left unchanged.
    reportOpenError(rt::fileErrorText(rt::fileerror::InvalidDataFile));
    return false;
}

} // namespace orva
