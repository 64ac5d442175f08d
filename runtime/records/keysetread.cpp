// Keyset reads of RecordFile: each next() or previous() is one indexed query from the key values
// of the last record read, so no cursor stays open between calls (nor across a yield).
//
// For a key (c1..cn) and the cursor's values (v1..vm) the record after them is the first row,
// in key order, of the first of these queries that finds one:
//   level n+1: c1..cn = v1..vn and rowid beyond the cursor's   (equal keys in insertion order)
//   level k:   c1..c(k-1) = v1..v(k-1) and ck beyond vk          for k = m down to 1
// "Beyond" is > for an ascending component read forward and < otherwise. Each query is a range
// on the key's index, so a page costs the same wherever it lies in the file.
#include <sqlite3.h>

#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

using records::Statement;

RecordFile::Private::Step RecordFile::Private::readStep(int key, bool forward, int eq,
                                                        bool rowidLevel, bool inclusive)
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
        } else if (!inclusive) {
            const bool descending = decl->keys[size_t(key)].components[size_t(eq)].descending;
            const char *op = (forward != descending) ? " > ?" : " < ?";
            where += (where.isEmpty() ? "" : " AND ") + keyExpr(key, eq) + op
                     + QByteArray::number(param);
        }
        QByteArray sql = "SELECT " + selectList + " FROM " + table;
        if (!where.isEmpty())
            sql += " WHERE " + where;
        return sql + orderBy(key, forward) + " LIMIT 1";
    });
    if (!q) {
        failDatabase();
        return Step::Error;
    }
    bindKeyValues(q.get(), key, eq, 1);
    if (rowidLevel)
        sqlite3_bind_int64(q.get(), param, cursorRowid);
    else if (!inclusive)
        records::bindValue(q.get(), param, cursorValues[size_t(eq)]);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE)
        return Step::None;
    if (rc != SQLITE_ROW) {
        failDatabase();
        return Step::Error;
    }
    takeRow(q.get());
    keepCursorAt(key, q.get());
    cursorMode = AtRecord;
    return Step::Found;
}

RecordFile::Private::Step RecordFile::Private::readFirst(int key, bool forward)
{
    Statement q = cached(sqlCode(KeysetFirst, key, quint32(forward)), [&] {
        return "SELECT " + selectList + " FROM " + table + orderBy(key, forward) + " LIMIT 1";
    });
    if (!q) {
        failDatabase();
        return Step::Error;
    }
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE)
        return Step::None;
    if (rc != SQLITE_ROW) {
        failDatabase();
        return Step::Error;
    }
    takeRow(q.get());
    keepCursorAt(key, q.get());
    cursorMode = AtRecord;
    return Step::Found;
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
    const int n = key >= 0 ? int(decl->keys[size_t(key)].components.size()) : 0;
    Step step = Step::None;
    if (cursorMode == Start) {
        step = readFirst(key, forward);
    } else {
        const int m = int(cursorValues.size());
        const bool withRowid = cursorMode == AtRecord || cursorMode == AtPosition;
        if (withRowid) {
            // Equal keys of a unique key cannot follow each other: skip the rowid level.
            if (key < 0 || !decl->keys[size_t(key)].unique || cursorMode == AtPosition)
                step = readStep(key, forward, n, true, cursorMode == AtPosition);
        } else {
            step = readStep(key, forward, m, false, true);
        }
        for (int level = m - 1; step == Step::None && level >= 0; --level)
            step = readStep(key, forward, level, false, false);
    }
    if (step == Step::Error)
        return false;
    if (step == Step::None)
        return fail(fileerror::NoRecord);
    succeed();
    return true;
}

void RecordFile::set(int key)
{
    Q_ASSERT(key >= -1 && key < int(d->decl->keys.size()));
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
    d->keepCursorAt(key, q.get());
    d->cursorMode = Private::AtPosition;
    d->succeed();
    return true;
}

bool RecordFile::next()
{
    return d->read(true);
}

bool RecordFile::previous()
{
    return d->read(false);
}

bool RecordFile::get(int key, int components)
{
    if (!d->requireOpen())
        return false;
    Q_ASSERT(key >= 0 && key < int(d->decl->keys.size()));
    const KeyDecl &k = d->decl->keys[size_t(key)];
    const int n = components < 0 ? int(k.components.size())
                                  : qMin(components, int(k.components.size()));
    Statement q = d->cached(Private::sqlCode(Private::Get, key, quint32(n)), [&] {
        return "SELECT " + d->selectList + " FROM " + d->table + " WHERE "
               + d->equalities(key, n, 1) + d->orderBy(key, true) + " LIMIT 1";
    });
    if (!q)
        return d->failDatabase();
    for (int c = 0; c < n; ++c)
        records::bindValue(q.get(), c + 1,
                           records::encodeField(d->decl->fields[size_t(k.components[size_t(c)].field)], d->buf));
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE)
        return d->fail(fileerror::NotFound);
    if (rc != SQLITE_ROW)
        return d->failDatabase();
    d->takeRow(q.get());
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

} // namespace

bool RecordFile::findLinked(int key, const std::vector<int> &fields, const FileDecl &sourceDecl,
                            const unsigned char *source, const std::vector<int> &values,
                            std::vector<qint64> *positions)
{
    positions->clear();
    if (!d->requireOpen())
        return false;
    Statement q = d->connection->prepare("SELECT rowid FROM " + d->table + " WHERE "
                                         + linkedWhere(*d, key, fields) + " ORDER BY rowid");
    if (!q)
        return d->failDatabase();
    for (size_t i = 0; i < values.size(); ++i)
        records::bindValue(q.get(), int(i) + 1,
                           records::encodeField(sourceDecl.fields[size_t(values[i])], source));
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW)
        positions->push_back(sqlite3_column_int64(q.get(), 0));
    if (rc != SQLITE_DONE)
        return d->failDatabase();
    d->succeed();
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
