// The inside of a browse view (browseview.h), shared by its pages, locators and sums
// (browseview.cpp), its joined records (browsejoins.cpp) and its scroll thumb (browsethumb.cpp).
#pragma once

#include <functional>
#include <optional>

#include "runtime/core/filterexpression.h"
#include "runtime/records/browseview.h"
#include "runtime/records/recordfile_p.h"

struct sqlite3_stmt;

namespace rt {

struct BrowseView::Private : FilterResolver
{
    // A filter's field: which record (primary row, a join, another buffer) and which field.
    struct FilterField
    {
        int slot = 0;   // 0 primary, 1..J joins, J+1.. other files
        int field = 0;
        bool memo = false;   // the slot's text memo rather than a field
    };

    RecordFile *primary = nullptr;
    struct Join
    {
        RecordFile *file;
        int key;
        std::vector<int> fields;
    };
    std::vector<Join> joins;
    std::vector<BrowseSortColumn> order;
    bool indexed = true;              // an index follows the order (a key's)
    // What places the scroll thumb, kept until the order, range or filter changes.
    struct Bounds
    {
        std::vector<QVariant> first, last;   // the first and last rows' order values
        int column = 0;    // the first order column in which they differ (the rows share the ones
                           // before it); order.size() when none does: rows placed by position
        qint64 rows = -1;  // how many rows, counted when first needed
    };
    std::optional<Bounds> bounds;
    struct Range
    {
        int field;
        const RecordFile *source;   // null: fixed value
        int sourceField;
        QVariant value;
    };
    std::vector<Range> range;
    std::vector<const RecordFile *> filterFiles;
    QString filterText;
    std::optional<FilterExpression> filter;
    std::vector<FilterField> filterFields;
    const BrowseRow *evaluating = nullptr;   // the row a C++ filter reads
    QByteArray evaluatingMemo;               // and its memo, when the filter names it

    const FileDecl &decl() const { return primary->decl(); }
    RecordFile::Private &file() const { return primary->internals(); }

    // ---- FilterResolver ----
    const FileDecl *slotDecl(int slot) const;
    int field(const QString &name) override;
    // Whether the filter reads the primary file's memo (which rows then carry).
    bool filterReadsMemo() const;
    QVariant value(int handle) const override;
    bool isText(int handle) const override;
    QByteArray sqlExpression(int handle) const override;

    // ---- SQL ----
    QByteArray orderExpr(const BrowseSortColumn &c) const;
    QByteArray orderBy(bool forward) const;
    QByteArray memoColumn() const;
    mutable QByteArray selectLists[2];   // without and with the memo, made on first use
    QByteArray selectList() const;
    // The range and the filter as SQL; false when the filter has no SQL form (evaluated per row).
    bool limits(QByteArray *where, std::vector<QVariant> *params) const;

    // The value the range fixes for `field` as stored (a parent's buffer field or a fixed
    // value); invalid when the range leaves the field free.
    QVariant rangeValue(int field) const;
    // A text typed into a locator as the stored value of `field`.
    QVariant typedValue(int field, const QString &text) const;

    // Whether the file is open; false, with that in the thread's error status, when not.
    bool opened();
    // False, with the connection's error in the thread's error status.
    bool fail();
    // `sql` prepared on the primary file's connection with `params` bound as ?1, ?2 ...; null
    // when it cannot be prepared.
    records::Statement prepared(const QByteArray &sql, const std::vector<QVariant> &params);

    // One level of the keyset read: `eq` leading order columns equal to `values`, then column
    // `eq` beyond them (or at them, when `inclusive`), or with `rowidLevel` the rowid beyond
    // `rowid`. Its parameters go to `params` and its condition to `where` (when given; null when
    // the statement's text is known already). False when nothing limits (the start of the order).
    bool level(bool forward, const std::vector<QVariant> &values, int eq, bool inclusive, qint64 rowid,
               bool rowidLevel, std::vector<QVariant> *params, QByteArray *where) const;

    struct Level
    {
        int eq;
        bool inclusive;
        bool rowidLevel;
        bool operator==(const Level &) const = default;
    };

    // Statement texts by their shape: a browse reads page after page through the same few
    // statements, which differ only in their parameters. Forgotten when the order, range,
    // filter or joins change.
    struct Shape
    {
        QByteArray table;
        QByteArray limits;   // the range and filter conditions
        bool forward;
        bool sqlFilter;
        int values;
        std::vector<Level> levels;
        bool operator==(const Shape &) const = default;
    };
    std::vector<std::pair<Shape, QByteArray>> statements;
    void forgetStatements() { statements.clear(); }

    // One query over the levels `levels` (any of them), appending up to `count` rows.
    bool query(bool forward, const std::vector<QVariant> &values, qint64 rowid, const std::vector<Level> &levels,
               int count, std::vector<BrowseRow> *rows);

    // The row `stmt` stands on, as the select list reads it.
    BrowseRow takeRow(sqlite3_stmt *stmt);
    // Whether the record just decoded from `stmt` gives back every order value exactly as
    // stored (the usual case: ASCII text that fits its field without trailing blanks, integers
    // within their field's range, doubles), so that a row need not carry a copy of them.
    bool recordHoldsOrderValues(sqlite3_stmt *stmt) const;

    // The order's stored values of a row (for the next keyset query): the copy it carries, or,
    // for a row read here whose record holds them exactly, read from its record.
    std::vector<QVariant> cursorOf(const BrowseRow &row) const;

    // The joined records of rows[first..]: for each join one query that finds, for every row,
    // the first record of the joined file (in its key's order) whose leading key components
    // equal the row's fields. Rows without one get an empty record.
    bool readJoins(std::vector<BrowseRow> &rows, size_t first);
    bool failJoin(RecordFile &jf);

    // Rows beyond the values (v1..vm) and rowid: the levels of the keyset read, deepest first.
    // In an order that an index follows each level is a query of its own (an index range);
    // otherwise one query takes them all, so the file is sorted once per page, not per level.
    bool readBeyond(bool forward, const std::vector<QVariant> &values, bool withRowid, qint64 rowid,
                    bool inclusive, int count, std::vector<BrowseRow> *rows);

    // ---- The scroll thumb ----
    // The first and last rows and the column that places the thumb (none in record order: the
    // rows' place does); null when there are no rows (or on a database error).
    const Bounds *ends();

    // Every row in order, page by page, while `take` wants more.
    bool walk(const std::function<bool(const BrowseRow &)> &take);

    // What a count or a read at a place starts from: the range and the filter as SQL in `where`
    // and `params`, and `walked` when the filter runs per row, so that the rows are walked
    // instead. False when the file is not open.
    bool placeLimits(QByteArray *where, std::vector<QVariant> *params, bool *walked);
    // " FROM" the file's table, with " WHERE" `where` when it says anything.
    QByteArray fromWhere(const QByteArray &where) const;

    // For rows that share every order value (they stand in the order of their positions): how
    // many rows the view holds (`before` 0), or how many stand before the row at `before`. One
    // count through the range's index; the rows walked when the filter runs per row.
    bool countRows(qint64 before, qint64 *n);

    qint64 rowCount();

    // The row `n` rows after the first (none when there are fewer rows).
    bool rowAt(qint64 n, std::optional<BrowseRow> *at);
};

} // namespace rt
