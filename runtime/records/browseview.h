// The view behind a browse list: the rows of a primary record file, with joined records, in an
// order of its columns (a key's, or columns that a list header chose), limited by a range (fields
// equal to a parent's values or to fixed values) and a filter expression, read one page at a time.
// Every page is a keyset query from the row at its edge (the order's values and the position),
// so a page costs the same at the start, in the middle or at the end of a million rows, and no
// query stays open between pages (nor across a yield). Rows are read into copies, never into the
// thread's record buffers; a caller copies a chosen row into the buffer itself.
//
// Column names in SQL come only from the file's declaration; every value is a bound parameter.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "runtime_export.h"

namespace rt {

class Decimal;
class RecordFile;
struct FileDecl;

struct BrowseSortColumn
{
    int field = 0;           // field of the primary file
    bool descending = false;
    bool noCase = true;      // text compared without letter case
};

// One row read: the primary record as a buffer holds it, its position and the joined records.
struct BrowseRow
{
    qint64 position = 0;
    QByteArray record;                // decl().recordSize bytes
    std::vector<QByteArray> joined;   // per join: the joined record; empty when none matched
    std::vector<QVariant> cursor;     // the order's stored values (for the next keyset query) when
                                      // the record does not hold them exactly; else empty
};

class ORVA_RUNTIME_EXPORT BrowseView
{
public:
    explicit BrowseView(RecordFile &primary);
    ~BrowseView();
    BrowseView(const BrowseView &) = delete;
    BrowseView &operator=(const BrowseView &) = delete;

    RecordFile &primary() const;

    // A joined file: each row's joined record is the first one of `file` whose first components
    // of `key` equal the row's `fields` (primary fields, in component order).
    void addJoin(RecordFile &file, int key, const std::vector<int> &fields);
    int joinCount() const;
    RecordFile &joinFile(int join) const;

    // The order of a key of the primary file, and the order in force.
    static std::vector<BrowseSortColumn> keyOrder(const FileDecl &decl, int key);
    // `indexed`: an index follows the order (a key's order); otherwise each page is read in one
    // query that sorts the limited rows (never the whole file into memory).
    void setOrder(const std::vector<BrowseSortColumn> &columns, bool indexed = true);
    const std::vector<BrowseSortColumn> &order() const;

    // The range: a primary field equal to another file's buffer field (read at every page) or to
    // a fixed value.
    void clearRange();
    void addRangeField(int field, const RecordFile &source, int sourceField);
    void addRangeValue(int field, const QVariant &value);

    // Files whose buffers a filter may name besides the primary file and the joins.
    void addFilterFile(const RecordFile &file);
    // Compiles `text` (empty: no filter). On a fault the filter in force is kept, false is
    // returned and `error` names the fault (an unknown field by its name).
    [[nodiscard]] bool setFilter(const QString &text, QString *error = nullptr);
    QString filter() const;

    // Up to `count` rows after `from` (forward) or before it, not counting it; with no `from`,
    // from the start (forward) or the end (backward). Rows come in reading direction. False on a
    // database error (in the thread's error status). `from` may be a row of `rows`.
    [[nodiscard]] bool read(const BrowseRow *from, bool forward, int count, std::vector<BrowseRow> *rows);
    // Up to `count` rows from `row` itself (or from the one after it when it is gone).
    [[nodiscard]] bool readAt(const BrowseRow &row, int count, std::vector<BrowseRow> *rows);
    // Up to `count` rows from the first whose first order column is equal to or after `value`
    // (a text typed by the user; numbers read as numbers).
    [[nodiscard]] bool readFrom(const QString &value, int count, std::vector<BrowseRow> *rows);
    // Up to `count` rows from the first whose order values equal or follow the primary buffer's.
    [[nodiscard]] bool readFromBuffer(int count, std::vector<BrowseRow> *rows);

    // Where a row stands between the first and the last row, 0..1000 (the scroll thumb): by the
    // values of the first order column in which the first and the last row differ (the rows
    // share the columns before it, as a range or filter fixes them); when they differ in none,
    // by the row's place among the rows. valueAtThumb() is that column's value at a thumb
    // position (empty when rows are placed by their place); readAtThumb() reads up to `count`
    // rows from the one at a thumb position (the thumb dragged).
    int thumbOf(const BrowseRow &row);
    // The first and last rows' values of that column (kept until the order, range or filter
    // changes, or forgetBounds()); false when there are no rows or the list is in record order.
    bool bounds(QVariant *first, QVariant *last);
    void forgetBounds();
    QString valueAtThumb(int thumb);
    [[nodiscard]] bool readAtThumb(int thumb, int count, std::vector<BrowseRow> *rows);

    // The totals of primary number fields over every row of the view (its range and filter; the
    // order does not matter), each row's value taken as a DECIMAL field of `places` places holds
    // it (rounded half away from zero) and added exactly: one aggregate query, or the rows read
    // page by page when the filter has no SQL form. False on a database error or a total beyond
    // 64 bits (in the thread's error status), with `totals` left as it was.
    [[nodiscard]] bool sum(const std::vector<int> &fields, int places, std::vector<Decimal> *totals);

    // A field of a row (join -1: the primary record) as a list or entry shows it: QString for
    // text, rt::Decimal for numbers, qint64 for dates.
    QVariant value(const BrowseRow &row, int join, int field) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
