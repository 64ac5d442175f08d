// The fixed columns of the accounting export file (see exportlines.h).
#include "production/export/exportlines.h"

#include <cstring>

#include "runtime/core/daynumber.h"

namespace zrv06::accounting {

namespace {

// The value's plain text without trailing decimal zeros (and without a point left alone).
QByteArray plain(const rt::Decimal &value)
{
    QByteArray text = value.toString().toLatin1();
    // Zeros are stripped only behind a point, so 100 stays 100, while 12.50 becomes 12.5 and 3.00
    // loses its point as well.
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    // A negative value whose digits are all zero, such as -0.00, has been stripped to -0 by now.
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace

QString exportFileName(const QString &directory, int day)
{
    QString dir = directory;
    while (dir.endsWith(QLatin1Char(' ')))
        dir.chop(1);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const rt::Ymd date = rt::fromDayNumber(day);
    return dir + QStringLiteral("OV%1%2%3.FVL")
                     .arg(date.year % 100, 2, 10, QLatin1Char('0'))
                     .arg(date.month)
                     .arg(date.day);
}

QByteArray amountText(const rt::Decimal &amount)
{
    // Every exported line has amounts: cents that fit 64 bits are written by hand, the same text
    // as the plain form of the rounded value.
    bool ok = false;
    const qint64 cents = amount.scaledTo(2, &ok);
    if (!ok)
        return plain(amount.roundedTo(2));
    // Negated as an unsigned number, because the most negative 64-bit value has no positive signed
    // counterpart.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    QByteArray text;
    if (cents < 0)
        text += '-';
    text += QByteArray::number(magnitude / 100);
    // The tenths digit is written even when it is zero if hundredths follow: 1205 cents give
    // 12.05, 1250 give 12.5 and 1200 give 12.
    const int tenths = int(magnitude % 100 / 10), hundredths = int(magnitude % 10);
    if (tenths != 0 || hundredths != 0) {
        text += '.';
        text += char('0' + tenths);
        if (hundredths != 0)
            text += char('0' + hundredths);
    }
    return text;
}

QByteArray quantityText(double quantity)
{
    return plain(rt::Decimal::fromDouble(quantity, 6));
}

QByteArray rateText(float rate)
{
    // Widening shows the float's binary error, which the four places then remove: 0.15 widens to
    // about 0.150000006 and comes out as 0.15 again.
    return plain(rt::Decimal::fromDouble(double(rate), 4));
}

void FixedLine::put(int column, int width, QByteArrayView text)
{
    Q_ASSERT(column >= 1);
    const int start = column - 1;
    const int end = qMin(start + width, int(Columns));
    // A field that begins past the last column, or has no width, leaves the line untouched.
    if (start >= end)
        return;
    // Everything up to the field's end is blanked first, which covers both a gap before it and the
    // rest of a short text: with 3 columns used, a field of 5 at column 10 blanks columns 4 to 14.
    // Columns already used are not blanked again, so a second, shorter text there leaves the old
    // tail standing.
    if (m_used < end) {
        std::memset(m_bytes + m_used, ' ', size_t(end - m_used));
        m_used = end;
    }
    const int n = int(qMin(qsizetype(end - start), text.size()));
    if (n > 0)
        std::memcpy(m_bytes + start, text.data(), size_t(n));
}

bool FixedLine::putNumber(int column, int width, QByteArrayView text)
{
    // Checked before anything is written: put() would cut the digits and leave a different number
    // in the file.
    if (text.size() > width)
        return false;
    put(column, width, text);
    return true;
}

QByteArray FixedLine::bytes() const
{
    // Blanks between fields stay, since they hold the later columns in place.
    int n = m_used;
    while (n > 0 && m_bytes[n - 1] == ' ')
        --n;
    return QByteArray(m_bytes, n);
}

QByteArray clipped(const QByteArray &text)
{
    return text.left(clippedView(text).size());
}

QByteArrayView clippedView(QByteArrayView text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == ' ')
        --n;
    return text.first(n);
}

QByteArray padded(const QByteArray &text, int width)
{
    QByteArray out = text.left(width);
    if (out.size() < width)
        out.append(width - out.size(), ' ');
    return out;
}

QByteArray dateText(qint32 day)
{
    const rt::Ymd d = rt::fromDayNumber(day);
    // The eight-digit shape holds only inside these ranges; a date outside them takes the
    // formatted path below, whose parts can grow wider.
    if (d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 && d.day <= 99) {
        // Every exported line carries dates: made by hand, without a formatted string each time.
        char text[8];
        const int digits[8] = {d.year / 1000, d.year / 100 % 10, d.year / 10 % 10, d.year % 10,
                               d.month / 10,  d.month % 10,      d.day / 10,       d.day % 10};
        for (int i = 0; i < 8; ++i)
            text[i] = char('0' + digits[i]);
        return QByteArray(text, 8);
    }
    return QStringLiteral("%1%2%3")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray yearMonthText(qint32 day)
{
    const rt::Ymd d = rt::fromDayNumber(day);
    return QByteArray::number(d.year) + QByteArray::number(d.month);
}

} // namespace zrv06::accounting
