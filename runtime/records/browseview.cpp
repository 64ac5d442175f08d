// Keyset pages of a browse (see browseview.h). It queries the primary file's table through the
// record driver's connection, so that a page limited by a range and a filter is one indexed query
// instead of a scan in C++.
//
// For the order (c1..cn, rowid) and the edge row's values (v1..vn, r), the rows after it are the
// rows, in order, of these queries in turn until the page is full:
//   c1..cn = v1..vn AND rowid > r;   then for k = n..1:  c1..c(k-1) = v1..v(k-1) AND ck beyond vk
// each also under the range and the filter. Each is a range scan of an index whose columns
// follow the order (a key's index), or a top-N sort of the limited rows when none does.
#include "runtime/records/browseview.h"

#include <functional>

#include <sqlite3.h>

#include "runtime/core/decimal.h"
#include "runtime/core/filterexpression.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview_p.h"
#include "runtime/records/fieldcodec.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/memoname.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

namespace {

// Int and Real keep their number type and everything else becomes a QByteArray, the same mapping
// storedVariant() makes, so that cursor values from a record and from a statement can be bound and
// compared alike.
QVariant fromStored(const records::Value &v)
{
    switch (v.kind) {
    case records::Value::Kind::Int: return QVariant(v.i);
    case records::Value::Kind::Real: return QVariant(v.r);
    default: return QVariant(v.bytes);
    }
}

// fromStored(records::columnValue(stmt, column)), read straight from the statement.
QVariant storedVariant(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL: return QVariant(qint64(0));
    case SQLITE_BLOB: {
        const char *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        // The pointer holds only until the statement moves on, so the bytes are copied. The length
        // is asked for after the data, the order SQLite wants.
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QByteArray(text, sqlite3_column_bytes(stmt, column)));
    }
    }
}

// Binds a value in the storage class its column is compared in. A QByteArray goes in as text, not
// as a blob: SQLite sorts every blob after every text, so a blob would equal no stored text.
void bindVariant(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; `b` is gone before the statement is
        // stepped.
        sqlite3_bind_text(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace

// Slots number the files a filter can name: 0 is the primary, then come the joins, then the filter
// files. With two joins, slot 3 is filterFiles[0] (3 - 1 - 2).
const FileDecl *BrowseView::Private::slotDecl(int slot) const
{
    if (slot == 0)
        return &decl();
    if (slot <= int(joins.size()))
        return &joins[size_t(slot - 1)].file->decl();
    return &filterFiles[size_t(slot - 1 - int(joins.size()))]->decl();
}

// Finds a name for the filter compiler and returns a handle, an index into filterFields, or -1
// when no file has it. Slots are searched in order, so a primary field hides a joined or filter
// file's field of the same name. Each successful call adds an entry, even for a name seen before.
int BrowseView::Private::field(const QString &name)
{
    const int slotCount = 1 + int(joins.size()) + int(filterFiles.size());
    for (int slot = 0; slot < slotCount; ++slot) {
        const int f = slotDecl(slot)->fieldIndex(name);
        if (f >= 0) {
            filterFields.push_back({slot, f});
            return int(filterFields.size()) - 1;
        }
        // A joined row is read without its memo; the primary's and other buffers' memos are known.
        const bool joined = slot > 0 && slot <= int(joins.size());
        if (!joined && namesTextMemo(*slotDecl(slot), name)) {
            filterFields.push_back({slot, -1, true});
            return int(filterFields.size()) - 1;
        }
    }
    return -1;
}

// Other files' memos come from their buffers, so only the primary's memo makes the query select
// one more column.
bool BrowseView::Private::filterReadsMemo() const
{
    for (const FilterField &ff : filterFields)
        if (ff.memo && ff.slot == 0)
            return true;
    return false;
}

// The present value of a filter name. While query() tests a row, `evaluating` points to it and the
// primary's and joined fields come from that row; otherwise the primary's come from its buffer.
// Filter files are read from their buffers in both cases.
QVariant BrowseView::Private::value(int handle) const
{
    const FilterField &ff = filterFields[size_t(handle)];
    if (ff.memo) {
        if (ff.slot == 0)
            return fromWindows1252(evaluating ? evaluatingMemo : primary->memo());
        return fromWindows1252(filterFiles[size_t(ff.slot - 1 - int(joins.size()))]->memo());
    }
    const FieldDecl &fd = slotDecl(ff.slot)->fields[size_t(ff.field)];
    const unsigned char *rec = nullptr;
    QByteArray empty;
    if (ff.slot == 0) {
        rec = evaluating ? reinterpret_cast<const unsigned char *>(evaluating->record.constData()) : primary->buffer();
    } else if (ff.slot <= int(joins.size())) {
        // Outside a row test, or when the join found no record, the joined field is read from a
        // record of zero bytes.
        const QByteArray *joined = evaluating ? &evaluating->joined[size_t(ff.slot - 1)] : nullptr;
        if (joined && !joined->isEmpty()) {
            rec = reinterpret_cast<const unsigned char *>(joined->constData());
        } else {
            empty = QByteArray(slotDecl(ff.slot)->recordSize, '\0');
            rec = reinterpret_cast<const unsigned char *>(empty.constData());
        }
    } else {
        rec = filterFiles[size_t(ff.slot - 1 - int(joins.size()))]->buffer();
    }
    const records::Value v = records::encodeField(fd, rec);
    switch (v.kind) {
    case records::Value::Kind::Int:
        // Decimals are stored as scaled integers: 1234 with 2 places is given as 12.34, the scale
        // sqlExpression() uses too.
        if (fd.type == FieldType::Decimal && fd.places > 0)
            return Decimal::fromScaled(v.i, fd.places).toDouble();
        return QVariant(v.i);
    case records::Value::Kind::Real: return QVariant(v.r);
    default: return QString::fromUtf8(v.bytes);
    }
}

bool BrowseView::Private::isText(int handle) const
{
    const FilterField &ff = filterFields[size_t(handle)];
    return ff.memo || slotDecl(ff.slot)->fields[size_t(ff.field)].type == FieldType::String;
}

// The SQL text for a handle, empty for a field outside the primary file, which is no column of the
// table queried.
QByteArray BrowseView::Private::sqlExpression(int handle) const
{
    const FilterField &ff = filterFields[size_t(handle)];
    if (ff.slot != 0)
        return {};
    if (ff.memo)
        return memoColumn();
    const FieldDecl &fd = decl().fields[size_t(ff.field)];
    QByteArray expr = records::quoteIdentifier(fd.column);
    // The divisor 1e2 is a real literal in SQLite, so 1234 / 1e2 gives 12.34 and not the integer
    // 12.
    if (fd.type == FieldType::Decimal && fd.places > 0)
        expr = "(" + expr + " / 1e" + QByteArray::number(fd.places) + ")";
    return expr;
}

// The column with its collation spelled out. ORDER BY and the cursor conditions of level() both
// take it from here; if they compared texts differently, pages would skip or repeat rows.
QByteArray BrowseView::Private::orderExpr(const BrowseSortColumn &c) const
{
    const FieldDecl &fd = decl().fields[size_t(c.field)];
    QByteArray expr = records::quoteIdentifier(fd.column);
    if (fd.type == FieldType::String)
        expr += c.noCase ? QByteArray(" COLLATE ") + records::NoCaseCollation : QByteArray(" COLLATE BINARY");
    return expr;
}

// Reading backward turns every column round: a descending one is then read ASC. The rowid comes
// last so that rows with equal order values still have one fixed order, and it is the whole order
// when there are no columns.
QByteArray BrowseView::Private::orderBy(bool forward) const
{
    QByteArray sql = " ORDER BY ";
    for (const auto &c : order)
        sql += orderExpr(c) + ((forward != c.descending) ? " ASC, " : " DESC, ");
    return sql + (forward ? "rowid ASC" : "rowid DESC");
}

QByteArray BrowseView::Private::memoColumn() const
{
    // Keeps what follows the first colon. Without a colon indexOf() gives -1, so mid(0) keeps the
    // whole name.
    const QString &m = decl().memo.name;
    return records::quoteIdentifier(m.mid(m.indexOf(QLatin1Char(':')) + 1));
}

// Fixes the column numbers that takeRow() relies on: the rowid is 0, field f is f + 1, and the
// memo, when selected, follows the last field. Both variants of the list are built once and kept.
QByteArray BrowseView::Private::selectList() const
{
    const bool withMemo = filterReadsMemo();
    QByteArray &list = selectLists[withMemo ? 1 : 0];
    if (!list.isEmpty())
        return list;
    list = "rowid";
    for (const auto &f : decl().fields)
        list += ", " + records::quoteIdentifier(f.column);
    if (withMemo)
        list += ", " + memoColumn();   // last, after every field
    return list;
}

// Adds the range and then the filter to `where`, numbering each parameter by its place in
// `params`; whatever a caller appends must go on from there. Returns false when the filter has no
// SQL form, and the two outputs may then be half filled.
bool BrowseView::Private::limits(QByteArray *where, std::vector<QVariant> *params) const
{
    for (const Range &r : range) {
        QVariant v = r.value;
        // A range on another file's field takes the value from that file's buffer at each call, so
        // a query follows the parent row held there at the time.
        if (r.source) {
            const FieldDecl &sf = r.source->decl().fields[size_t(r.sourceField)];
            v = fromStored(records::encodeField(sf, r.source->buffer()));
        }
        params->push_back(v);
        const FieldDecl &fd = decl().fields[size_t(r.field)];
        QByteArray expr = records::quoteIdentifier(fd.column);
        if (fd.type == FieldType::String)
            expr += QByteArray(" COLLATE ") + records::NoCaseCollation;
        *where += (where->isEmpty() ? "" : " AND ") + expr + " = ?" + QByteArray::number(qsizetype(params->size()));
    }
    if (filter && !filter->isEmpty()) {
        QByteArray f;
        if (!filter->toSql(&f, params))
            return false;
        *where += (where->isEmpty() ? "" : " AND ") + f;
    }
    return true;
}

// The value the range fixes for a field, in stored form, or an invalid QVariant when the range
// leaves the field free.
QVariant BrowseView::Private::rangeValue(int field) const
{
    const auto r = std::find_if(range.begin(), range.end(), [field](const Range &x) { return x.field == field; });
    if (r == range.end())
        return {};
    return r->source ? fromStored(records::encodeField(r->source->decl().fields[size_t(r->sourceField)],
                                                       r->source->buffer()))
                     : r->value;
}

// Turns typed text into the form the column stores, ready to bind: "12.5" for a Decimal with 2
// places becomes 1250. Text that is not a number is taken as a default Decimal instead of being
// refused.
QVariant BrowseView::Private::typedValue(int field, const QString &text) const
{
    const FieldDecl &fd = decl().fields[size_t(field)];
    if (fd.type == FieldType::String) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        return text.left(end).toUtf8();   // stored texts carry no trailing blanks
    }
    const Decimal n = Decimal::fromString(text.trimmed()).value_or(Decimal());
    if (fd.type == FieldType::Real || fd.type == FieldType::SReal)
        return n.toDouble();
    return n.scaledTo(fd.type == FieldType::Decimal ? fd.places : 0);
}

// Has to be asked before the connection is used; sets the NotOpen error when there is none.
bool BrowseView::Private::opened()
{
    if (file().isOpen && file().connection)
        return true;
    ThreadContext::current().setError(fileerror::NotOpen, fileErrorText(fileerror::NotOpen), primary->label());
    return false;
}

bool BrowseView::Private::fail()
{
    RecordFile::Private &p = file();
    ThreadContext::current().setError(fileerror::SystemError, p.connection ? p.connection->errorText() : fileErrorText(fileerror::NotOpen),
                                      primary->label());
    return false;
}

// Parameter i is bound as number i + 1, which is how the SQL builders number them. An empty
// statement comes back when preparing fails, and the caller reports it with fail().
records::Statement BrowseView::Private::prepared(const QByteArray &sql, const std::vector<QVariant> &params)
{
    records::Statement q = file().connection->prepare(sql);
    if (q)
        for (size_t i = 0; i < params.size(); ++i)
            bindVariant(q.get(), int(i) + 1, params[i]);
    return q;
}

// Builds one step of the keyset scan: the first `eq` order columns equal their values, then either
// the rowid or the next column lies beyond its own. For values (5, B), eq 1 and reading forward,
// that is c1 = ?1 AND c2 > ?2, if both columns ascend. With a null `where` it only pushes the
// parameters, in the same order, for SQL text already at hand. Returns false when the step sets no
// condition.
bool BrowseView::Private::level(bool forward, const std::vector<QVariant> &values, int eq, bool inclusive, qint64 rowid,
                                bool rowidLevel, std::vector<QVariant> *params, QByteArray *where) const
{
    for (int c = 0; c < eq; ++c) {
        params->push_back(values[size_t(c)]);
        if (where)
            *where += (where->isEmpty() ? "" : " AND ") + orderExpr(order[size_t(c)]) + " = ?"
                      + QByteArray::number(qsizetype(params->size()));
    }
    if (rowidLevel) {
        params->push_back(rowid);
        const char *op = forward ? (inclusive ? "rowid >= ?" : "rowid > ?") : (inclusive ? "rowid <= ?" : "rowid < ?");
        if (where)
            *where += (where->isEmpty() ? "" : " AND ") + QByteArray(op) + QByteArray::number(qsizetype(params->size()));
    } else if (eq < int(values.size())) {
        // Beyond means larger when reading an ascending column forward or a descending one
        // backward, and smaller in the other two cases.
        const bool up = forward != order[size_t(eq)].descending;
        const char *op = up ? (inclusive ? " >= ?" : " > ?") : (inclusive ? " <= ?" : " < ?");
        params->push_back(values[size_t(eq)]);
        if (where)
            *where += (where->isEmpty() ? "" : " AND ") + orderExpr(order[size_t(eq)]) + op
                      + QByteArray::number(qsizetype(params->size()));
    }
    return eq > 0 || rowidLevel || eq < int(values.size());
}

// Appends up to `count` rows that meet the limits and at least one of `levels`, in order. Given
// several levels, it joins them with OR under one ORDER BY.
bool BrowseView::Private::query(bool forward, const std::vector<QVariant> &values, qint64 rowid,
                                const std::vector<Level> &levels, int count, std::vector<BrowseRow> *rows)
{
    if (!opened())
        return false;
    RecordFile::Private &p = file();
    std::vector<QVariant> params;
    QByteArray where;
    const bool sqlFilter = limits(&where, &params);
    if (!sqlFilter) {
        // Range only in SQL; the filter runs per row.
        params.clear();
        where.clear();
        // The filter is set aside so that limits() can be asked for the range alone. It must be
        // back before the row loop, which evaluates it.
        auto keep = std::move(filter);
        limits(&where, &params);
        filter = std::move(keep);
    }
    // The parts that decide the SQL text; bound values and the row count are left out, so paging
    // on finds the same text again. The order and the select list are not part of it either, so
    // whatever changes them must call forgetStatements().
    Shape shape{p.table, where, forward, sqlFilter, int(values.size()), levels};
    const auto known = std::find_if(statements.begin(), statements.end(), [&](const auto &s) { return s.first == shape; });
    QByteArray sql;
    if (known != statements.end()) {
        sql = known->second;
        // The known text still needs its parameters, pushed in the order they had when it was
        // built.
        for (const Level &l : levels)
            if (!level(forward, values, l.eq, l.inclusive, rowid, l.rowidLevel, &params, nullptr))
                break;
    } else {
        QByteArray cursor;
        for (const Level &l : levels) {
            QByteArray one;
            // A level without a condition lets every row through, so the whole cursor condition is
            // dropped: this is the read from the start or end of the list.
            if (!level(forward, values, l.eq, l.inclusive, rowid, l.rowidLevel, &params, &one)) {
                cursor.clear();
                break;
            }
            // One order column and a rowid give (c1 = ?1 AND rowid > ?2) OR (c1 > ?3). The outer
            // brackets added below keep the range and filter applied to both halves, since AND
            // binds tighter than OR.
            cursor += (cursor.isEmpty() ? "(" : " OR (") + one + ")";
        }
        if (!cursor.isEmpty())
            where += (where.isEmpty() ? "(" : " AND (") + cursor + ")";
        sql = "SELECT " + selectList() + " FROM " + p.table;
        if (!where.isEmpty())
            sql += " WHERE " + where;
        sql += orderBy(forward);
        // Rows a C++ filter refuses do not count: read on in chunks until the page is full.
        sql += sqlFilter ? " LIMIT ?" + QByteArray::number(qsizetype(params.size()) + 1) : QByteArray();
        if (statements.size() >= 16)
            statements.clear();
        statements.emplace_back(std::move(shape), sql);
    }
    records::Statement q = prepared(sql, params);
    if (!q)
        return fail();
    // The limit is numbered after all other parameters, so one text serves every page size.
    if (sqlFilter)
        sqlite3_bind_int(q.get(), int(params.size()) + 1, count);
    int rc;
    int taken = 0;
    // Rows already in the vector have their joined records; only those from here on get them
    // below.
    const size_t first = rows->size();
    while (taken < count && (rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        BrowseRow row = takeRow(q.get());
        if (!sqlFilter) {
            // The filter may name a joined field: this row's joins first.
            std::vector<BrowseRow> one(1);
            one[0] = std::move(row);
            if (!readJoins(one, 0))
                return false;
            row = std::move(one[0]);
            // Sends value() to this row instead of the buffers. It is cleared straight after the
            // test, as `row` moves away and the pointer would dangle.
            evaluating = &row;
            const bool pass = filter->evaluate();
            evaluating = nullptr;
            if (!pass)
                continue;
        }
        rows->push_back(std::move(row));
        ++taken;
    }
    // With `taken` short of `count` the loop ended on a step, so `rc` is set; anything but
    // SQLITE_DONE is then an error.
    if (taken < count && rc != SQLITE_DONE)
        return fail();
    sqlite3_reset(q.get());
    // The page's joined records: one query per joined file.
    return sqlFilter ? readJoins(*rows, first) : true;
}

// Reads the current row in the layout of selectList(). The memo goes to evaluatingMemo, not into
// the row, so it holds only until the next row is taken.
BrowseRow BrowseView::Private::takeRow(sqlite3_stmt *stmt)
{
    const FileDecl &fd = decl();
    BrowseRow row;
    row.position = sqlite3_column_int64(stmt, 0);
    row.record = QByteArray(fd.recordSize, '\0');
    auto *rec = reinterpret_cast<unsigned char *>(row.record.data());
    const int fieldCount = int(fd.fields.size());
    for (int f = 0; f < fieldCount; ++f)
        records::decodeColumn(fd.fields[size_t(f)], stmt, f + 1, rec);
    if (filterReadsMemo())
        evaluatingMemo = records::decodeMemo(fd.memo, stmt, fieldCount + 1);
    // Separate cursor values are kept only when the record cannot give the stored values back
    // exactly, which spares most pages of plain data the extra copies.
    if (order.empty() || recordHoldsOrderValues(stmt))
        return row;   // cursorOf() reads them from the record
    row.cursor.reserve(order.size());
    for (const auto &c : order)
        row.cursor.push_back(storedVariant(stmt, c.field + 1));
    return row;
}

// Tells whether every order column survives the way into the record and back unchanged. If one did
// not, the next page would start from a slightly different value and could skip or repeat rows.
bool BrowseView::Private::recordHoldsOrderValues(sqlite3_stmt *stmt) const
{
    for (const auto &c : order) {
        const FieldDecl &fd = decl().fields[size_t(c.field)];
        const int column = c.field + 1;
        const int type = sqlite3_column_type(stmt, column);
        switch (fd.type) {
        case FieldType::String: {
            if (type != SQLITE_TEXT)
                return false;
            const auto *text = sqlite3_column_text(stmt, column);
            const int n = sqlite3_column_bytes(stmt, column);
            // Text longer than the field would be cut, and trailing blanks or zero bytes would be
            // lost.
            if (n > fd.size || (n > 0 && (text[n - 1] == ' ' || text[n - 1] == 0)))
                return false;
            // Text beyond ASCII is not relied on to come back byte for byte.
            for (int i = 0; i < n; ++i)
                if (text[i] >= 0x80)
                    return false;
            break;
        }
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::UShort:
        case FieldType::Long:
        case FieldType::ULong: {
            if (type != SQLITE_INTEGER)
                return false;
            const qint64 v = sqlite3_column_int64(stmt, column);
            const auto within = [v](qint64 lo, qint64 hi) { return v >= lo && v <= hi; };
            // A number outside its type's range, such as 300 in a Byte, does not fit the record.
            if ((fd.type == FieldType::Byte && !within(0, 255)) || (fd.type == FieldType::Short && !within(-32768, 32767))
                || (fd.type == FieldType::UShort && !within(0, 65535))
                || (fd.type == FieldType::Long && !within(-2147483648LL, 2147483647LL))
                || (fd.type == FieldType::ULong && !within(0, 4294967295LL)))
                return false;
            break;
        }
        case FieldType::Real:
            if (type != SQLITE_FLOAT)
                return false;
            break;
        // Other types, Decimal among them, have their values kept in the cursor.
        default:
            return false;
        }
    }
    return true;
}

// The order values that place a row: those kept with it, or else re-encoded from its record. A row
// without a position or with a short record gives back its cursor as it is, possibly empty, so
// callers may need to check the size.
std::vector<QVariant> BrowseView::Private::cursorOf(const BrowseRow &row) const
{
    if (!row.cursor.empty() || order.empty() || row.position <= 0 || row.record.size() < decl().recordSize)
        return row.cursor;
    std::vector<QVariant> values;
    values.reserve(order.size());
    const auto *rec = reinterpret_cast<const unsigned char *>(row.record.constData());
    for (const auto &c : order)
        values.push_back(fromStored(records::encodeField(decl().fields[size_t(c.field)], rec)));
    return values;
}

// Splits "beyond this place" into levels, nearest rows first. Two values with a rowid give: both
// equal and rowid beyond; first equal and second beyond; first beyond. `rows` must come in empty,
// as its size counts towards `count`.
bool BrowseView::Private::readBeyond(bool forward, const std::vector<QVariant> &values, bool withRowid, qint64 rowid,
                                     bool inclusive, int count, std::vector<BrowseRow> *rows)
{
    const int m = int(values.size());
    std::vector<Level> levels;
    if (m == 0) {
        // No order columns (record order): only the rowid places a row.
        levels.push_back({0, inclusive, withRowid});
    } else {
        if (withRowid)
            levels.push_back({m, inclusive, true});
        else if (inclusive)
            levels.push_back({m - 1, true, false});
        // An inclusive read without a rowid has already covered the last column with "at or
        // beyond", so the strict levels start one column earlier.
        for (int l = (withRowid || !inclusive ? m - 1 : m - 2); l >= 0; --l)
            levels.push_back({l, false, false});
    }
    // Without a fitting index every query would sort the limited rows anew, so all levels go into
    // one. With an index each level is a range scan of its own, and the loop stops once the page
    // is full.
    if (!indexed)
        return query(forward, values, rowid, levels, count, rows);
    for (const Level &l : levels) {
        if (int(rows->size()) >= count)
            break;
        if (!query(forward, values, rowid, {l}, count - int(rows->size()), rows))
            return false;
    }
    return true;
}

// Only the address of the primary is kept, so the file must outlive the view.
BrowseView::BrowseView(RecordFile &primary)
    : d(std::make_unique<Private>())
{
    d->primary = &primary;
}

BrowseView::~BrowseView() = default;

RecordFile &BrowseView::primary() const { return *d->primary; }

std::vector<BrowseSortColumn> BrowseView::keyOrder(const FileDecl &decl, int key)
{
    std::vector<BrowseSortColumn> columns;
    const KeyDecl &k = decl.keys[size_t(key)];
    for (const auto &c : k.components)
        columns.push_back({c.field, c.descending, !k.caseSensitive});
    return columns;
}

// `indexed` says that an index follows these columns. It only decides whether readBeyond() asks
// level by level or in one query, not which rows come back. The thumb's bounds and the kept
// statements depend on the order, so both go.
void BrowseView::setOrder(const std::vector<BrowseSortColumn> &columns, bool indexed)
{
    d->order = columns;
    d->indexed = indexed;
    d->bounds.reset();
    d->forgetStatements();
}

const std::vector<BrowseSortColumn> &BrowseView::order() const { return d->order; }
void BrowseView::clearRange()
{
    d->range.clear();
    d->bounds.reset();
    d->forgetStatements();
}

// `source` is kept by address and its buffer is read at each query, so it must outlive the range.
void BrowseView::addRangeField(int field, const RecordFile &source, int sourceField)
{
    d->range.push_back({field, &source, sourceField, {}});
    d->forgetStatements();
}

// The value is bound as it is, so it must be in stored form: 12.50 in a Decimal with 2 places is
// 1250.
void BrowseView::addRangeValue(int field, const QVariant &value)
{
    d->range.push_back({field, nullptr, 0, value});
    d->forgetStatements();
}

// A filter can name this file's fields only if the file was added before setFilter() compiled it.
void BrowseView::addFilterFile(const RecordFile &file)
{
    d->filterFiles.push_back(&file);
    d->forgetStatements();
}

// Compiling adds handles to filterFields through field(). On failure they are cut off again, and
// the old filter, its text and its handles stay in force. On success the new handles stand after
// the old ones.
bool BrowseView::setFilter(const QString &text, QString *error)
{
    const size_t before = d->filterFields.size();
    auto compiled = FilterExpression::compile(text, *d, error);
    if (!compiled) {
        d->filterFields.resize(before);
        return false;
    }
    d->filter = std::move(*compiled);
    d->filterText = text;
    d->bounds.reset();
    d->forgetStatements();
    return true;
}

QString BrowseView::filter() const { return d->filterText; }

bool BrowseView::read(const BrowseRow *from, bool forward, int count, std::vector<BrowseRow> *rows)
{
    // `from` may be one of `rows`: take what places it before the page goes.
    const std::vector<QVariant> cursor = from ? d->cursorOf(*from) : std::vector<QVariant>();
    const qint64 position = from ? from->position : 0;
    rows->clear();
    if (count <= 0)
        return true;
    // Without a starting row this is the first page, or when reading backward the last one, with
    // the list's last row first.
    if (!from)
        return d->readBeyond(forward, {}, false, 0, false, count, rows);
    return d->readBeyond(forward, cursor, true, position, false, count, rows);
}

// A page that begins with `row` itself, or with the next row in order if it is no longer there.
// The cursor is taken before the clear because `row` may lie in `rows`.
bool BrowseView::readAt(const BrowseRow &row, int count, std::vector<BrowseRow> *rows)
{
    const std::vector<QVariant> cursor = d->cursorOf(row);
    const qint64 position = row.position;
    rows->clear();
    return count <= 0 || d->readBeyond(true, cursor, true, position, true, count, rows);
}

bool BrowseView::readFrom(const QString &value, int count, std::vector<BrowseRow> *rows)
{
    rows->clear();
    if (d->order.empty())
        return read(nullptr, true, count, rows);
    // Leading order columns that the range fixes keep their range values; the typed value
    // places the first free column.
    std::vector<QVariant> values;
    // With the order (customer, date) and a range on customer 7, the values are 7 and the typed
    // date. When the range fixes every order column, the typed text goes unused and the page
    // starts at the first row of the range.
    for (const auto &column : d->order) {
        const QVariant ranged = d->rangeValue(column.field);
        if (!ranged.isValid()) {
            values.push_back(d->typedValue(column.field, value));
            break;
        }
        values.push_back(ranged);
    }
    return d->readBeyond(true, values, false, 0, true, count, rows);
}

// Starts the page at the first row at or beyond the buffer's order values. No rowid is given, so
// among rows with equal values it begins with the first, not with the buffer's own record.
bool BrowseView::readFromBuffer(int count, std::vector<BrowseRow> *rows)
{
    rows->clear();
    // Order columns that the range fixes take the range's values, whatever the buffer holds
    // there (a child buffer may still hold another parent's row).
    std::vector<QVariant> values;
    for (const auto &c : d->order) {
        const QVariant ranged = d->rangeValue(c.field);
        values.push_back(ranged.isValid()
                             ? ranged
                             : fromStored(records::encodeField(d->decl().fields[size_t(c.field)], d->primary->buffer())));
    }
    return d->readBeyond(true, values, false, 0, true, count, rows);
}

// Adds up each field over the rows in the range and filter, in scaled integers of `places`
// decimals. SQLite does it when the filter has an SQL form, otherwise the rows are read here.
// `totals` is replaced only on success.
bool BrowseView::sum(const std::vector<int> &fields, int places, std::vector<Decimal> *totals)
{
    if (!d->opened())
        return false;
    RecordFile::Private &p = d->file();
    const FileDecl &decl = d->decl();
    auto storedPlaces = [&decl](int field) {
        const FieldDecl &fd = decl.fields[size_t(field)];
        return fd.type == FieldType::Decimal ? fd.places : 0;
    };
    std::vector<qint64> scaled(fields.size(), 0);
    std::vector<QVariant> params;
    QByteArray where;
    if (d->limits(&where, &params)) {
        QByteArray sql = "SELECT ";
        for (size_t i = 0; i < fields.size(); ++i) {
            // These follow the parameters of limits(): after one range value, the first field uses
            // ?2 for its stored places and ?3 for the places wanted.
            params.push_back(qint64(storedPlaces(fields[i])));
            params.push_back(qint64(places));
            sql += (i ? ", " : "") + QByteArray(records::ScaledSumFunction) + "("
                   + records::quoteIdentifier(decl.fields[size_t(fields[i])].column) + ", ?"
                   + QByteArray::number(qsizetype(params.size()) - 1) + ", ?" + QByteArray::number(qsizetype(params.size()))
                   + ")";
        }
        sql += " FROM " + p.table;
        if (!where.isEmpty())
            sql += " WHERE " + where;
        records::Statement q = d->prepared(sql, params);
        if (!q)
            return d->fail();
        // An aggregate without GROUP BY gives one row even when nothing matches, so no row means
        // an error.
        if (sqlite3_step(q.get()) != SQLITE_ROW)
            return d->fail();
        for (size_t i = 0; i < fields.size(); ++i)
            scaled[i] = sqlite3_column_int64(q.get(), int(i));
        sqlite3_reset(q.get());
    } else {
        // The filter runs per row: the rows come page by page, as a list reads them.
        constexpr int Batch = 5000;
        std::vector<BrowseRow> rows;
        BrowseRow last;
        const BrowseRow *from = nullptr;
        // Each batch goes on beyond the last row of the one before; a batch that is not full was
        // the last.
        do {
            if (!read(from, true, Batch, &rows))
                return false;
            for (const BrowseRow &row : rows) {
                const auto *rec = reinterpret_cast<const unsigned char *>(row.record.constData());
                for (size_t i = 0; i < fields.size(); ++i) {
                    const FieldDecl &fd = decl.fields[size_t(fields[i])];
                    const auto value = records::storedDecimal(records::encodeField(fd, rec), storedPlaces(fields[i]), places);
                    bool ok = true;
                    const qint64 v = value ? value->scaledTo(places, &ok) : 0;
                    // Both a value that cannot be scaled to `places` and a sum past 64 bits end
                    // the call with an error, so no wrapped total is returned.
                    if (!ok || __builtin_add_overflow(scaled[i], v, &scaled[i])) {
                        ThreadContext::current().setError(fileerror::SystemError,
                                                          QStringLiteral("The total is too large to add up."),
                                                          d->primary->label());
                        return false;
                    }
                }
            }
            if (!rows.empty()) {
                last = rows.back();
                from = &last;
            }
        } while (int(rows.size()) == Batch);
    }
    totals->clear();
    for (qint64 v : scaled)
        totals->push_back(Decimal::fromScaled(v, places));
    return true;
}

} // namespace rt
