// Keyset reads of RecordFile: next() and previous() go on from the key values of the last
// record read, so no cursor stays open between calls (nor across a yield).
//
// For a key (c1..cn) and the cursor's values (v1..vm) the records after them are, in key order,
// the rows of these levels, deepest first:
//   level n+1: c1..cn = v1..vn and rowid beyond the cursor's   (equal keys in insertion order)
//   level k:   c1..c(k-1) = v1..v(k-1) and ck beyond vk          for k = m down to 1
// "Beyond" is > for an ascending component read forward and < otherwise. Where every component
// runs the same way and none is text, levels 1..m together are one row-value range,
// (c1..cm) > (v1..vm), after the rowid level's own query; otherwise each level is a query of its
// own. Either way each query is a range on the key's index, so a read costs the same wherever it
// lies in the file.
//
// Read-ahead: a query reads not one row but a batch, one row for the first read after the cursor
// is placed (a lookup), then twice as many at each read up to about a thousand as a loop goes on
// (a loop over a note's few lines reads no page of the notes after it); a loop that knows how
// many rows it wants (readAhead) reads them with its first query; next() and
// previous() hand the rows out one by one. The batch is used only while the stored data is as it
// was when it was read (Connection::stamp: no write through this connection, no commit by
// another), so a loop never reads a row that is no longer there; otherwise the read starts again
// from the cursor, which is always the record last handed out. No statement stays open after a
// call returns.
#include <algorithm>
#include <cstring>

#include <sqlite3.h>

#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

using records::Statement;

RecordFile::Private::Step RecordFile::Private::fill(sqlite3_stmt *stmt, int key, bool forward)
{
    ReadAhead &a = ahead;
    a.key = key;
    a.forward = forward;
    a.count = a.next = 0;
    const size_t size = size_t(decl->recordSize);
    const bool withMemo = !decl->memo.name.isEmpty();
    const int fieldCount = int(decl->fields.size());
    const FieldDecl *fields = decl->fields.data();
    const KeyComponent *components = key >= 0 ? decl->keys[size_t(key)].components.data() : nullptr;
    const size_t keyParts = key >= 0 ? decl->keys[size_t(key)].components.size() : 0;
    a.keyParts = int(keyParts);
    ++a.queries;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const size_t i = size_t(a.count++);
        if (a.rowids.size() <= i) {
            // Room for the whole batch at once; kept for later batches.
            const size_t rows = qMax(i + 1, size_t(a.limit));
            a.rowids.resize(rows);
            if (withMemo)
                a.memos.resize(rows);
        }
        if (a.keyValues.size() < (i + 1) * keyParts)
            a.keyValues.resize(qMax(i + 1, size_t(a.limit)) * keyParts);
        if (size_t(a.records.size()) < size * (i + 1))
            a.records.resize(qsizetype(size * qMax(i + 1, size_t(a.limit))));
        auto *rec = reinterpret_cast<unsigned char *>(a.records.data()) + size * i;
        a.rowids[i] = sqlite3_column_int64(stmt, 0);
        for (int f = 0; f < fieldCount; ++f)
            records::decodeColumn(fields[f], stmt, f + 1, rec);
        if (withMemo)
            a.memos[i] = records::decodeMemo(decl->memo, stmt, fieldCount + 1);
        records::Value *values = a.keyValues.data() + i * keyParts;
        for (size_t c = 0; c < keyParts; ++c)
            records::columnValue(stmt, components[c].field + 1, &values[c]);
    }
    if (rc != SQLITE_DONE) {
        failDatabase();
        a.count = 0;
        return Step::Error;
    }
    return a.count > 0 ? Step::Found : Step::None;
}

// Makes the next row read ahead the current record and the cursor.
void RecordFile::Private::takeAhead()
{
    ReadAhead &a = ahead;
    const int i = a.next++;
    const size_t size = size_t(decl->recordSize);
    const char *rec = a.records.constData() + size * size_t(i);
    std::memcpy(buf, rec, size);
    current = a.rowids[size_t(i)];
    // The copy put() compares against; reused when nothing else shares it.
    if (saved.size() == qsizetype(size) && saved.isDetached())
        std::memcpy(saved.data(), rec, size);
    else
        saved = QByteArray(rec, qsizetype(size));
    if (!decl->memo.name.isEmpty()) {
        memo = a.memos[size_t(i)];
        savedMemo = memo;
    }
    cursorKey = a.key;
    cursorRowid = current;
    // Each row is handed out once: its values go to the cursor, and the cursor's earlier ones
    // (their room) to the batch.
    const auto values = a.keyValues.begin() + ptrdiff_t(i) * a.keyParts;
    cursorValues.resize(size_t(a.keyParts));
    std::swap_ranges(values, values + a.keyParts, cursorValues.begin());
    cursorMode = AtRecord;
}

RecordFile::Private::Step RecordFile::Private::readStep(int key, bool forward, int eq,
                                                        bool rowidLevel, bool inclusive, int limit)
{
    const int param = 1 + (key >= 0 ? eq : 0);
    const quint32 variant = quint32(forward) | quint32(rowidLevel) << 1 | quint32(inclusive) << 2
                            | quint32(eq) << 3;
    Statement q = cached(sqlCode(KeysetStep, key, variant), [&] {
        QByteArray where;
        if (key >= 0)
            where = equalities(key, eq, 1);
        if (rowidLevel) {
            const char *op = forward ? (inclusive ? " >= " : " > ") : (inclusive ? " <= " : " < ");
            where += (where.isEmpty() ? "" : " AND ") + QByteArray("rowid") + op + '?'
                     + QByteArray::number(param);
        } else {
            // Beyond the cursor's value of component eq (inclusive: equal or beyond).
            const bool descending = decl->keys[size_t(key)].components[size_t(eq)].descending;
            const bool up = forward != descending;
            const char *op = inclusive ? (up ? " >= ?" : " <= ?") : (up ? " > ?" : " < ?");
            where += (where.isEmpty() ? "" : " AND ") + keyExpr(key, eq) + op
                     + QByteArray::number(param);
        }
        QByteArray sql = "SELECT " + selectList + " FROM " + table;
        if (!where.isEmpty())
            sql += " WHERE " + where;
        return sql + orderBy(key, forward) + " LIMIT ?" + QByteArray::number(param + 1);
    });
    if (!q) {
        failDatabase();
        return Step::Error;
    }
    bindKeyValues(q.get(), key, eq, 1);
    if (rowidLevel)
        sqlite3_bind_int64(q.get(), param, cursorRowid);
    else
        records::bindValue(q.get(), param, cursorValues[size_t(eq)]);
    sqlite3_bind_int(q.get(), param + 1, limit);
    return fill(q.get(), key, forward);
}

RecordFile::Private::Step RecordFile::Private::readRange(int key, bool forward, int m,
                                                         bool withRowid, bool inclusive, int limit)
{
    const KeyDecl &k = decl->keys[size_t(key)];
    const bool up = forward != k.components[0].descending;
    const quint32 variant = quint32(forward) | quint32(withRowid) << 1 | quint32(inclusive) << 2
                            | quint32(m) << 3;
    const int terms = m + (withRowid ? 1 : 0);
    Statement q = cached(sqlCode(KeysetRange, key, variant), [&] {
        QByteArray left;
        QByteArray right;
        for (int c = 0; c < terms; ++c) {
            left += (c ? ", " : "") + (c < m ? keyExpr(key, c) : QByteArray("rowid"));
            right += (c ? ", ?" : "?") + QByteArray::number(c + 1);
        }
        const char *op = up ? (inclusive ? " >= " : " > ") : (inclusive ? " <= " : " < ");
        if (terms > 1) {
            left = '(' + left + ')';
            right = '(' + right + ')';
        }
        return "SELECT " + selectList + " FROM " + table + " WHERE " + left + op + right
               + orderBy(key, forward) + " LIMIT ?" + QByteArray::number(terms + 1);
    });
    if (!q) {
        failDatabase();
        return Step::Error;
    }
    bindKeyValues(q.get(), key, m, 1);
    if (withRowid)
        sqlite3_bind_int64(q.get(), m + 1, cursorRowid);
    sqlite3_bind_int(q.get(), terms + 1, limit);
    return fill(q.get(), key, forward);
}

RecordFile::Private::Step RecordFile::Private::readFirst(int key, bool forward, int limit)
{
    Statement q = cached(sqlCode(KeysetFirst, key, quint32(forward)), [&] {
        return "SELECT " + selectList + " FROM " + table + orderBy(key, forward) + " LIMIT ?1";
    });
    if (!q) {
        failDatabase();
        return Step::Error;
    }
    sqlite3_bind_int(q.get(), 1, limit);
    return fill(q.get(), key, forward);
}

bool RecordFile::Private::read(bool forward)
{
    if (!requireOpen())
        return false;
    if (decl->kind == FileKind::TextLine)
        return forward ? nextLine() : fail(fileerror::NoRecord);
    if (cursorMode == Unset) {
        cursorKey = -1;
        cursorMode = Start;
    }
    const int key = cursorKey;

    // The rows read ahead, while nothing has changed since.
    records::Connection::Stamp now;
    const bool canTell = connection->stamp(&now);
    if (ahead.next < ahead.count) {
        if (canTell && ahead.key == key && ahead.forward == forward && cursorMode == AtRecord
            && now == ahead.stamp) {
            takeAhead();
            succeed();
            return true;
        }
        // Dropped by a write or by a turn: start small again.
        ahead.limit = ReadAhead::FirstLimit;
    }
    ahead.count = ahead.next = 0;
    const int limit = canTell ? ahead.limit : 1;
    if (canTell)
        ahead.stamp = now;

    const int n = key >= 0 ? int(decl->keys[size_t(key)].components.size()) : 0;
    Step step = Step::None;
    if (cursorMode == Start) {
        step = readFirst(key, forward, limit);
    } else {
        const int m = int(cursorValues.size());
        const bool withRowid = cursorMode == AtRecord || cursorMode == AtPosition;
        // Equal keys of a unique key cannot follow each other: no rowid level.
        const bool rowidLevel = withRowid
                                && (key < 0 || !decl->keys[size_t(key)].unique
                                    || cursorMode == AtPosition);
        // Row values only over plain columns: SQLite serves a row-value range from an index
        // only when its terms are bare columns, and a text component carries its collation.
        bool oneWay = key >= 0 && m > 0;
        for (int c = 0; oneWay && c < n; ++c) {
            const KeyComponent &kc = decl->keys[size_t(key)].components[size_t(c)];
            oneWay = kc.descending == decl->keys[size_t(key)].components[0].descending
                     && decl->fields[size_t(kc.field)].type != FieldType::String;
        }
        if (key < 0) {
            if (withRowid)
                step = readStep(key, forward, 0, true, cursorMode == AtPosition, limit);
            else
                step = readFirst(key, forward, limit);
        } else if (oneWay) {
            // The rest of the record's equal keys first, then the range past them. One range
            // over the key and the rowid together would be a single query, but SQLite seeks it
            // on the key alone and then steps over every equal key before the record, so a loop
            // that writes between reads (and so reads again each time) would cost the square of
            // the number of equal keys.
            if (rowidLevel)
                step = readStep(key, forward, n, true, cursorMode == AtPosition, limit);
            if (step == Step::None)
                step = readRange(key, forward, m, false, cursorMode == AtValues, limit);
        } else {
            int level = m - 1;
            if (rowidLevel)
                step = readStep(key, forward, n, true, cursorMode == AtPosition, limit);
            else if (!withRowid && m == 0)
                step = readFirst(key, forward, limit);
            else if (!withRowid)   // the values' equal keys and those beyond the last value in one
                step = readStep(key, forward, level--, false, true, limit);
            for (; step == Step::None && level >= 0; --level)
                step = readStep(key, forward, level, false, false, limit);
        }
    }
    if (step == Step::Error)
        return false;
    if (step == Step::None)
        return fail(fileerror::NoRecord);
    if (canTell)
        ahead.limit = qMin(ahead.limit * 2, int(ReadAhead::MaxLimit));
    takeAhead();
    succeed();
    return true;
}

void RecordFile::set(int key)
{
    Q_ASSERT(key >= -1 && key < int(d->decl->keys.size()));
    d->dropReadAhead();
    d->cursorKey = key;
    d->cursorMode = Private::Start;
    d->cursorValues.clear();
    if (d->lines)
        d->lines->rewind();
}

void RecordFile::setFromBuffer(int key, int components)
{
    Q_ASSERT(key >= 0 && key < int(d->decl->keys.size()));
    const KeyDecl &k = d->decl->keys[size_t(key)];
    const int n = components < 0 ? int(k.components.size())
                                  : qMin(components, int(k.components.size()));
    d->dropReadAhead();
    d->cursorKey = key;
    d->cursorMode = Private::AtValues;
    d->cursorValues.clear();
    for (int c = 0; c < n; ++c)
        d->cursorValues.push_back(
            records::encodeField(d->decl->fields[size_t(k.components[size_t(c)].field)], d->buf));
}

bool RecordFile::setPosition(int key, qint64 position)
{
    if (!d->requireOpen())
        return false;
    Statement q = d->cached(Private::sqlCode(Private::SelectRowid), [&] {
        return "SELECT " + d->selectList + " FROM " + d->table + " WHERE rowid = ?1";
    });
    if (!q)
        return d->failDatabase();
    sqlite3_bind_int64(q.get(), 1, position);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE)
        return d->fail(fileerror::NotFound);
    if (rc != SQLITE_ROW)
        return d->failDatabase();
    d->dropReadAhead();
    d->keepCursorAt(key, q.get());
    d->cursorMode = Private::AtPosition;
    d->succeed();
    return true;
}

qint64 RecordFile::readQueries() const
{
    return d->ahead.queries;
}

void RecordFile::readAhead(int rows)
{
    d->ahead.limit = qBound(int(Private::ReadAhead::FirstLimit), rows, int(Private::ReadAhead::MaxLimit));
}

bool RecordFile::next()
{
    return d->read(true);
}

bool RecordFile::previous()
{
    return d->read(false);
}

void RecordFile::keepLookups(bool on)
{
    d->lookups.on = on;
    d->lookups.answers.clear();
}

namespace {

// The question a get() asks, as the kept answers' key.
QByteArray lookupQuestion(int key, int count, const std::vector<records::Value> &values)
{
    // Each value as its kind, then its number or its length and bytes, made in one allocation.
    qsizetype size = 2;
    for (const records::Value &v : values)
        size += 1 + qsizetype(sizeof(qint64)) + (v.kind == records::Value::Kind::Text || v.kind == records::Value::Kind::Blob
                                                     ? v.bytes.size()
                                                     : 0);
    QByteArray q;
    q.reserve(size);
    q.append(char(key)).append(char(count));
    for (const records::Value &v : values) {
        q.append(char(v.kind));
        if (v.kind == records::Value::Kind::Int) {
            q.append(reinterpret_cast<const char *>(&v.i), sizeof v.i);
        } else if (v.kind == records::Value::Kind::Real) {
            q.append(reinterpret_cast<const char *>(&v.r), sizeof v.r);
        } else {
            const qint64 length = v.bytes.size();
            q.append(reinterpret_cast<const char *>(&length), sizeof length).append(v.bytes);
        }
    }
    return q;
}

} // namespace

bool RecordFile::get(int key, int components)
{
    if (!d->requireOpen())
        return false;
    Q_ASSERT(key >= 0 && key < int(d->decl->keys.size()));
    const KeyDecl &k = d->decl->keys[size_t(key)];
    const int n = components < 0 ? int(k.components.size())
                                  : qMin(components, int(k.components.size()));
    std::vector<records::Value> values;
    values.reserve(size_t(n));
    for (int c = 0; c < n; ++c)
        values.push_back(records::encodeField(d->decl->fields[size_t(k.components[size_t(c)].field)], d->buf));

    // A kept answer, while nothing has changed since it was found.
    Private::KeptLookups &kept = d->lookups;
    QByteArray question;
    records::Connection::Stamp now;
    const bool keep = kept.on && d->decl->kind != FileKind::TextLine && d->connection->stamp(&now);
    if (keep) {
        // A write through this connection to another file leaves the answers as they were; a
        // commit by anyone, a write to this file and a rollback (which may undo such a write
        // that the answers saw) do not.
        const quint64 generation = writeGeneration();
        if (std::memcmp(now.wal, kept.stamp.wal, sizeof now.wal) != 0 || now.undone != kept.stamp.undone
            || generation != kept.generation) {
            kept.answers.clear();
            kept.stamp = now;
            kept.generation = generation;
        }
        question = lookupQuestion(key, n, values);
        const auto found = kept.answers.constFind(question);
        if (found != kept.answers.constEnd()) {
            if (found->rowid == 0)
                return d->fail(fileerror::NotFound);
            std::memcpy(d->buf, found->record.constData(), size_t(d->decl->recordSize));
            d->current = found->rowid;
            d->saved = found->record;
            d->memo = d->savedMemo = found->memo;
            d->succeed();
            return true;
        }
        if (kept.answers.size() >= Private::KeptLookups::MaxAnswers)
            kept.answers.clear();
    }

    Statement q = d->cached(Private::sqlCode(Private::Get, key, quint32(n)), [&] {
        return "SELECT " + d->selectList + " FROM " + d->table + " WHERE "
               + d->equalities(key, n, 1) + d->orderBy(key, true) + " LIMIT 1";
    });
    if (!q)
        return d->failDatabase();
    for (int c = 0; c < n; ++c)
        records::bindValue(q.get(), c + 1, values[size_t(c)]);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) {
        if (keep)
            kept.answers.insert(question, {});
        return d->fail(fileerror::NotFound);
    }
    if (rc != SQLITE_ROW)
        return d->failDatabase();
    d->takeRow(q.get());
    if (keep)
        kept.answers.insert(question, {d->current, d->saved, d->memo});
    d->succeed();
    return true;
}

bool RecordFile::getPosition(qint64 position)
{
    if (!d->requireOpen())
        return false;
    if (d->decl->kind == FileKind::TextLine)
        return d->fail(fileerror::NotFound);
    Statement q = d->cached(Private::sqlCode(Private::SelectRowid), [&] {
        return "SELECT " + d->selectList + " FROM " + d->table + " WHERE rowid = ?1";
    });
    if (!q)
        return d->failDatabase();
    sqlite3_bind_int64(q.get(), 1, position);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE)
        return d->fail(fileerror::NotFound);
    if (rc != SQLITE_ROW)
        return d->failDatabase();
    d->takeRow(q.get());
    d->succeed();
    return true;
}

bool RecordFile::getPosition(qint64 position, const QByteArray &record, bool asWritten)
{
    const QByteArray wanted = record;   // a copy: it may be the saved record that the read replaces
    const std::unique_ptr<State> before = saveState();
    if (!getPosition(position))
        return false;
    if (wanted.size() == d->decl->recordSize
        && sameRecord(*d->decl, d->buf, reinterpret_cast<const unsigned char *>(wanted.constData()), asWritten))
        return true;
    restoreState(*before);
    return d->fail(fileerror::NotFound);
}

bool RecordFile::getUnchanged(qint64 position, const QByteArray &record)
{
    const QByteArray wanted = record;   // a copy: it may be the saved record that the read replaces
    const std::unique_ptr<State> before = saveState();
    if (!getPosition(position))
        return false;
    const bool same = wanted.size() == d->decl->recordSize
                      && std::all_of(d->decl->fields.begin(), d->decl->fields.end(), [&](const FieldDecl &f) {
                             return std::memcmp(d->buf + f.offset, wanted.constData() + f.offset, size_t(f.size)) == 0;
                         });
    if (same)
        return true;
    restoreState(*before);
    return d->fail(fileerror::ChangedByOther);
}

namespace {

QByteArray linkedWhere(const RecordFile::Private &p, int key, const std::vector<int> &fields)
{
    QByteArray where;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Compare as the linking key compares the field, so a case-insensitive key finds
        // children whose code differs only in letter case.
        QByteArray expr = p.column(fields[i]);
        if (p.decl->fields[size_t(fields[i])].type == FieldType::String) {
            bool caseSensitive = false;
            if (key >= 0)
                caseSensitive = p.decl->keys[size_t(key)].caseSensitive;
            expr += caseSensitive ? " COLLATE BINARY" : QByteArray(" COLLATE ") + records::NoCaseCollation;
        }
        where += (i ? " AND " : "") + expr + " = ?" + QByteArray::number(int(i) + 1);
    }
    return where;
}

// Appends the current row of `stmt` (the select list) to the records read of `found`.
void keepLinkedRow(const FileDecl &decl, sqlite3_stmt *stmt, RecordFile::Private::LinkedRecords &found)
{
    const qsizetype size = decl.recordSize;
    const qsizetype at = found.records.size();
    found.records.resize(at + size);
    auto *rec = reinterpret_cast<unsigned char *>(found.records.data()) + at;
    found.rowids.push_back(sqlite3_column_int64(stmt, 0));
    for (size_t f = 0; f < decl.fields.size(); ++f)
        records::decodeColumn(decl.fields[f], stmt, int(f) + 1, rec);
    if (!decl.memo.name.isEmpty())
        found.memos.push_back(records::decodeMemo(decl.memo, stmt, int(decl.fields.size()) + 1));
}

} // namespace

bool RecordFile::findLinked(int key, const std::vector<int> &fields, const FileDecl &sourceDecl,
                            const unsigned char *source, const std::vector<int> &values,
                            std::vector<qint64> *positions)
{
    Private::LinkedRecords found;
    const bool ok = d->findLinked(key, fields, sourceDecl, source, values, &found);
    positions->swap(found.positions);
    return ok;
}

bool RecordFile::Private::findLinked(int key, const std::vector<int> &fields,
                                     const FileDecl &sourceDecl, const unsigned char *source,
                                     const std::vector<int> &values, LinkedRecords *found)
{
    *found = LinkedRecords();
    if (!requireOpen())
        return false;
    // Inside a transaction nobody else writes these rows before it ends, so they may be kept.
    found->kept = !sqlite3_get_autocommit(connection->db());
    Statement q = connection->prepare("SELECT " + (found->kept ? selectList : QByteArray("rowid"))
                                      + " FROM " + table + " WHERE " + linkedWhere(*this, key, fields)
                                      + " ORDER BY rowid");
    if (!q)
        return failDatabase();
    for (size_t i = 0; i < values.size(); ++i)
        records::bindValue(q.get(), int(i) + 1,
                           records::encodeField(sourceDecl.fields[size_t(values[i])], source));
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        found->positions.push_back(sqlite3_column_int64(q.get(), 0));
        if (found->kept && found->positions.size() <= LinkedRecords::Kept)
            keepLinkedRow(*decl, q.get(), *found);
    }
    if (rc != SQLITE_DONE)
        return failDatabase();
    found->to = found->kept ? qMin(found->positions.size(), LinkedRecords::Kept) : 0;
    succeed();
    return true;
}

bool RecordFile::Private::takeLinked(RecordFile &file, LinkedRecords &found, size_t i, bool written)
{
    Q_ASSERT(i < found.positions.size());
    const qint64 position = found.positions[i];
    if (!found.kept || written)
        return file.getPosition(position);
    if (!requireOpen())
        return false;
    if (i < found.from || i >= found.to) {
        // The next chunk of positions, read by one query.
        const size_t n = qMin(LinkedRecords::Chunk, found.positions.size() - i);
        Statement q = cached(sqlCode(SelectLinked), [&] {
            // Plain "?" parameters (1 to Chunk as they stand), as the child set query has.
            QByteArray in = "?";
            for (size_t p = 2; p <= LinkedRecords::Chunk; ++p)
                in += ", ?";
            return "SELECT " + selectList + " FROM " + table + " WHERE rowid IN (" + in
                   + ") ORDER BY rowid";
        });
        if (!q)
            return failDatabase();
        for (size_t p = 0; p < LinkedRecords::Chunk; ++p)
            sqlite3_bind_int64(q.get(), int(p) + 1, found.positions[i + qMin(p, n - 1)]);
        found.rowids.clear();
        found.records.clear();
        found.memos.clear();
        found.from = found.to = i;
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW)
            keepLinkedRow(*decl, q.get(), found);
        if (rc != SQLITE_DONE)
            return failDatabase();
        found.to = i + n;
    }
    const auto at = std::lower_bound(found.rowids.begin(), found.rowids.end(), position);
    if (at == found.rowids.end() || *at != position)
        return fail(fileerror::NotFound);
    const size_t row = size_t(at - found.rowids.begin());
    const qsizetype size = decl->recordSize;
    const char *rec = found.records.constData() + size * qsizetype(row);
    std::memcpy(buf, rec, size_t(size));
    current = position;
    saved = QByteArray(rec, size);
    if (!decl->memo.name.isEmpty()) {
        memo = found.memos[row];
        savedMemo = memo;
    }
    succeed();
    return true;
}

int RecordFile::anyLinked(int key, const std::vector<int> &fields, const FileDecl &sourceDecl,
                          const unsigned char *source, const std::vector<int> &values)
{
    if (!d->requireOpen())
        return -1;
    Statement q = d->connection->prepare("SELECT 1 FROM " + d->table + " WHERE "
                                         + linkedWhere(*d, key, fields) + " LIMIT 1");
    if (!q) {
        d->failDatabase();
        return -1;
    }
    for (size_t i = 0; i < values.size(); ++i)
        records::bindValue(q.get(), int(i) + 1,
                           records::encodeField(sourceDecl.fields[size_t(values[i])], source));
    const int rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        d->failDatabase();
        return -1;
    }
    return rc == SQLITE_ROW ? 1 : 0;
}

} // namespace rt
