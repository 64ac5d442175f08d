// The joined records of a browse view's rows (see browseview.h): each join read for a whole
// page by one query, and a row's fields, its own or a joined record's, as a list shows them.
#include "runtime/records/browseview.h"

#include <sqlite3.h>

#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview_p.h"
#include "runtime/records/fieldcodec.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/fileerrors.h"

namespace rt {

// `fields` pairs the primary's fields with the key's components by position: fields[0] is matched
// with the first component. The view keeps the file's address, so the file must outlive it. Filter
// slots count the joins before the filter files, so add joins before compiling a filter that names
// a filter file's field.
void BrowseView::addJoin(RecordFile &file, int key, const std::vector<int> &fields)
{
    d->joins.push_back({&file, key, fields});
    d->forgetStatements();
}

int BrowseView::joinCount() const { return int(d->joins.size()); }
RecordFile &BrowseView::joinFile(int join) const { return *d->joins[size_t(join)].file; }

// Gives each row from `first` on one `joined` entry per join, in the order of `joins`, so that one
// index serves both. An entry stays empty when no record matches.
bool BrowseView::Private::readJoins(std::vector<BrowseRow> &rows, size_t first)
{
    const size_t n = rows.size() - first;
    for (const Join &j : joins) {
        // Done before any `continue`: a skipped join must still take its place, or later joins
        // would land under its number.
        for (size_t r = first; r < rows.size(); ++r)
            rows[r].joined.emplace_back();
        RecordFile &jf = *j.file;
        if (n == 0 || !jf.isOpen() || jf.decl().kind != FileKind::Keyed)
            continue;
        RecordFile::Private &jp = jf.internals();
        const FileDecl &jd = jf.decl();
        const KeyDecl &key = jd.keys[size_t(j.key)];
        // Fewer fields than components match on the key's leading components; surplus fields are
        // ignored.
        const int m = int(qMin(j.fields.size(), key.components.size()));
        if (m == 0)
            continue;
        // The row's values as the joined file stores them (converted through its own field
        // types, as a lookup through its buffer would).
        QByteArray scratch(jd.recordSize, '\0');
        auto *sb = reinterpret_cast<unsigned char *>(scratch.data());
        std::vector<records::Value> values;
        values.reserve(n * size_t(m));
        for (size_t r = first; r < rows.size(); ++r) {
            const auto *rec = reinterpret_cast<const unsigned char *>(rows[r].record.constData());
            for (int c = 0; c < m; ++c) {
                const FieldDecl &target = jd.fields[size_t(key.components[size_t(c)].field)];
                records::decodeField(target, records::encodeField(decl().fields[size_t(j.fields[size_t(c)])], rec), sb);
                values.push_back(records::encodeField(target, sb));
            }
        }
        // Plain parameters, bound in the order they stand: SQLite looks a numbered one up
        // among all the statement's names, which over thousands of rows costs more than the
        // query.
        QByteArray wanted;
        // Two rows and two components give (0, ?, ?), (1, ?, ?): three bytes for each parameter
        // and ten for the rest of a row.
        wanted.reserve(qsizetype(n) * (m * 3 + 10));
        for (size_t r = 0; r < n; ++r) {
            wanted += r ? ", (" : "(";
            wanted += QByteArray::number(qsizetype(r));
            for (int c = 0; c < m; ++c)
                wanted += ", ?";
            wanted += ')';
        }
        QByteArray columns = "n";
        QByteArray match;
        for (int c = 0; c < m; ++c) {
            columns += ", v" + QByteArray::number(c);
            match += (c ? " AND " : "") + jp.keyExpr(j.key, c) + " = w.v" + QByteArray::number(c);
        }
        QByteArray select = "t.rowid";
        for (size_t f = 0; f < jd.fields.size(); ++f)
            select += ", t." + jp.column(int(f));
        // The subquery picks the first match in the key's order, so duplicates in the joined file
        // never multiply a row. A row of w without a match drops out of the join.
        const QByteArray sql = "WITH w(" + columns + ") AS (VALUES " + wanted + ") SELECT w.n, "
                               + select + " FROM w JOIN " + jp.table + " AS t ON t.rowid = (SELECT rowid FROM "
                               + jp.table + " WHERE " + match + jp.orderBy(j.key, true) + " LIMIT 1)";
        records::Statement q = jp.connection->prepare(sql);
        if (!q)
            return failJoin(jf);
        // The values were pushed row by row and component by component, just as the question marks
        // stand; SQLite counts parameters from 1.
        for (size_t i = 0; i < values.size(); ++i)
            records::bindValue(q.get(), int(i) + 1, values[i]);
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            // Results may come in any order, so w.n, the row's offset from `first`, says where
            // each belongs.
            const qint64 r = sqlite3_column_int64(q.get(), 0);
            if (r < 0 || r >= qint64(n))
                continue;
            QByteArray &joined = rows[first + size_t(r)].joined.back();
            joined = QByteArray(jd.recordSize, '\0');
            auto *jr = reinterpret_cast<unsigned char *>(joined.data());
            // Columns 0 and 1 are w.n and the rowid, so field f is column f + 2.
            for (size_t f = 0; f < jd.fields.size(); ++f)
                records::decodeColumn(jd.fields[f], q.get(), int(f) + 2, jr);
        }
        if (rc != SQLITE_DONE)
            return failJoin(jf);
    }
    return true;
}

// The error text comes from the joined file's connection and goes under that file's label, not the
// primary's.
bool BrowseView::Private::failJoin(RecordFile &jf)
{
    RecordFile::Private &jp = jf.internals();
    ThreadContext::current().setError(fileerror::SystemError, jp.connection->errorText(), jf.label());
    return false;
}

QVariant BrowseView::value(const BrowseRow &row, int join, int field) const
{
    if (join < 0)
        return fieldValue(d->decl().fields[size_t(field)], reinterpret_cast<const unsigned char *>(row.record.constData()));
    const RecordFile &jf = *d->joins[size_t(join)].file;
    const FieldDecl &fd = jf.decl().fields[size_t(field)];
    // No record was found for this join, so the field is shown as clearing leaves it. The rest of
    // the blank record is not read.
    if (row.joined[size_t(join)].isEmpty()) {
        QByteArray blank(jf.decl().recordSize, '\0');
        records::clearField(fd, reinterpret_cast<unsigned char *>(blank.data()));
        return fieldValue(fd, reinterpret_cast<const unsigned char *>(blank.constData()));
    }
    return fieldValue(fd, reinterpret_cast<const unsigned char *>(row.joined[size_t(join)].constData()));
}

} // namespace rt
