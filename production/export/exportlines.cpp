// The fixed columns of the accounting export file (see exportlines.h).
#include "production/export/exportlines.h"

#include "runtime/core/daynumber.h"

namespace zrv06::accounting {

namespace {

// The value's plain text without trailing decimal zeros (and without a point left alone).
QByteArray plain(const rt::Decimal &value)
{
    QByteArray text = value.toString().toLatin1();
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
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
    return plain(amount.roundedTo(2));
}

QByteArray quantityText(double quantity)
{
    return plain(rt::Decimal::fromDouble(quantity, 6));
}

QByteArray rateText(float rate)
{
    return plain(rt::Decimal::fromDouble(double(rate), 4));
}

void FixedLine::put(int column, int width, const QByteArray &text)
{
    const int end = column - 1 + width;
    if (m_bytes.size() < end)
        m_bytes.append(end - m_bytes.size(), ' ');
    const QByteArray cut = text.left(width);
    m_bytes.replace(column - 1, int(cut.size()), cut);
}

bool FixedLine::putNumber(int column, int width, const QByteArray &text)
{
    if (text.size() > width)
        return false;
    put(column, width, text);
    return true;
}

QByteArray FixedLine::bytes() const
{
    return clipped(m_bytes);
}

QByteArray clipped(const QByteArray &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == ' ')
        --n;
    return text.left(n);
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
