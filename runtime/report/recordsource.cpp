// The in-memory record source.
#include "runtime/report/recordsource.h"

#include <vector>

#include <QHash>

namespace rt {

// Keeps rows in memory and walks them with a cursor: next() moves it, value() reads the row under
// it by field name, and rewind() puts it back before the first row.
RecordSource::~RecordSource() = default;

struct ListSource::Private
{
    QHash<QString, int> columns;      // field name -> index in a row
    std::vector<QVariantList> rows;
    qsizetype current = -1;           // index of the current row; -1 before the first
};

ListSource::ListSource(const QStringList &fieldNames)
    : d(std::make_unique<Private>())
{
    // A repeated field name keeps its last index, since insert() replaces the earlier one.
    for (int i = 0; i < fieldNames.size(); ++i)
        d->columns.insert(fieldNames.at(i), i);
}

ListSource::~ListSource() = default;
ListSource::ListSource(ListSource &&other) noexcept = default;
ListSource &ListSource::operator=(ListSource &&other) noexcept = default;

void ListSource::addRow(const QVariantList &values)
{
    d->rows.push_back(values);
}

void ListSource::rewind()
{
    d->current = -1;
}

bool ListSource::next()
{
    if (d->current + 1 >= qsizetype(d->rows.size())) {
        // Parked one past the last row, so value() gives null after the end.
        d->current = qsizetype(d->rows.size());
        return false;
    }
    ++d->current;
    return true;
}

QVariant ListSource::value(const QString &field) const
{
    if (d->current < 0 || d->current >= qsizetype(d->rows.size()))
        return QVariant();
    const int column = d->columns.value(field, -1);
    const QVariantList &row = d->rows[d->current];
    // With three fields and a row of two values, the third field reads as null; an unknown name
    // gives -1 and null too.
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

qint64 ListSource::recordCount() const
{
    return qint64(d->rows.size());
}

} // namespace rt
