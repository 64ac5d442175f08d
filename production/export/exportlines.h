// The lines of the accounting package's fixed-column export file and its name. A line is built
// from Windows-1252 bytes (the record buffers' STRING fields hold those already), one byte per
// column; numbers are written as their plain decimal text, and a number that does not fit its
// columns is refused rather than cut. Widget-free: the export run (accountingexport.h) and its
// tests use it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include "runtime/core/decimal.h"
#include "zrv06_export.h"

namespace zrv06::accounting {

// The kinds of export row, as the work rows number them.
enum class RowType : quint8 { Sale = 1, Payment = 2, Transport = 4 };

// "OV", the last two digits of the year, the month and the day of `day` (both without leading
// zeros) and ".FVL", in `directory` (its trailing blanks dropped): 5 March 2024 gives
// "<directory>/OV2435.FVL".
ORVA_ZRV06_EXPORT QString exportFileName(const QString &directory, int day);

// Plain decimal texts, without grouping, leading zeros or trailing decimal zeros: an amount is
// rounded to cents first (940.00 gives "940", -12.50 gives "-12.5"); a quantity keeps up to six
// places; a rate up to four (a 4-byte real's own precision).
ORVA_ZRV06_EXPORT QByteArray amountText(const rt::Decimal &amount);
ORVA_ZRV06_EXPORT QByteArray quantityText(double quantity);
ORVA_ZRV06_EXPORT QByteArray rateText(float rate);

// One line of the file, filled column by column (columns count from 1, up to Columns) and given
// out without its trailing blanks. Every exported line is one: it is filled in place, without a
// string per column.
class ORVA_ZRV06_EXPORT FixedLine
{
public:
    static constexpr int Columns = 160;   // the widest line ends at column 135

    // Text: cut to `width` columns (and to the line's end).
    void put(int column, int width, QByteArrayView text);
    // A number's text: false, and nothing written, when it is wider than `width`.
    [[nodiscard]] bool putNumber(int column, int width, QByteArrayView text);
    QByteArray bytes() const;

private:
    char m_bytes[Columns];
    int m_used = 0;   // columns filled so far (text or blanks); the rest are undefined
};

// The text of a STRING field (its bytes) and the same without trailing blanks.
template<size_t N>
QByteArray field(const char (&f)[N])
{
    return QByteArray(f, int(N));
}
ORVA_ZRV06_EXPORT QByteArray clipped(const QByteArray &text);
ORVA_ZRV06_EXPORT QByteArrayView clippedView(QByteArrayView text);
// `text` padded with blanks (or cut) to `width` bytes.
ORVA_ZRV06_EXPORT QByteArray padded(const QByteArray &text, int width);
// A day number as yyyymmdd, and as the year and month joined without leading zeros (20237).
ORVA_ZRV06_EXPORT QByteArray dateText(qint32 day);
ORVA_ZRV06_EXPORT QByteArray yearMonthText(qint32 day);

} // namespace zrv06::accounting
