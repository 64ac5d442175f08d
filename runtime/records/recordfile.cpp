// RecordFile: naming, opening (with table and index creation), the buffer and errors. Writes
// live in recordwrite.cpp, keyset reads in keysetread.cpp, the text-line backend in
// textlinebackend.cpp.
#include "runtime/records/recordfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QFileInfo>

#include <sqlite3.h>

#include "runtime/core/filenames.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile_p.h"
#include "runtime/records/threadfileskept.h"

namespace rt {

using records::Connection;
using records::Statement;
using records::Value;

namespace {

// Ties a declared layout and a record buffer to one table of an SQLite database. open() turns the
// disk name into a database and a table, takes a connection, makes the missing table and indexes
// and builds the column list that takeRow() reads by position. takeRow() fills the buffer and
// keeps a copy of it; buffer, copy, rowid and cursor are the state that saveState() copies and
// restoreState() puts back. Failures go through fail() or failDatabase(), which set the error here
// and in the thread context.
bool isUsableTableName(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (QChar c : name) {
        // Control characters include NUL, which would end the statement early where it is passed
        // on as a C string.
        if (c.unicode() < 0x20 || c == QLatin1Char('/'))
            return false;
    }
    return true;
}

} // namespace

// storageLocation() adds this name to the directory when a disk name has no "/!" part naming its
// own database.
QString dataSetDatabaseName()
{
    return QStringLiteral("orva.vrx");
}

QString fileErrorText(int code)
{
    switch (code) {
    case fileerror::NoError: return QString();
    case fileerror::FileNotFound: return QStringLiteral("File Not Found");
    case fileerror::AccessDenied: return QStringLiteral("Access Denied");
    case fileerror::FileLocked: return QStringLiteral("File Is Already Locked");
    case fileerror::NoRecord: return QStringLiteral("Record Not Available");
    case fileerror::NotFound: return QStringLiteral("Record Not Found");
    case fileerror::InvalidDataFile: return QStringLiteral("Invalid Data File");
    case fileerror::NotOpen: return QStringLiteral("File Not Open");
    case fileerror::DuplicateKey: return QStringLiteral("Creates Duplicate Key");
    case fileerror::InvalidFileName: return QStringLiteral("Invalid Filename");
    case fileerror::AlreadyOpen: return QStringLiteral("File Already Open");
    case fileerror::TransactionActive: return QStringLiteral("Transaction Already Active");
    case fileerror::ChangedByOther: return QStringLiteral("Record Changed By Another Station");
    case fileerror::SystemError: return QStringLiteral("File System Error");
    case fileerror::ReferenceGone: return QStringLiteral("Referenced Record Not Found");
    }
    // A code without a case still gives a text: 999 becomes "Error 999".
    return QStringLiteral("Error %1").arg(code);
}

// ---- Private: errors and SQL pieces ----

bool RecordFile::Private::fail(int code, const QString &dbText)
{
    error = code;
    databaseText = dbText;
    // Only SystemError and ReferenceGone show the database's own words. For other codes errorText
    // is the general sentence, and the database's words stay available through
    // databaseErrorText().
    errorText = dbText.isEmpty() || (code != fileerror::SystemError && code != fileerror::ReferenceGone)
                    ? fileErrorText(code) : dbText;
    ThreadContext::current().setError(code, errorText, decl->label);
    // The result is false whatever the code, so a caller can fail and return in one statement.
    return false;
}

bool RecordFile::Private::failDatabase()
{
    // The low byte is SQLite's primary result code. An extended code such as SQLITE_BUSY_SNAPSHOT,
    // 517, becomes 5, SQLITE_BUSY, and so reaches the lock case below.
    const int rc = connection->lastResult() & 0xFF;
    const QString text = connection->errorText();
    if (connection->refusedWrite()) {
        // The write check's own words say why, not the code's general text.
        error = fileerror::AccessDenied;
        databaseText = errorText = text;
        ThreadContext::current().setError(error, text, decl->label);
        return false;
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        // fail() gives the thread context the general sentence; only this file's errorText then
        // takes the database's words.
        fail(fileerror::FileLocked, text);
        errorText = text;
        return false;
    }
    return fail(fileerror::SystemError, text);
}

// Clears this file's error only; what fail() told the thread context stays there.
void RecordFile::Private::succeed()
{
    error = 0;
    errorText.clear();
    databaseText.clear();
}

bool RecordFile::Private::requireOpen()
{
    return isOpen || fail(fileerror::NotOpen);
}

bool RecordFile::Private::requireWritable()
{
    if (!requireOpen())
        return false;
    if (readOnly)
        return fail(fileerror::AccessDenied);
    // A single write outside a transaction asks the write check here; inside one, its start did.
    if (connection && !connection->inTransaction() && !connection->mayWrite())
        return failDatabase();
    return true;
}

namespace {

QByteArray columnOf(const FileDecl &decl, int field)
{
    return records::quoteIdentifier(decl.fields[size_t(field)].column);
}

// Indexes, ORDER BY and key comparisons all take their expression from here. SQLite uses an index
// for a term only when the collations agree, so a COLLATE changed in one place alone would cost
// the index or change which strings count as equal. Fields that are not strings get no collation.
QByteArray keyExprOf(const FileDecl &decl, int key, int component)
{
    const KeyDecl &k = decl.keys[size_t(key)];
    const int field = k.components[size_t(component)].field;
    QByteArray expr = columnOf(decl, field);
    if (decl.fields[size_t(field)].type == FieldType::String)
        expr += k.caseSensitive ? " COLLATE BINARY" : QByteArray(" COLLATE ") + records::NoCaseCollation;
    return expr;
}

} // namespace

QByteArray RecordFile::Private::column(int field) const
{
    return columnOf(*decl, field);
}

QByteArray RecordFile::Private::keyExpr(int key, int component) const
{
    return keyExprOf(*decl, key, component);
}

// Gives the statements without running them: the table when `withTable` is set, then each declared
// index whose name is not in `haveIndexes`. An empty result means nothing has to be made.
std::vector<QByteArray> records::creationStatements(const FileDecl &decl, const QByteArray &schema,
                                                    const QString &table, bool withTable,
                                                    const std::vector<QString> &haveIndexes)
{
    std::vector<QByteArray> ddl;
    if (withTable) {
        // Columns stand in declaration order with the memo last, the order in which insertSql()
        // hands over its values, as it names no columns.
        QByteArray sql = "CREATE TABLE IF NOT EXISTS " + schema + '.' + records::quoteIdentifier(table) + " (";
        for (size_t f = 0; f < decl.fields.size(); ++f)
            sql += (f ? ", " : "") + columnOf(decl, int(f)) + ' ' + records::columnType(decl.fields[f].type);
        if (!decl.memo.name.isEmpty()) {
            const MemoDecl &m = decl.memo;
            const int colon = m.name.indexOf(QLatin1Char(':'));
            sql += ", " + records::quoteIdentifier(m.name.mid(colon + 1))
                   + (m.binary ? " BLOB" : " TEXT NOT NULL DEFAULT ''");
        }
        ddl.push_back(sql + ')');
    }
    for (size_t k = 0; k < decl.keys.size(); ++k) {
        const KeyDecl &key = decl.keys[k];
        // The part up to the colon is dropped: table "accs" and key "Acs:ByNumber" give
        // "accs$ByNumber". Without a colon indexOf() gives -1, so mid(0) keeps the whole name.
        const QString indexName = table + QLatin1Char('$') + key.name.mid(key.name.indexOf(QLatin1Char(':')) + 1);
        bool found = false;
        // SQLite ignores letter case in index names, so a name that differs only in case is the
        // same index.
        for (const QString &h : haveIndexes)
            found = found || h.compare(indexName, Qt::CaseInsensitive) == 0;
        if (found)
            continue;
        // The schema goes before the index name; SQLite's syntax allows none before the table
        // after ON. IF NOT EXISTS covers an index made by another connection since the list was
        // read.
        QByteArray sql = QByteArray("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + schema + '.'
                         + records::quoteIdentifier(indexName) + " ON " + records::quoteIdentifier(table) + " (";
        for (size_t comp = 0; comp < key.components.size(); ++comp)
            sql += (comp ? ", " : "") + keyExprOf(decl, int(k), int(comp))
                   + (key.components[comp].descending ? " DESC" : " ASC");
        ddl.push_back(sql + ')');
    }
    return ddl;
}

QByteArray RecordFile::Private::orderBy(int key, bool forward) const
{
    QByteArray sql = " ORDER BY ";
    if (key >= 0) {
        const KeyDecl &k = decl->keys[size_t(key)];
        for (size_t c = 0; c < k.components.size(); ++c) {
            // A descending component turns round with the direction: read forward, true != true
            // gives DESC; read backward, false != true gives ASC.
            const bool ascending = forward != k.components[c].descending;
            sql += keyExpr(key, int(c)) + (ascending ? " ASC, " : " DESC, ");
        }
    }
    // The rowid settles the order among records with equal keys, so each one has a fixed place for
    // a cursor to go on from. With a key below 0 it is the whole order.
    sql += forward ? "rowid ASC" : "rowid DESC";
    return sql;
}

// Compares the first `count` components of the key with numbered parameters: count 2 and
// firstParam 3 give "a = ?3 AND b = ?4". A count of 0 gives an empty text, which the caller must
// not put after a bare WHERE.
QByteArray RecordFile::Private::equalities(int key, int count, int firstParam) const
{
    QByteArray sql;
    for (int c = 0; c < count; ++c) {
        if (!sql.isEmpty())
            sql += " AND ";
        sql += keyExpr(key, c) + " = ?" + QByteArray::number(firstParam + c);
    }
    return sql;
}

// Counts the stored columns, fields plus memo if there is one; the rowid that heads the select
// list is not among them.
int RecordFile::Private::columnCount() const
{
    return int(decl->fields.size()) + (decl->memo.name.isEmpty() ? 0 : 1);
}

// Three columns and two rows give "(?,?,?),(?,?,?)". The plain ? marks are numbered on through the
// rows, so the second row starts at parameter 4. No rowid is given, so SQLite assigns it.
QByteArray RecordFile::Private::insertSql(int rows) const
{
    QByteArray row = "(?";
    for (int i = 1; i < columnCount(); ++i)
        row += ",?";
    row += ')';
    QByteArray sql = "INSERT INTO " + table + " VALUES ";
    for (int r = 0; r < rows; ++r)
        sql += (r ? "," : "") + row;
    return sql;
}

// The statement must select exactly selectList: the rowid is column 0, field f is column f + 1,
// and with three fields the memo is column 4.
void RecordFile::Private::takeRow(sqlite3_stmt *stmt)
{
    current = sqlite3_column_int64(stmt, 0);
    for (size_t f = 0; f < decl->fields.size(); ++f)
        records::decodeColumn(decl->fields[f], stmt, int(f) + 1, buf);
    if (!decl->memo.name.isEmpty())
        memo = records::decodeMemo(decl->memo, stmt, int(decl->fields.size()) + 1);
    // The copy is taken from the buffer after decoding, so it can be compared with the buffer byte
    // for byte later.
    saved = QByteArray(reinterpret_cast<const char *>(buf), decl->recordSize);
    savedMemo = memo;
    noteVerified();
}

// Names the moment at which a row was read. Outside a transaction the mark is empty, since other
// connections may write between two statements; inside one, the table's write counter and the
// rollback count tell whether something changed since.
RecordFile::Private::TableMark RecordFile::Private::tableMark() const
{
    // A transaction SQLite ended itself (a full disk, an I/O error) holds nothing either.
    if (!connection || !generation || !connection->inTransaction() || sqlite3_get_autocommit(connection->db()))
        return {};
    return {connection->number(), connection->transactionSerial(), connection->rollbacks(), generation->load()};
}

// Connection 0 stands for an empty mark, so two empty marks do not match each other.
bool RecordFile::Private::stillMarked(const TableMark &mark) const
{
    const TableMark now = tableMark();
    return mark.connection != 0 && now.connection == mark.connection && now.transaction == mark.transaction
           && now.rollbacks == mark.rollbacks && now.generation == mark.generation;
}

void RecordFile::Private::noteVerified()
{
    verified.mark = tableMark();
    // Rowid 0 switches the note off, and savedStillStored() then says no. That is the outcome for
    // each row read outside a transaction.
    verified.rowid = verified.mark.connection != 0 ? current : 0;
    if (verified.rowid == 0)
        return;
    verified.record = saved;
    verified.memo = savedMemo;
}

// True only when the saved copy is known to equal the stored row without reading it again. The
// bytes are compared as well as the rowid because restoreState() can replace the saved copy
// without touching the note.
bool RecordFile::Private::savedStillStored() const
{
    return verified.rowid != 0 && verified.rowid == current && stillMarked(verified.mark) && verified.record == saved
           && verified.memo == savedMemo;
}

// The row must come from a statement over selectList, as key values are picked by field number +
// 1. With a key below 0 the rowid alone marks the place.
void RecordFile::Private::keepCursorAt(int key, sqlite3_stmt *stmt)
{
    cursorKey = key;
    cursorRowid = sqlite3_column_int64(stmt, 0);
    cursorValues.clear();
    if (key >= 0) {
        for (const KeyComponent &c : decl->keys[size_t(key)].components)
            cursorValues.push_back(records::columnValue(stmt, c.field + 1));
    }
}

// Binds the first `count` values noted by keepCursorAt(), so `count` may not exceed the components
// of that key. Returns the next free parameter number: 2 values from 1 on give 3.
int RecordFile::Private::bindKeyValues(sqlite3_stmt *stmt, int key, int count,
                                       int firstParam) const
{
    for (int c = 0; c < count; ++c)
        records::bindValue(stmt, firstParam + c, cursorValues[size_t(c)]);
    Q_UNUSED(key);
    return firstParam + count;
}

// ---- construction ----

namespace {

// Only the address of this constant serves as the key to the thread's data; its value has no
// meaning.
const char threadRecordFilesKey = 0;

// The list is shared, not owned by the slot alone: each RecordFile holds it too, so a file
// destroyed after the slot is gone can still take itself off.
struct ThreadRecordFilesSlot : ThreadData
{
    std::shared_ptr<ThreadRecordFiles> files = std::make_shared<ThreadRecordFiles>();
};

std::shared_ptr<ThreadRecordFiles> currentThreadRecordFiles()
{
    auto &ctx = ThreadContext::current();
    if (auto *slot = static_cast<ThreadRecordFilesSlot *>(ctx.data(&threadRecordFilesKey)))
        return slot->files;
    auto fresh = std::make_unique<ThreadRecordFilesSlot>();
    // Taken before the slot is moved into the context, as `fresh` is empty afterwards.
    std::shared_ptr<ThreadRecordFiles> files = fresh->files;
    ctx.setData(&threadRecordFilesKey, std::move(fresh));
    return files;
}

} // namespace

// Saves the state of each record file listed for this thread; the destructor puts them back.
ThreadFilesKept::ThreadFilesKept()
{
    const std::shared_ptr<ThreadRecordFiles> list = currentThreadRecordFiles();
    const std::lock_guard<std::mutex> hold(list->lock);
    for (RecordFile *file : list->files)
        m_kept.emplace_back(file, file->saveState());
}

// Looks up the list of the thread it runs on, so it has to run on the thread that made the object,
// or the files would not be found.
ThreadFilesKept::~ThreadFilesKept()
{
    // A file made meanwhile is not among them; one gone meanwhile is passed over.
    const std::shared_ptr<ThreadRecordFiles> list = currentThreadRecordFiles();
    const std::lock_guard<std::mutex> hold(list->lock);
    // The pointer is only compared with the list until it is found there; a destroyed file is thus
    // not touched.
    for (const auto &[file, state] : m_kept)
        if (std::find(list->files.begin(), list->files.end(), file) != list->files.end())
            file->restoreState(*state);
}

// Keeps a pointer to `decl`, which must outlive the object. A `buffer` passed in stays the
// caller's and must hold recordSize bytes; with null the object makes its own.
RecordFile::RecordFile(const FileDecl &decl, void *buffer)
    : d(std::make_unique<Private>())
{
    d->decl = &decl;
    d->threadFiles = currentThreadRecordFiles();
    {
        const std::lock_guard<std::mutex> hold(d->threadFiles->lock);
        d->threadFiles->files.push_back(this);
    }
    if (buffer) {
        d->buf = static_cast<unsigned char *>(buffer);
    } else {
        d->ownBuffer = QByteArray(decl.recordSize, '\0');
        d->buf = reinterpret_cast<unsigned char *>(d->ownBuffer.data());
    }
    QByteArray cleared(decl.recordSize, '\0');
    // Marks the bytes that belong to some field. With a recordSize of 10 and fields over bytes 0
    // to 7, bytes 8 and 9 stay unmarked.
    std::vector<bool> covered(size_t(decl.recordSize), false);
    for (const FieldDecl &f : decl.fields) {
        records::clearField(f, reinterpret_cast<unsigned char *>(cleared.data()));
        for (int i = f.offset; i < f.offset + f.size && i < decl.recordSize; ++i)
            covered[size_t(i)] = true;
    }
    // The ready-made image is kept only when no byte is left over. Otherwise clearBuffer() goes
    // field by field, since copying the image would also zero the bytes between fields.
    if (std::find(covered.begin(), covered.end(), false) == covered.end())
        d->clearedRecord = cleared;
    clearBuffer();
}

RecordFile::~RecordFile()
{
    // Closing comes first, while the object is still whole, because it may have to flush; the
    // entry in the thread's list goes after that.
    close();
    const std::lock_guard<std::mutex> hold(d->threadFiles->lock);
    auto &files = d->threadFiles->files;
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

const FileDecl &RecordFile::decl() const
{
    return *d->decl;
}

const QString &RecordFile::label() const
{
    return d->decl->label;
}

unsigned char *RecordFile::buffer()
{
    return d->buf;
}

const unsigned char *RecordFile::buffer() const
{
    return d->buf;
}

void RecordFile::setDiskName(const QString &name)
{
    d->diskNameOverride = name;
}

// An override wins over the declaration's source function, and that wins over its fixed name. The
// function is asked at each call, so the answer can change between two opens.
QString RecordFile::diskName() const
{
    if (!d->diskNameOverride.isEmpty())
        return d->diskNameOverride;
    if (d->decl->diskNameSource)
        return d->decl->diskNameSource();
    return d->decl->diskName;
}

void RecordFile::setCreate(bool create)
{
    d->create = create;
}

// Read by open() for its second connection attempt and for the wait on the creation transaction.
// At 0 there is no second attempt.
void RecordFile::setLockRecovery(int seconds)
{
    d->lockRecoverySeconds = seconds;
}

// ---- open and close ----

bool records::storageLocation(const QString &diskName, QString *databaseFile, QString *table)
{
    // Name: directory and database, then the table.
    const QString name = posixName(diskName.trimmed());
    // "data/sales.vrx/!accs" means table "accs" in the database "data/sales.vrx".
    const int bang = name.indexOf(QLatin1String("/!"));
    if (bang >= 0) {
        *databaseFile = name.left(bang);
        *table = name.mid(bang + 2);
    } else {
        // Without "/!", "data/accs.vrx" means table "accs" in the common database of directory
        // "data". A bare name uses the current directory, and qMax keeps the "/" of a name
        // directly under the root.
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        const QString directory = slash < 0 ? QStringLiteral(".") : name.left(qMax(slash, 1));
        *table = name.mid(slash + 1);
        if (table->endsWith(QLatin1String(".vrx"), Qt::CaseInsensitive))
            table->chop(4);
        *databaseFile = directory + QLatin1Char('/') + dataSetDatabaseName();
    }
    if (!isUsableTableName(*table) || databaseFile->isEmpty())
        return false;
    *databaseFile = findFileNoCase(*databaseFile);
    // A database file that does not exist yet passes; only a directory of that name is refused.
    return !QFileInfo(*databaseFile).isDir();
}

bool RecordFile::open(int mode)
{
    if (d->isOpen)
        return d->fail(fileerror::AlreadyOpen);
    d->mode = mode;
    d->creationFailed = false;
    // Only the low two bits tell the kind of access; the other bits of `mode` do not count here.
    d->readOnly = (mode & 0x03) == openmode::ReadOnly;
    d->current = 0;
    d->cursorMode = Private::Unset;
    d->dropReadAhead();
    if (d->decl->kind == FileKind::TextLine)
        return d->openLines();

    QString databaseFile;
    QString table;
    if (!records::storageLocation(diskName(), &databaseFile, &table))
        return d->fail(fileerror::InvalidFileName);

    int rc = 0;
    QString text;
    d->connection = Connection::forPath(databaseFile, 1000, &rc, &text);
    // The longer wait is tried only when the database was busy and a recovery time is set: 5
    // seconds give 5000.
    if (!d->connection && (rc & 0xFF) == SQLITE_BUSY && d->lockRecoverySeconds > 0)
        d->connection = Connection::forPath(databaseFile, d->lockRecoverySeconds * 1000, &rc, &text);
    if (!d->connection) {
        if ((rc & 0xFF) == SQLITE_BUSY)
            return d->fail(fileerror::FileLocked, text);
        return d->fail(fileerror::SystemError, text);
    }
    Connection &c = *d->connection;
    if (!d->readOnly && c.isReadOnly()) {
        d->connection.reset();
        return d->fail(fileerror::AccessDenied);
    }
    d->readOnly = d->readOnly || c.isReadOnly();
    d->tableName = table;
    d->generation = records::writeCounter(c.path(), table);
    const char *schema = d->decl->threadPrivate ? "temp" : "main";
    // A temp table lives only as long as its connection. Keeping the connection for the thread
    // lets the table outlast close(), which gives up this file's hold on it.
    if (d->decl->threadPrivate)
        Connection::keepForThread(d->connection);
    d->table = QByteArray(schema) + '.' + records::quoteIdentifier(table);

    // Does the table exist, and which indexes?
    QByteArray exists = QByteArray("SELECT name FROM ") + schema
                        + ".sqlite_schema WHERE tbl_name = ?1 COLLATE NOCASE AND type = ?2";
    std::vector<QString> have;
    bool tableExists = false;
    {
        // tbl_name holds the table's name in the rows of its indexes too, so one statement serves
        // both questions with only the type changed.
        Statement q = c.prepare(exists);
        if (!q)
            return d->failDatabase();
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(q.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q.get(), 2, "table", -1, SQLITE_STATIC);
        tableExists = sqlite3_step(q.get()) == SQLITE_ROW;
        // A reset keeps the bound values, so the table name in ?1 stays and only ?2 is bound anew.
        sqlite3_reset(q.get());
        sqlite3_bind_text(q.get(), 2, "index", -1, SQLITE_STATIC);
        while (sqlite3_step(q.get()) == SQLITE_ROW)
            have.push_back(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(q.get(), 0))));
    }
    // A thread-private table is made on demand, without setCreate().
    if (!tableExists && !d->create && !d->decl->threadPrivate)
        return d->fail(fileerror::FileNotFound);

    d->selectList = "rowid";
    for (size_t f = 0; f < d->decl->fields.size(); ++f)
        d->selectList += ", " + d->column(int(f));
    if (!d->decl->memo.name.isEmpty()) {
        const QString &m = d->decl->memo.name;
        d->selectList += ", " + records::quoteIdentifier(m.mid(m.indexOf(QLatin1Char(':')) + 1));
    }
    // A stored table that lacks a declared column (an older layout) cannot be read; it is
    // refused before anything, an index included, is added to it.
    if (tableExists
        && !c.prepare("SELECT " + d->selectList + " FROM " + d->table + " WHERE rowid = ?1"))
        return d->fail(fileerror::InvalidDataFile, c.errorText());

    // For a table that exists this yields only the missing indexes, and those are added even when
    // setCreate() was not asked for.
    const std::vector<QByteArray> ddl = records::creationStatements(*d->decl, schema, table, !tableExists, have);
    if (!ddl.empty()) {
        // This asks the connection, not the open mode: a file opened read-only over a writable
        // connection still gets its missing indexes.
        if (c.isReadOnly())
            return d->fail(tableExists ? fileerror::AccessDenied : fileerror::FileNotFound);
        // Inside a transaction the caller already holds, the new table and indexes become part of
        // it, and ending it is left to the caller. Otherwise all statements succeed together or
        // are rolled back.
        const bool own = !c.inTransaction();
        const int wait = qMax(records::DefaultBusyMs, d->lockRecoverySeconds * 1000);
        if (own && !c.begin(wait))
            return d->failDatabase();
        for (const QByteArray &sql : ddl) {
            if (!c.exec(sql.constData())) {
                // The error is taken before the rollback, which runs on the same connection and
                // could replace its last result and text.
                d->failDatabase();
                d->creationFailed = true;
                if (own)
                    c.rollback();
                return false;
            }
        }
        QString commitError;
        if (own && !c.commit(&commitError)) {
            d->creationFailed = true;
            return d->fail(fileerror::SystemError, commitError);
        }
    }

    // Set only after all steps for a table have succeeded, so a failure on the way leaves the file
    // closed.
    d->isOpen = true;
    d->succeed();
    return true;
}

void RecordFile::close()
{
    if (!d->isOpen)
        return;
    // This has to come while isOpen is set and the connection is still held; its result is
    // dropped, as close() reports nothing.
    if (d->streaming)
        (void)flush();
    d->isOpen = false;
    d->lines.reset();
    // SQLite statements must be finalized before their connection closes, so they go before the
    // connection is given up.
    d->statements.clear();
    d->partialUpdates.clear();
    d->connection.reset();
    d->generation = nullptr;
    d->current = 0;
    d->cursorMode = Private::Unset;
    d->dropReadAhead();
    d->lookups.on = false;
    d->lookups.answers.clear();
}

bool RecordFile::isOpen() const
{
    return d->isOpen;
}

bool RecordFile::isReadOnly() const
{
    return d->readOnly;
}

int RecordFile::openMode() const
{
    return d->mode;
}

// Empty whenever the file holds no connection, as after close().
QString RecordFile::databasePath() const
{
    return d->connection ? d->connection->path() : QString();
}

// ---- buffer ----

void RecordFile::clearBuffer()
{
    // Both ways leave the fields equal; the image is one copy, while the loop spares bytes outside
    // the fields. The rowid and the saved copy stay, so clearing does not leave the current
    // record.
    if (!d->clearedRecord.isEmpty()) {
        std::memcpy(d->buf, d->clearedRecord.constData(), size_t(d->decl->recordSize));
    } else {
        for (const FieldDecl &f : d->decl->fields)
            records::clearField(f, d->buf);
    }
    d->memo.clear();
}

const QByteArray &RecordFile::memo() const
{
    return d->memo;
}

void RecordFile::setMemo(const QByteArray &bytes)
{
    // The limit counts bytes: with a declared size of 5, "abcdefg" is kept as "abcde".
    d->memo = bytes.left(d->decl->memo.size);
}

qint64 RecordFile::position() const
{
    return d->current;
}

const QByteArray &RecordFile::savedRecord() const
{
    return d->saved;
}

int RecordFile::duplicateKey() const
{
    return d->duplicate;
}

int RecordFile::errorCode() const
{
    return d->error;
}

const QString &RecordFile::errorText() const
{
    return d->errorText;
}

QString RecordFile::databaseErrorText() const
{
    // Falls back to errorText when the failure came with no words from the database.
    return d->databaseText.isEmpty() ? d->errorText : d->databaseText;
}

// Copies the record, the saved copy and the cursor. The error, the open state and rows read ahead
// are not part of it.
std::unique_ptr<RecordFile::State> RecordFile::saveState() const
{
    auto s = std::make_unique<State>();
    s->buffer = QByteArray(reinterpret_cast<const char *>(d->buf), d->decl->recordSize);
    s->memo = d->memo;
    s->current = d->current;
    s->saved = d->saved;
    s->savedMemo = d->savedMemo;
    s->cursorKey = d->cursorKey;
    s->cursorMode = d->cursorMode;
    s->cursorValues = d->cursorValues;
    s->cursorRowid = d->cursorRowid;
    return s;
}

void RecordFile::restoreState(const State &s)
{
    // Copies recordSize bytes without asking the size of the state, so `s` must come from a file
    // of the same layout.
    std::memcpy(d->buf, s.buffer.constData(), size_t(d->decl->recordSize));
    d->memo = s.memo;
    d->current = s.current;
    d->saved = s.saved;
    d->savedMemo = s.savedMemo;
    d->cursorKey = s.cursorKey;
    d->cursorMode = Private::CursorMode(s.cursorMode);
    d->cursorValues = s.cursorValues;
    d->cursorRowid = s.cursorRowid;
    // Rows read ahead belong to the cursor just replaced; kept, they would be handed out as the
    // next records of the restored one.
    d->dropReadAhead();
}

// A null `source` clears the field, and `from` is then not looked at.
void RecordFile::assignField(int to, const RecordFile *source, int from)
{
    const FieldDecl &target = d->decl->fields[size_t(to)];
    if (!source) {
        records::clearField(target, d->buf);
        return;
    }
    // The value passes through the database form, so the two fields may differ in type or size,
    // and `source` may be this same file.
    records::decodeField(target, records::encodeField(source->d->decl->fields[size_t(from)], source->d->buf),
                         d->buf);
}

// Compares the values in their database form, not the raw bytes of the buffers, so the fields may
// lie in different layouts.
bool RecordFile::fieldEquals(int a, const RecordFile &other, int b) const
{
    const Value va = records::encodeField(d->decl->fields[size_t(a)], d->buf);
    const Value vb = records::encodeField(other.d->decl->fields[size_t(b)], other.d->buf);
    return va == vb;
}

} // namespace rt
