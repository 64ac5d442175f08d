// The scroll thumb of a browse view (see browseview.h): where a row stands between the view's
// first and last rows, and the row at a thumb position. A view is placed by the first order
// column in which its first and last rows differ; when they differ in none (a range or filter
// fixes every order column), by a row's place among the rows, counted.
#include "runtime/records/browseview.h"

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview_p.h"
#include "runtime/records/fileerrors.h"

namespace rt {

const BrowseView::Private::Bounds *BrowseView::Private::ends()
{
    if (!bounds) {
        std::vector<BrowseRow> a, b;
        // A list in record order has no order values: its rows are placed by position.
        if (!readBeyond(true, {}, false, 0, false, 1, &a) || !readBeyond(false, {}, false, 0, false, 1, &b)
            || a.empty() || b.empty())
            return nullptr;
        Bounds e{cursorOf(a.front()), cursorOf(b.front())};
        if (e.first.size() != order.size() || e.last.size() != order.size())
            return nullptr;
        // A column equal in the first and the last row is equal in every row (a range or a
        // filter fixes it): the next one places the thumb.
        while (e.column < int(order.size()) && e.first[size_t(e.column)] == e.last[size_t(e.column)])
            ++e.column;
        bounds = std::move(e);
    }
    return &*bounds;
}

bool BrowseView::Private::walk(const std::function<bool(const BrowseRow &)> &take)
{
    constexpr int Batch = 500;
    std::vector<BrowseRow> rows;
    std::vector<QVariant> cursor;
    qint64 position = 0;
    do {
        rows.clear();
        if (!readBeyond(true, cursor, position > 0, position, false, Batch, &rows))
            return false;
        for (const BrowseRow &row : rows)
            if (!take(row))
                return true;
        if (!rows.empty()) {
            cursor = cursorOf(rows.back());
            position = rows.back().position;
        }
    } while (int(rows.size()) == Batch);
    return true;
}

bool BrowseView::Private::placeLimits(QByteArray *where, std::vector<QVariant> *params, bool *walked)
{
    if (!opened())
        return false;
    *walked = !limits(where, params);
    return true;
}

QByteArray BrowseView::Private::fromWhere(const QByteArray &where) const
{
    return " FROM " + file().table + (where.isEmpty() ? QByteArray() : " WHERE " + where);
}

bool BrowseView::Private::countRows(qint64 before, qint64 *n)
{
    std::vector<QVariant> params;
    QByteArray where;
    bool walked = false;
    if (!placeLimits(&where, &params, &walked))
        return false;
    if (walked) {
        qint64 counted = 0;
        if (!walk([&](const BrowseRow &row) {
                const bool counts = before <= 0 || row.position < before;
                counted += counts ? 1 : 0;
                return counts;
            }))
            return false;
        *n = counted;
        return true;
    }
    if (before > 0) {
        params.push_back(before);
        where += (where.isEmpty() ? "rowid < ?" : " AND rowid < ?") + QByteArray::number(qsizetype(params.size()));
    }
    records::Statement q = prepared("SELECT COUNT(*)" + fromWhere(where), params);
    if (!q)
        return fail();
    if (sqlite3_step(q.get()) != SQLITE_ROW)
        return fail();
    *n = sqlite3_column_int64(q.get(), 0);
    sqlite3_reset(q.get());
    return true;
}

qint64 BrowseView::Private::rowCount()
{
    if (bounds && bounds->rows < 0 && !countRows(0, &bounds->rows))
        bounds->rows = -1;
    return bounds ? bounds->rows : -1;
}

bool BrowseView::Private::rowAt(qint64 n, std::optional<BrowseRow> *at)
{
    at->reset();
    std::vector<QVariant> params;
    QByteArray where;
    bool walked = false;
    if (!placeLimits(&where, &params, &walked))
        return false;
    if (walked) {
        qint64 seen = 0;
        return walk([&](const BrowseRow &row) {
            if (seen++ < n)
                return true;
            *at = row;
            return false;
        });
    }
    params.push_back(n);
    records::Statement q = prepared("SELECT " + selectList() + fromWhere(where) + orderBy(true) + " LIMIT 1 OFFSET ?"
                                        + QByteArray::number(qsizetype(params.size())),
                                    params);
    if (!q)
        return fail();
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_ROW)
        *at = takeRow(q.get());
    else if (rc != SQLITE_DONE)
        return fail();
    sqlite3_reset(q.get());
    return true;
}

namespace {

// Texts are placed by their first three characters, each as a step of the printable range.
double textPlace(const QByteArray &utf8)
{
    const QString s = QString::fromUtf8(utf8).toUpper();
    double place = 0, scale = 1;
    for (int i = 0; i < 3; ++i) {
        scale /= 96;
        const int c = i < s.size() ? std::clamp(int(s.at(i).unicode()) - 32, 0, 95) : 0;
        place += c * scale;
    }
    return place;
}

double placeOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QByteArray ? textPlace(v.toByteArray()) : v.toDouble();
}

} // namespace

int BrowseView::thumbOf(const BrowseRow &row)
{
    const Private::Bounds *b = d->ends();
    const std::vector<QVariant> cursor = d->cursorOf(row);
    if (!b || cursor.size() != d->order.size())
        return 0;
    const size_t column = size_t(b->column);
    if (column == d->order.size()) {
        // Every row has the same order values: the row's place among them.
        const qint64 rows = d->rowCount();
        qint64 before = 0;
        if (rows < 2 || !d->countRows(row.position, &before))
            return 0;
        return int(std::clamp(double(before) / double(rows - 1), 0.0, 1.0) * 1000 + 0.5);
    }
    const double lo = placeOf(b->first[column]), hi = placeOf(b->last[column]);
    if (hi == lo)
        return 0;
    // First and last are taken in the order's direction, so a descending column needs no turn.
    const double at = (placeOf(cursor[column]) - lo) / (hi - lo);
    return int(std::clamp(at, 0.0, 1.0) * 1000 + 0.5);
}

QString BrowseView::valueAtThumb(int thumb)
{
    const Private::Bounds *b = d->ends();
    if (!b || size_t(b->column) == d->order.size())
        return QString();
    const size_t column = size_t(b->column);
    const QVariant &a = b->first[column];
    double f = std::clamp(thumb, 0, 1000) / 1000.0;
    const double lo = placeOf(a), hi = placeOf(b->last[column]);
    const double at = lo + (hi - lo) * f;
    if (a.typeId() != QMetaType::QByteArray) {
        const FieldDecl &fd = d->decl().fields[size_t(d->order[column].field)];
        const double value = fd.type == FieldType::Decimal ? at / std::pow(10.0, fd.places) : at;
        return QString::number(value, 'f', fd.type == FieldType::Decimal ? fd.places : 0);
    }
    QString text;
    double rest = at;
    for (int i = 0; i < 3; ++i) {
        rest *= 96;
        const int c = std::clamp(int(rest), 0, 95);
        rest -= c;
        text += QChar(c + 32);
    }
    return text;
}

bool BrowseView::readAtThumb(int thumb, int count, std::vector<BrowseRow> *rows)
{
    rows->clear();
    const Private::Bounds *b = d->ends();
    if (!b)
        return read(nullptr, true, count, rows);
    const size_t column = size_t(b->column);
    if (column < d->order.size()) {
        // The rows share the values before the column; the thumb's value places the column.
        std::vector<QVariant> values(b->first.begin(), b->first.begin() + qsizetype(column));
        values.push_back(d->typedValue(d->order[column].field, valueAtThumb(thumb)));
        return count <= 0 || d->readBeyond(true, values, false, 0, true, count, rows);
    }
    const qint64 total = d->rowCount();
    if (total < 0)
        return false;
    std::optional<BrowseRow> at;
    const qint64 n = qint64(std::clamp(thumb, 0, 1000) / 1000.0 * double(std::max<qint64>(total - 1, 0)) + 0.5);
    if (!d->rowAt(n, &at))
        return false;
    return !at || readAt(*at, count, rows);
}

void BrowseView::forgetBounds() { d->bounds.reset(); }
bool BrowseView::bounds(QVariant *first, QVariant *last)
{
    const Private::Bounds *b = d->ends();
    if (!b || b->first.empty())
        return false;
    const size_t column = size_t(std::min(b->column, int(b->first.size()) - 1));
    *first = b->first[column];
    *last = b->last[column];
    return true;
}

} // namespace rt
