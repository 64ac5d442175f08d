// RecordFile's writes: add (with auto-numbering), put and remove (each with the "changed by another
// station" check), empty, bulk-write mode and the record count.
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/recordfile_p.h"
#include "runtime/records/references.h"

namespace rt {

using records::Connection;
using records::Statement;
using records::Value;

namespace {

// A write that must be atomic: its own IMMEDIATE transaction outside the thread's transaction,
// nothing extra inside it (where a failure rolls the whole transaction back anyway, and every
// write below changes nothing before its last statement succeeds).
class WriteScope
{
public:
    explicit WriteScope(Connection &connection) : m_connection(connection) {}
    ~WriteScope()
    {
        if (m_own && !m_done)
            m_connection.rollback();
    }
    bool begin()
    {
        if (m_connection.inTransaction())
            return true;
        m_own = m_connection.begin(records::DefaultBusyMs);
        return m_own;
    }
    bool commit(QString *error)
    {
        m_done = true;
        return !m_own || m_connection.commit(error);
    }

private:
    Connection &m_connection;
    bool m_own = false;
    bool m_done = false;
};

// A write through `d` succeeded (or is part of a transaction that may still roll back: a list
// that reads again for nothing costs less than one that misses a change).
void noteWritten(RecordFile::Private &d)
{
    d.connection->noteWrite();
    d.generation->fetch_add(1);
}

} // namespace

std::atomic<quint64> *records::writeCounter(const QString &database, const QString &table)
{
    // Writes per file (database and table) that this process made, for lists that read their
    // page again after another window or thread wrote their file. Worker threads write too:
    // hence the lock, held while a file opens; a count, once made, stays where it is.
    static std::mutex lock;
    static std::map<QString, std::atomic<quint64>> counts;
    const std::lock_guard<std::mutex> hold(lock);
    return &counts[database + QLatin1Char('\n') + table];
}

quint64 RecordFile::writeGeneration() const
{
    return d->connection && d->generation ? d->generation->load() : 0;
}

QByteArray RecordFile::dataMark() const
{
    QByteArray mark = QByteArray::number(writeGeneration());
    if (!d->isOpen || !d->connection)
        return mark;
    // The database's own count of the commits of every other connection: another thread's,
    // another station's. Not the shared WAL index, which this connection's own commits to other
    // files move too (those the write count above already covers for this file).
    records::Statement q = d->connection->prepare("PRAGMA data_version");
    if (q && sqlite3_step(q.get()) == SQLITE_ROW)
        mark += '/' + QByteArray::number(sqlite3_column_int64(q.get(), 0));
    return mark;
}

// ---- writing ----

namespace {

// Binds every field of the buffer and the memo as parameters 1..n(+1). False when a field holds
// no valid value (a packed decimal with a bad digit): such a record is never stored.
bool bindRecord(sqlite3_stmt *stmt, const FileDecl &decl, const unsigned char *buf,
                const QByteArray &memo, int first = 1)
{
    int p = first;
    bool ok = true;
    for (const FieldDecl &f : decl.fields)
        records::bindField(stmt, p++, f, buf, &ok);
    if (!decl.memo.name.isEmpty())
        records::bindValue(stmt, p++, records::encodeMemo(decl.memo, memo));
    return ok;
}

const QString &invalidValueText()
{
    static const QString text = QStringLiteral("A field holds a value that is not valid for its type");
    return text;
}

} // namespace

// ---- numbers given ----

QByteArray records::numbersTableStatement()
{
    return "CREATE TABLE IF NOT EXISTS " + quoteIdentifier(QStringLiteral("OrvaNumbers"))
           + " (Label TEXT PRIMARY KEY COLLATE NOCASE, Highest INTEGER NOT NULL)";
}

int records::ownNumberKey(const FileDecl &decl)
{
    if (decl.threadPrivate || decl.kind != FileKind::Keyed)
        return -1;
    for (size_t k = 0; k < decl.keys.size(); ++k)
        if (decl.keys[k].autoNumber && decl.keys[k].components.size() == 1)
            return int(k);
    return -1;
}

namespace {

// Whether the last statement failed for want of the table of numbers given (made by the first
// number given, it goes again with a transaction rolled back).
bool numbersTableMissing(const RecordFile::Private &d)
{
    return (d.connection->lastResult() & 0xFF) == SQLITE_ERROR
           && d.connection->errorText().startsWith(QLatin1String("no such table"));
}

// The highest number the file's own auto-number has given in its data set, as its database keeps
// it (0 when it keeps none: a set from before, which starts from its highest on file).
bool highestGiven(RecordFile::Private &d, qint64 *highest)
{
    *highest = 0;
    Statement q = d.cached(RecordFile::Private::sqlCode(RecordFile::Private::NumberGiven), [] {
        return "SELECT Highest FROM main." + records::quoteIdentifier(QStringLiteral("OrvaNumbers"))
               + " WHERE Label = ?1";
    });
    if (!q)
        return true;   // no number given since the table of numbers came
    const QByteArray label = d.tableName.toUtf8();
    sqlite3_bind_text(q.get(), 1, label.constData(), int(label.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_ROW)
        *highest = sqlite3_column_int64(q.get(), 0);
    else if (rc != SQLITE_DONE && !numbersTableMissing(d))
        return d.failDatabase();
    return true;
}

// Keeps `number` as given for the file when it is higher than any given before; inside the
// write's transaction, so it goes and stays with the record.
bool noteGiven(RecordFile::Private &d, qint64 number)
{
    if (number <= 0)
        return true;
    auto prepare = [&d] {
        return d.cached(RecordFile::Private::sqlCode(RecordFile::Private::NoteGiven), [] {
            return "INSERT INTO main." + records::quoteIdentifier(QStringLiteral("OrvaNumbers"))
                   + " (Label, Highest) VALUES (?1, ?2) ON CONFLICT (Label) DO UPDATE SET Highest = "
                     "excluded.Highest WHERE excluded.Highest > Highest";
        });
    };
    const QByteArray label = d.tableName.toUtf8();
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            Statement q = prepare();
            if (q) {
                sqlite3_bind_text(q.get(), 1, label.constData(), int(label.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(q.get(), 2, number);
                if (sqlite3_step(q.get()) == SQLITE_DONE)
                    return true;
            }
            if (attempt > 0 || (q && !numbersTableMissing(d)))
                return d.failDatabase();
        }
        if (!d.connection->exec(records::numbersTableStatement().constData()))
            return d.failDatabase();
    }
    return d.failDatabase();
}

qint64 numberIn(const RecordFile::Private &d, int key, const unsigned char *record)
{
    const FieldDecl &f = d.decl->fields[size_t(d.decl->keys[size_t(key)].components.back().field)];
    return records::encodeField(f, record).i;
}

// The highest value a numbering field can hold.
qint64 highestOf(const FieldDecl &f)
{
    switch (f.type) {
    case FieldType::Byte: return 0xFF;
    case FieldType::Short: return 0x7FFF;
    case FieldType::UShort: return 0xFFFF;
    case FieldType::Long: return 0x7FFFFFFF;
    case FieldType::ULong: return 0xFFFFFFFFLL;
    default: return std::numeric_limits<qint64>::max();
    }
}

// ---- references ----

// What the references of one transaction found on file, for the thread: valid while its
// connection (known by its number, which no other connection of the process takes, where an
// address may be taken again by a connection made after one went) runs the same transaction and
// rolled nothing back. A record found is kept by its parent file (as declared, not an alias) and
// the linking fields and values that found it.
//
// Invariants:
//  (1) every value kept is on file in the transaction now running: a delete or a change of a
//      record of a parent file forgets what was found of that file (forgetFound());
//  (2) at most MostKept values are kept, whatever the transaction writes: a transaction that
//      refers to ever more records (an export marking two million advices, a season's import)
//      reads a parent again after the memory was emptied, as a new transaction would.
struct FoundReferences
{
    static constexpr int MostKept = 8192;

    quint64 connection = 0;   // the connection's number() (0: none)
    quint64 serial = 0;
    quint64 rollbacks = 0;
    QHash<const FileDecl *, QSet<QByteArray>> found;   // parent file -> fields and values found
    int kept = 0;                                       // values in `found`, all files together
};

thread_local FoundReferences t_found;
thread_local int t_rulesWriting = 0;

const FileDecl &original(const FileDecl &decl)
{
    return decl.aliasOf ? *decl.aliasOf : decl;
}

// Whether what this thread found is that of `connection`'s transaction now running.
bool foundInThisTransaction(const records::Connection &c)
{
    return t_found.connection == c.number() && t_found.serial == c.transactionSerial()
           && t_found.rollbacks == c.rollbacks() && c.inTransaction();
}

// A record of `d`'s file is deleted or changed in the transaction (`changed`, when given: the
// fields the change wrote): a child written next in it looks for its records on file again (one
// found before may be the one gone). A change of no field a reference links by leaves every
// record found on file under the values that found it.
void forgetFound(const RecordFile::Private &d, const std::vector<int> *changed = nullptr)
{
    if (t_found.kept == 0 || !foundInThisTransaction(*d.connection))
        return;
    const auto found = t_found.found.find(&original(*d.decl));
    if (found == t_found.found.end())
        return;
    if (changed && !linksBy(*d.decl, *changed))
        return;
    t_found.kept -= int(found->size());
    t_found.found.erase(found);
}

QByteArray tableOf(const FileDecl &decl)
{
    QString database;
    QString table;
    if (!records::storageLocation(decl.diskName, &database, &table))
        return QByteArray();
    return "main." + records::quoteIdentifier(table);
}

// A record of this thread's files of `parent` that holds the values `record` refers to it by,
// as last read or written there (before the buffer, which a look-up that found nothing left
// cleared but for the values it looked for): the record gone, as its user saw it.
const unsigned char *knownRecord(const RecordFile::Private &d, const Reference &r, const unsigned char *record,
                                 QByteArray *copy)
{
    if (!d.threadFiles)
        return nullptr;
    const std::lock_guard<std::mutex> hold(d.threadFiles->lock);
    for (RecordFile *f : d.threadFiles->files) {
        const FileDecl &decl = f->decl();
        if (&decl != r.parent && decl.aliasOf != r.parent && r.parent->aliasOf != &decl)
            continue;
        const unsigned char *candidates[] = {
            f->internals().saved.size() == decl.recordSize
                ? reinterpret_cast<const unsigned char *>(f->internals().saved.constData()) : nullptr,
            f->buffer()};
        for (const unsigned char *candidate : candidates) {
            if (!candidate)
                continue;
            bool same = true;
            for (size_t i = 0; i < r.parentFields.size() && same; ++i)
                same = records::encodeField(decl.fields[size_t(r.parentFields[i])], candidate)
                       == records::encodeField(d.decl->fields[size_t(r.childFields[i])], record);
            if (same) {
                *copy = QByteArray(reinterpret_cast<const char *>(candidate), decl.recordSize);
                return reinterpret_cast<const unsigned char *>(copy->constData());
            }
        }
    }
    return nullptr;
}

// The key by which what was found keeps `r`'s values in `record`, built in t_key (reused, so a
// look-up allocates nothing): the parent fields, then each value - an integer or a real as its
// 8 bytes, a text with its length and its ASCII letters lowered, as the SQL compares it without
// case. False, with no key, when a value is 0 or blank: the reference names nothing.
thread_local QByteArray t_key;

template<typename T>
void appendRaw(QByteArray &key, const T &value)
{
    key.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
}

bool foundKey(const FileDecl &child, const Reference &r, const unsigned char *record)
{
    QByteArray &key = t_key;
    key.resize(0);
    appendRaw(key, qint32(r.parentFields.size()));
    for (const int f : r.parentFields)
        appendRaw(key, qint32(f));
    for (const int c : r.childFields) {
        const FieldDecl &f = child.fields[size_t(c)];
        if (f.type == FieldType::String) {
            // The stored text is the field without its trailing blanks; ASCII is stored as it is.
            bool ascii = false;
            const QByteArrayView bytes = records::fieldBytes(f, record, &ascii);
            if (!ascii) {
                const records::Value v = records::encodeField(f, record);
                key.append('t');
                appendRaw(key, qint64(v.bytes.size()));
                key.append(v.bytes.toLower());
                continue;   // a text with a letter beyond ASCII is never blank
            }
            if (bytes.trimmed().isEmpty())
                return false;
            key.append('t');
            appendRaw(key, qint64(bytes.size()));
            const qsizetype at = key.size();
            key.append(bytes);
            char *lowered = key.data() + at;
            for (qsizetype k = 0; k < bytes.size(); ++k) {
                if (lowered[k] >= 'A' && lowered[k] <= 'Z')
                    lowered[k] = char(lowered[k] - 'A' + 'a');
            }
            continue;
        }
        const records::Value v = records::encodeField(f, record);
        if (v.kind == records::Value::Kind::Real) {
            if (v.r == 0)
                return false;
            key.append('r');
            appendRaw(key, v.r);
        } else {
            if (v.i == 0)
                return false;
            key.append('i');
            appendRaw(key, v.i);
        }
    }
    return true;
}

// Whether every record that `record` refers to is on file (inside the write's transaction);
// `before`, when given, is the record as read: only the references it changes are looked for.
bool referencesOnFile(RecordFile::Private &d, const unsigned char *record, const unsigned char *before = nullptr)
{
    d.referenceGone = -1;
    if (t_rulesWriting > 0)
        return true;   // see ReferencesNotChecked
    const std::vector<Reference> &references = referencesOf(*d.decl);
    if (references.empty())
        return true;
    records::Connection &c = *d.connection;
    if (!foundInThisTransaction(c)) {
        t_found.connection = c.number();
        t_found.serial = c.transactionSerial();
        t_found.rollbacks = c.rollbacks();
        t_found.found.clear();
        t_found.kept = 0;
    }
    for (size_t i = 0; i < references.size(); ++i) {
        const Reference &r = references[i];
        bool changed = before == nullptr;
        for (size_t p = 0; p < r.childFields.size() && !changed; ++p) {
            const FieldDecl &f = d.decl->fields[size_t(r.childFields[p])];
            changed = std::memcmp(record + f.offset, before + f.offset, size_t(f.size)) != 0;
        }
        if (!changed)
            continue;
        if (!foundKey(*d.decl, r, record))
            continue;   // a 0 or blank reference names nothing
        const FileDecl *parent = &original(*r.parent);
        const QByteArray seen = QByteArray::fromRawData(t_key.constData(), t_key.size());
        if (const auto kept = t_found.found.constFind(parent); kept != t_found.found.constEnd() && kept->contains(seen))
            continue;
        Statement q = d.cached(RecordFile::Private::sqlCode(RecordFile::Private::ReferenceFound, int(i)), [&] {
            const QByteArray table = tableOf(*r.parent);
            if (table.isEmpty())
                return QByteArray();
            QByteArray sql = "SELECT 1 FROM " + table + " WHERE ";
            for (size_t p = 0; p < r.parentFields.size(); ++p) {
                const FieldDecl &f = r.parent->fields[size_t(r.parentFields[p])];
                sql += (p ? " AND " : "") + records::quoteIdentifier(f.column);
                if (f.type == FieldType::String)
                    sql += QByteArray(" COLLATE ") + records::NoCaseCollation;
                sql += " = ?" + QByteArray::number(qulonglong(p + 1));
            }
            return sql + " LIMIT 1";
        });
        if (!q)
            continue;   // the parent's table is not made yet: nothing of it can be gone
        for (size_t p = 0; p < r.childFields.size(); ++p)
            records::bindField(q.get(), int(p) + 1, d.decl->fields[size_t(r.childFields[p])], record);
        const int rc = sqlite3_step(q.get());
        if (rc == SQLITE_ROW) {
            if (c.inTransaction()) {
                if (t_found.kept >= FoundReferences::MostKept) {
                    t_found.found.clear();
                    t_found.kept = 0;
                }
                QSet<QByteArray> &ofParent = t_found.found[parent];
                const qsizetype before = ofParent.size();
                ofParent.insert(QByteArray(t_key.constData(), t_key.size()));   // a copy of its own
                t_found.kept += int(ofParent.size() - before);
            }
            continue;
        }
        if (rc != SQLITE_DONE)
            return d.failDatabase();
        d.referenceGone = int(i);
        QByteArray copy;
        return d.fail(fileerror::ReferenceGone,
                      referenceGoneText(*d.decl, r, record, knownRecord(d, r, record, &copy)));
    }
    return true;
}

} // namespace

ReferencesNotChecked::ReferencesNotChecked()
{
    ++t_rulesWriting;
}

ReferencesNotChecked::~ReferencesNotChecked()
{
    --t_rulesWriting;
}

namespace {

// The highest number `key` has given or holds for the buffer's leading components (see
// primeAutoNumber()).
bool highestNumber(RecordFile::Private &d, int key, qint64 *highest)
{
    const KeyDecl &k = d.decl->keys[size_t(key)];
    const int leading = int(k.components.size()) - 1;
    const int last = k.components.back().field;
    const bool own = leading == 0 && key == records::ownNumberKey(*d.decl);
    // The number this file just gave in this transaction, nothing written to the file since.
    if (own && d.lastGiven.number > 0 && d.stillMarked(d.lastGiven.mark)) {
        *highest = d.lastGiven.number;
        return true;
    }
    Statement q = d.cached(RecordFile::Private::sqlCode(RecordFile::Private::AutoNumber, key), [&] {
        QByteArray sql = "SELECT " + d.column(last) + " FROM " + d.table;
        if (leading > 0)
            sql += " WHERE " + d.equalities(key, leading, 1);
        return sql + " ORDER BY " + d.column(last) + " DESC LIMIT 1";
    });
    if (!q)
        return d.failDatabase();
    for (int c = 0; c < leading; ++c)
        records::bindValue(q.get(), c + 1,
                           records::encodeField(d.decl->fields[size_t(k.components[size_t(c)].field)], d.buf));
    const int rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return d.failDatabase();
    *highest = rc == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
    sqlite3_reset(q.get());
    // A file's own number is never given twice: not even the highest, once its record is gone.
    if (own) {
        qint64 given = 0;
        if (!highestGiven(d, &given))
            return false;
        *highest = std::max(*highest, given);
    }
    return true;
}

} // namespace

bool RecordFile::primeAutoNumber(int key)
{
    if (!d->requireOpen())
        return false;
    qint64 highest = 0;
    if (!highestNumber(*d, key, &highest))
        return false;
    const FieldDecl &field = d->decl->fields[size_t(d->decl->keys[size_t(key)].components.back().field)];
    if (highest >= highestOf(field))
        return d->fail(fileerror::SystemError, QStringLiteral("No number is left for %1").arg(field.name));
    Value next;
    next.i = highest + 1;
    records::decodeField(field, next, d->buf);
    return true;
}

namespace {

// Whether the stored record at the current position is still the one last read or written, every
// field and the memo (another station may have changed or deleted it, or added another record that
// took its position); ChangedByOther when not. Inside the write's transaction, so that the answer
// holds for the write that follows.
bool storedAsRead(RecordFile::Private &d)
{
    Statement q = d.cached(RecordFile::Private::sqlCode(RecordFile::Private::SelectRowid), [&] {
        return "SELECT " + d.selectList + " FROM " + d.table + " WHERE rowid = ?1";
    });
    if (!q)
        return d.failDatabase();
    sqlite3_bind_int64(q.get(), 1, d.current);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE)
        return d.fail(fileerror::ChangedByOther);
    if (rc != SQLITE_ROW)
        return d.failDatabase();
    QByteArray stored(d.decl->recordSize, '\0');
    auto *sb = reinterpret_cast<unsigned char *>(stored.data());
    for (size_t f = 0; f < d.decl->fields.size(); ++f)
        records::decodeColumn(d.decl->fields[f], q.get(), int(f) + 1, sb);
    QByteArray storedMemo;
    if (!d.decl->memo.name.isEmpty())
        storedMemo = records::decodeMemo(d.decl->memo, q.get(), int(d.decl->fields.size()) + 1);
    if (stored != d.saved || storedMemo != d.savedMemo)
        return d.fail(fileerror::ChangedByOther);
    return true;
}

// Finds which unique key refuses the buffer (another record than `self` holds its values).
int findDuplicate(RecordFile::Private &p, qint64 self)
{
    for (size_t k = 0; k < p.decl->keys.size(); ++k) {
        const KeyDecl &key = p.decl->keys[k];
        if (!key.unique)
            continue;
        Statement q = p.cached(RecordFile::Private::sqlCode(RecordFile::Private::Duplicate, int(k)), [&] {
            return "SELECT rowid FROM " + p.table + " WHERE "
                   + p.equalities(int(k), int(key.components.size()), 2) + " AND rowid <> ?1 LIMIT 1";
        });
        if (!q)
            continue;
        sqlite3_bind_int64(q.get(), 1, self);
        for (size_t c = 0; c < key.components.size(); ++c)
            records::bindValue(q.get(), int(c) + 2,
                               records::encodeField(p.decl->fields[size_t(key.components[c].field)], p.buf));
        if (sqlite3_step(q.get()) == SQLITE_ROW)
            return int(k);
    }
    return -1;
}

} // namespace

namespace {

bool addRecord(RecordFile &file, int autoNumberKey, bool keepNew)
{
    RecordFile::Private &d = file.internals();
    d.duplicate = -1;
    d.referenceGone = -1;
    if (!d.requireWritable())
        return false;
    if (d.decl->kind == FileKind::TextLine)
        return d.addLine();
    Connection &c = *d.connection;
    const int ownKey = records::ownNumberKey(*d.decl);
    WriteScope scope(c);
    if (autoNumberKey >= 0 || ownKey >= 0 || !referencesOf(*d.decl).empty()) {
        if (!scope.begin())
            return d.failDatabase();
    }
    if (autoNumberKey >= 0) {
        // A number in the buffer that was never given is kept (one shown on a form); else the next.
        const QByteArray entered(reinterpret_cast<const char *>(d.buf), d.decl->recordSize);
        const qint64 number = numberIn(d, autoNumberKey, d.buf);
        if (!file.primeAutoNumber(autoNumberKey))
            return false;
        if (keepNew && number > 0 && number >= numberIn(d, autoNumberKey, d.buf))
            std::memcpy(d.buf, entered.constData(), size_t(entered.size()));
    }
    if (!referencesOnFile(d, d.buf))
        return false;
    {
        Statement q = d.cached(RecordFile::Private::sqlCode(RecordFile::Private::Insert), [&] { return d.insertSql(1); });
        if (!q)
            return d.failDatabase();
        if (!bindRecord(q.get(), *d.decl, d.buf, d.memo))
            return d.fail(fileerror::SystemError, invalidValueText());
        if (sqlite3_step(q.get()) != SQLITE_DONE) {
            if (c.lastResult() == SQLITE_CONSTRAINT_UNIQUE) {
                d.duplicate = findDuplicate(d, 0);
                return d.fail(fileerror::DuplicateKey);
            }
            return d.failDatabase();
        }
    }
    const qint64 rowid = sqlite3_last_insert_rowid(c.db());
    if (ownKey >= 0 && !noteGiven(d, numberIn(d, ownKey, d.buf)))
        return false;
    QString commitError;
    if (!scope.commit(&commitError))
        return d.fail(fileerror::SystemError, commitError);
    noteWritten(d);
    d.lastGiven = {autoNumberKey >= 0 && autoNumberKey == ownKey ? numberIn(d, ownKey, d.buf) : 0, d.tableMark()};
    d.current = rowid;
    d.saved = QByteArray(reinterpret_cast<const char *>(d.buf), d.decl->recordSize);
    d.savedMemo = d.memo;
    d.noteVerified();
    d.succeed();
    return true;
}

} // namespace

bool RecordFile::add(int autoNumberKey)
{
    return addRecord(*this, autoNumberKey, false);
}

bool RecordFile::addKeepingNumber(int autoNumberKey)
{
    return addRecord(*this, autoNumberKey, true);
}

bool RecordFile::addRecords(const unsigned char *records, size_t count)
{
    d->duplicate = -1;
    if (!d->requireWritable())
        return false;
    if (d->decl->kind == FileKind::TextLine)
        return d->fail(fileerror::AccessDenied);
    if (count == 0) {
        d->succeed();
        return true;
    }
    Connection &c = *d->connection;
    WriteScope scope(c);
    if (!scope.begin())
        return d->failDatabase();
    // Rows go in by statements of a fixed number of them, which open the table and its indexes
    // once per statement instead of once per record; the last few go one by one.
    const int columns = d->columnCount();
    const int variables = sqlite3_limit(c.db(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    const size_t perStatement = size_t(std::clamp(variables / columns, 1, 256));
    const size_t size = d->decl->recordSize;
    const QByteArray noMemo;
    // What they refer to is on file; the highest own number among them is kept as given.
    const int ownKey = records::ownNumberKey(*d->decl);
    qint64 highest = 0;
    for (size_t r = 0; r < count; ++r) {
        if (!referencesOnFile(*d, records + r * size))
            return false;
        if (ownKey >= 0)
            highest = std::max(highest, numberIn(*d, ownKey, records + r * size));
    }
    if (ownKey >= 0 && !noteGiven(*d, highest))
        return false;
    auto insert = [&](Statement &q, size_t from, size_t rows) {
        for (size_t r = 0; r < rows; ++r)
            if (!bindRecord(q.get(), *d->decl, records + (from + r) * size, noMemo, int(r) * columns + 1))
                return d->fail(fileerror::SystemError, invalidValueText());
        const int rc = sqlite3_step(q.get());
        noteWritten(*d);
        if (rc != SQLITE_DONE)
            return c.lastResult() == SQLITE_CONSTRAINT_UNIQUE ? d->fail(fileerror::DuplicateKey) : d->failDatabase();
        sqlite3_reset(q.get());
        return true;
    };
    size_t from = 0;
    if (count >= perStatement) {
        Statement many = d->cached(Private::sqlCode(Private::InsertMany, -1, quint32(perStatement)),
                                   [&] { return d->insertSql(int(perStatement)); });
        if (!many)
            return d->failDatabase();
        for (; count - from >= perStatement; from += perStatement)
            if (!insert(many, from, perStatement))
                return false;
    }
    if (from < count) {
        Statement one = d->cached(Private::sqlCode(Private::Insert), [&] { return d->insertSql(1); });
        if (!one)
            return d->failDatabase();
        for (; from < count; ++from)
            if (!insert(one, from, 1))
                return false;
    }
    QString commitError;
    if (!scope.commit(&commitError))
        return d->fail(fileerror::SystemError, commitError);
    d->succeed();
    return true;
}

namespace {

// The statement that writes the fields `changed` (and the memo, when `memo`) of the record at
// the rowid bound after them, made once per set of fields for the file.
Statement partialUpdate(RecordFile::Private &d, const std::vector<int> &changed, bool memo)
{
    thread_local QByteArray key;
    key.resize(0);
    for (const int f : changed)
        key.append(reinterpret_cast<const char *>(&f), qsizetype(sizeof f));
    if (memo)
        key.append('\1');
    if (const auto found = d.partialUpdates.constFind(key); found != d.partialUpdates.constEnd())
        return Statement(found.value());
    QByteArrayList sets;
    for (const int f : changed)
        sets << d.column(f) + " = ?" + QByteArray::number(sets.size() + 1);
    if (memo) {
        const QString &m = d.decl->memo.name;
        sets << records::quoteIdentifier(m.mid(m.indexOf(QLatin1Char(':')) + 1)) + " = ?"
                    + QByteArray::number(sets.size() + 1);
    }
    Statement q = d.connection->prepare("UPDATE " + d.table + " SET " + sets.join(", ") + " WHERE rowid = ?"
                                        + QByteArray::number(sets.size() + 1));
    if (q)
        d.partialUpdates.insert(key, q.get());
    return q;
}

} // namespace

bool RecordFile::put()
{
    d->duplicate = -1;
    if (!d->requireWritable())
        return false;
    if (d->decl->kind == FileKind::TextLine)
        return d->fail(fileerror::AccessDenied);
    if (d->current == 0)
        return d->fail(fileerror::NoRecord);
    Connection &c = *d->connection;
    WriteScope scope(c);
    if (!scope.begin())
        return d->failDatabase();
    // A record read or written in this transaction with nothing written to its table since is
    // stored as read: no other connection writes while the transaction runs.
    if (!d->savedStillStored() && !storedAsRead(*d))
        return false;
    const auto *before = reinterpret_cast<const unsigned char *>(d->saved.constData());
    if (!referencesOnFile(*d, d->buf, before))
        return false;
    if (const int ownKey = records::ownNumberKey(*d->decl);
        ownKey >= 0 && numberIn(*d, ownKey, d->buf) != numberIn(*d, ownKey, before)
        && !noteGiven(*d, numberIn(*d, ownKey, d->buf)))
        return false;
    // Only the fields that differ from the record read are written, so that SQLite keeps the
    // keys of the others as they are (a total written into a line of many keys touches the keys
    // that hold it only). With nothing changed the whole record is written, as it always was.
    std::vector<int> changed;
    for (size_t f = 0; f < d->decl->fields.size(); ++f) {
        const FieldDecl &fd = d->decl->fields[f];
        if (std::memcmp(d->buf + fd.offset, d->saved.constData() + fd.offset, size_t(fd.size)) != 0)
            changed.push_back(int(f));
    }
    if (!changed.empty())
        forgetFound(*d, &changed);
    const bool memoChanged = !d->decl->memo.name.isEmpty() && d->memo != d->savedMemo;
    const int p = changed.empty() && !memoChanged ? int(d->decl->fields.size()) + (d->decl->memo.name.isEmpty() ? 1 : 2)
                                                  : int(changed.size()) + (memoChanged ? 2 : 1);
    {
        Statement q = !changed.empty() || memoChanged ? partialUpdate(*d, changed, memoChanged)
                                                      : d->cached(Private::sqlCode(Private::Update), [&] {
            QByteArray sql = "UPDATE " + d->table + " SET ";
            int n = 1;
            for (size_t f = 0; f < d->decl->fields.size(); ++f)
                sql += (f ? ", " : "") + d->column(int(f)) + " = ?" + QByteArray::number(n++);
            if (!d->decl->memo.name.isEmpty()) {
                const QString &m = d->decl->memo.name;
                sql += ", " + records::quoteIdentifier(m.mid(m.indexOf(QLatin1Char(':')) + 1))
                       + " = ?" + QByteArray::number(n++);
            }
            return sql + " WHERE rowid = ?" + QByteArray::number(n);
        });
        if (!q)
            return d->failDatabase();
        bool valid = true;
        if (changed.empty() && !memoChanged) {
            valid = bindRecord(q.get(), *d->decl, d->buf, d->memo);
        } else {
            int n = 1;
            for (const int f : changed)
                records::bindField(q.get(), n++, d->decl->fields[size_t(f)], d->buf, &valid);
            if (memoChanged)
                records::bindValue(q.get(), n++, records::encodeMemo(d->decl->memo, d->memo));
        }
        if (!valid)
            return d->fail(fileerror::SystemError, invalidValueText());
        sqlite3_bind_int64(q.get(), p, d->current);
        if (sqlite3_step(q.get()) != SQLITE_DONE) {
            if (c.lastResult() == SQLITE_CONSTRAINT_UNIQUE) {
                d->duplicate = findDuplicate(*d, d->current);
                return d->fail(fileerror::DuplicateKey);
            }
            return d->failDatabase();
        }
    }
    QString commitError;
    if (!scope.commit(&commitError))
        return d->fail(fileerror::SystemError, commitError);
    noteWritten(*d);
    d->saved = QByteArray(reinterpret_cast<const char *>(d->buf), d->decl->recordSize);
    d->savedMemo = d->memo;
    d->noteVerified();
    d->succeed();
    return true;
}

bool RecordFile::stillAsRead()
{
    if (!d->requireOpen())
        return false;
    if (d->decl->kind == FileKind::TextLine)
        return d->fail(fileerror::AccessDenied);
    if (d->current == 0)
        return d->fail(fileerror::NoRecord);
    if (!storedAsRead(*d))
        return false;
    d->succeed();
    return true;
}

bool RecordFile::putField(int field, const std::vector<qint64> &positions)
{
    d->duplicate = -1;
    if (!d->requireWritable())
        return false;
    if (d->decl->kind == FileKind::TextLine)
        return d->fail(fileerror::AccessDenied);
    Q_ASSERT(field >= 0 && field < int(d->decl->fields.size()));
    if (positions.empty()) {
        d->succeed();
        return true;
    }
    Connection &c = *d->connection;
    WriteScope scope(c);
    if (!scope.begin())
        return d->failDatabase();
    const std::vector<int> written{field};
    forgetFound(*d, &written);
    const records::Value value = records::encodeField(d->decl->fields[size_t(field)], d->buf);
    // A statement's outcome: false, with the error set, when it failed or wrote fewer records
    // than `count` (one is gone).
    const auto wrote = [&](sqlite3_stmt *q, qint64 count) {
        const int rc = sqlite3_step(q);
        noteWritten(*d);
        if (rc != SQLITE_DONE)
            return c.lastResult() == SQLITE_CONSTRAINT_UNIQUE ? d->fail(fileerror::DuplicateKey) : d->failDatabase();
        if (sqlite3_changes64(c.db()) != sqlite3_int64(count))
            return d->fail(fileerror::NotFound);
        sqlite3_reset(q);
        return true;
    };
    // Records marked as they were added (an export's, oldest first) lie mostly in runs of
    // consecutive positions: a run of at least MinRun is written by one statement over its range,
    // the others by lists of positions.
    constexpr size_t MinRun = 8;
    std::vector<qint64> sorted(positions);
    std::sort(sorted.begin(), sorted.end());
    std::vector<qint64> apart;
    for (size_t from = 0; from < sorted.size();) {
        size_t to = from + 1;
        while (to < sorted.size() && sorted[to] == sorted[to - 1] + 1)
            ++to;
        if (to - from < MinRun) {
            apart.insert(apart.end(), sorted.begin() + qsizetype(from), sorted.begin() + qsizetype(to));
        } else {
            Statement range = d->cached(Private::sqlCode(Private::FieldOverRange, -1, quint32(field)), [&] {
                return "UPDATE " + d->table + " SET " + d->column(field) + " = ?1 WHERE rowid BETWEEN ?2 AND ?3";
            });
            if (!range)
                return d->failDatabase();
            records::bindValue(range.get(), 1, value);
            sqlite3_bind_int64(range.get(), 2, sorted[from]);
            sqlite3_bind_int64(range.get(), 3, sorted[to - 1]);
            if (!wrote(range.get(), qint64(to - from)))
                return false;
        }
        from = to;
    }
    // The others as JSON arrays of a fixed number each, one statement per chunk, so that SQLite's
    // work per statement (the text and its index of values) stays the same whatever the number
    // of records.
    constexpr size_t Chunk = 50000;
    if (!apart.empty()) {
        Statement q = c.prepare("UPDATE " + d->table + " SET " + d->column(field)
                                + " = ? WHERE rowid IN (SELECT value FROM json_each(?))");
        if (!q)
            return d->failDatabase();
        records::bindValue(q.get(), 1, value);
        QByteArray list;
        for (size_t from = 0; from < apart.size(); from += Chunk) {
            const size_t to = std::min(apart.size(), from + Chunk);
            list.clear();
            list += '[';
            for (size_t i = from; i < to; ++i) {
                if (i > from)
                    list += ',';
                list += QByteArray::number(apart[i]);
            }
            list += ']';
            sqlite3_bind_text(q.get(), 2, list.constData(), int(list.size()), SQLITE_STATIC);
            if (!wrote(q.get(), qint64(to - from)))
                return false;
        }
    }
    QString commitError;
    if (!scope.commit(&commitError))
        return d->fail(fileerror::SystemError, commitError);
    d->succeed();
    return true;
}

bool RecordFile::remove()
{
    if (!d->requireWritable())
        return false;
    if (d->decl->kind == FileKind::TextLine)
        return d->fail(fileerror::AccessDenied);
    if (d->current == 0)
        return d->fail(fileerror::NoRecord);
    Connection &c = *d->connection;
    WriteScope scope(c);
    if (!scope.begin())
        return d->failDatabase();
    if (!storedAsRead(*d))
        return false;
    {
        Statement q = d->cached(Private::sqlCode(Private::Delete),
                                [&] { return "DELETE FROM " + d->table + " WHERE rowid = ?1"; });
        if (!q)
            return d->failDatabase();
        sqlite3_bind_int64(q.get(), 1, d->current);
        if (sqlite3_step(q.get()) != SQLITE_DONE)
            return d->failDatabase();
        if (sqlite3_changes(c.db()) == 0)
            return d->fail(fileerror::NotFound);
    }
    forgetFound(*d);
    // A number goes with its record and is not given again, not even to a record its own window
    // wrote early and takes back: once on file it may be named by a record of another window or
    // station (a line a reconciliation's form linked, a child another station chose it for), which
    // the next record under that number would silently take over.
    QString commitError;
    if (!scope.commit(&commitError))
        return d->fail(fileerror::SystemError, commitError);
    noteWritten(*d);
    d->current = 0;
    d->succeed();
    return true;
}

bool RecordFile::empty()
{
    if (!d->requireWritable())
        return false;
    if (d->decl->kind == FileKind::TextLine) {
        if (!d->lines->truncate())
            return d->fail(fileerror::SystemError, d->lines->errorText());
        d->succeed();
        return true;
    }
    if (!d->connection->exec(("DELETE FROM " + d->table).constData()))
        return d->failDatabase();
    forgetFound(*d);
    noteWritten(*d);
    d->current = 0;
    d->succeed();
    return true;
}

bool RecordFile::rebuildKeys()
{
    return buildAllKeys(*this, {}) == KeyBuildResult::Built;
}

void RecordFile::stream()
{
    if (!d->isOpen || d->streaming || d->decl->kind == FileKind::TextLine)
        return;
    d->streaming = true;
    d->connection->exec("PRAGMA synchronous=NORMAL");
}

bool RecordFile::flush()
{
    if (!d->isOpen)
        return d->fail(fileerror::NotOpen);
    if (d->decl->kind == FileKind::TextLine)
        return d->lines->flush() || d->fail(fileerror::SystemError, d->lines->errorText());
    if (!d->streaming)
        return true;
    d->streaming = false;
    // Back to durable commits; the checkpoint writes what the stream left in the log to disk.
    d->connection->exec("PRAGMA synchronous=FULL");
    if (!d->connection->inTransaction())
        d->connection->exec("PRAGMA wal_checkpoint(PASSIVE)");
    return true;
}

qint64 RecordFile::records()
{
    if (!d->requireOpen())
        return -1;
    if (d->decl->kind == FileKind::TextLine)
        return d->countLines();
    Statement q = d->cached(Private::sqlCode(Private::Count),
                            [&] { return "SELECT count(*) FROM " + d->table; });
    if (!q || sqlite3_step(q.get()) != SQLITE_ROW) {
        d->failDatabase();
        return -1;
    }
    d->succeed();
    return sqlite3_column_int64(q.get(), 0);
}

} // namespace rt
