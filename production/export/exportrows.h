// The export's rows on their way into the file: gathered in the order the records are read, given
// out in the file's order (account, row type, crop, delivery line, and the note number or payment
// reference as stored), with the sale and transport rows of one key joined into one. Memory holds
// one batch of rows at a time: a full batch is sorted and written, packed, to an unnamed file in
// the temporary folder (TMPDIR), and the batches are merged when the rows are given out, so a
// year of data costs no more memory than a day's.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <QByteArray>
#include <QString>

#include "production/export/exportlines.h"
#include "runtime/core/decimal.h"

namespace zrv06::accounting {

// One export row, with the work file's fields that its lines use.
struct Row
{
    // The order: account, row type, crop, delivery line and `text` (`textSize` bytes); rows of
    // one key in the order they were met.
    qint64 account = 0;
    RowType type = RowType::Sale;
    quint32 crop = 0;
    qint64 item = 0;
    char text[20] = {};
    quint8 textSize = 0;
    quint64 met = 0;

    bool cost = false;          // a payment's cost line
    qint32 date = 0;
    char dnNumber[10] = {};
    quint32 agent = 0;
    char landCode[4] = {};
    char description[40] = {};
    char vatCode[2] = {' ', ' '};
    double quantity = 0;
    rt::Decimal income, paid, costAmount, vat;
    qint64 palNumber = 0;       // a payment: its number; a cost line: its cost account
    quint32 firstNote = 0;      // transport: note and position of its first line (position 0: none yet)
    qint64 firstPosition = 0;

    std::string_view textView() const { return {text, textSize}; }
    // Whether rows of this key are joined into one (sales and transport) or each kept (payments).
    bool joins() const { return type != RowType::Payment; }
    // Takes the amounts of `other`, a row of the same key met later or earlier.
    void join(const Row &other);
};
static_assert(std::is_trivially_copyable_v<Row>);

// Whether `a` comes before `b` in the file (the order met between rows of one key).
ORVA_ZRV06_EXPORT bool rowBefore(const Row &a, const Row &b);
ORVA_ZRV06_EXPORT bool sameKey(const Row &a, const Row &b);

class ORVA_ZRV06_EXPORT SortedRows
{
public:
    explicit SortedRows(size_t batchRows = 1 << 16);
    ~SortedRows();
    SortedRows(const SortedRows &) = delete;
    SortedRows &operator=(const SortedRows &) = delete;

    // The row of `key`'s key, a sale or transport row, when the batch holds it already.
    Row *joined(const Row &key);
    // Adds `row` (its key and fields filled) and gives it back for more amounts; false, with
    // error() saying why, when a full batch could not be written away. The row given back stays
    // valid until the next add().
    [[nodiscard]] Row *add(const Row &row);
    bool empty() const { return m_count == 0; }
    QString error() const { return m_error; }

    // Gives every row out in the file's order to `take`, which stops it by answering false.
    // False when `take` stopped or a temporary file failed (error()).
    [[nodiscard]] bool giveOut(const std::function<bool(const Row &)> &take);

private:
    using Key = std::tuple<qint64, int, quint32, qint64, std::string>;
    static Key keyOf(const Row &row);
    bool writeBatch();
    QString spillFailed(int error) const;
    QString readFailed() const;

    size_t m_batchRows;
    std::vector<Row> m_batch;
    std::map<Key, size_t> m_index;   // joining rows of the batch
    QString m_folder;                // where batches are written away
    std::vector<std::FILE *> m_runs; // sorted batches written away
    quint64 m_count = 0;
    QString m_error;
};

} // namespace zrv06::accounting
