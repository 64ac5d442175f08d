// The sales readers' line checks (no record files, so the fuzz target links them alone); see salesreader.h.
#include "production/imports/salesreader.h"

#include <cmath>
#include <cstring>

#include "base/dictionary/globals.h"
#include "production/imports/splitline.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"

namespace zrv06::imports {
namespace {

QString inLanguage(const char *english, const char *afrikaans)
{
    return QString::fromUtf8(zrv01::inAfrikaans() ? afrikaans : english);
}

template<size_t N>
void put(char (&field)[N], QStringView text)
{
    rt::toStringField(text, field, int(N));
}

QString clipped(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString badNumber(int column)
{
    return inLanguage("column %1 is not a number", "kolom %1 is nie 'n getal nie").arg(column);
}

QString badDate(int column)
{
    return inLanguage("column %1 is not a date", "kolom %1 is nie 'n datum nie").arg(column);
}

bool technoFresh(const QStringList &c, QzA91Record &row, QString *reason)
{
    // Column 1: "nnn" - the line number between the quotes (0 when the second quote is missing).
    const QString &first = c.at(0);
    if (!first.startsWith(QLatin1Char('"'))) {
        *reason = inLanguage("column 1 does not begin with a double quote", "kolom 1 begin nie met 'n dubbele aanhalingsteken nie");
        return false;
    }
    const qsizetype close = first.indexOf(QLatin1Char('"'), 1);
    if (close > 0) {
        const QStringView digits = QStringView(first).mid(1, close - 1);
        bool ok = allDigits(digits);
        const uint n = ok ? digits.toUInt(&ok) : 0;
        if (!ok || n > 65535) {
            *reason = badNumber(1);
            return false;
        }
        row.LineNUmber = quint16(n);
    }
    // Column 3: a quote, then yyyy-mm-dd.
    const QString &date = c.at(2);
    if (date.size() < 11 || date.at(0) != QLatin1Char('"') || !allDigits(QStringView(date).mid(1, 4))) {
        *reason = badDate(3);
        return false;
    }
    const QString sold = date.mid(3, 8);   // yy-mm-dd
    const std::optional<qint32> day = twoDigitYearDate(QStringView(sold).mid(0, 2), QStringView(sold).mid(3, 2),
                                                       QStringView(sold).mid(6, 2));
    if (!day) {
        *reason = badDate(3);
        return false;
    }
    put(row.DateSold, sold);
    row.StdDateSold = *day;
    const std::optional<double> quantity = strictNumber(c.at(3));
    if (!quantity) {
        *reason = badNumber(4);
        return false;
    }
    const std::optional<double> value = strictNumber(c.at(6));
    if (!value) {
        *reason = badNumber(7);
        return false;
    }
    row.QtySold = *quantity;
    row.RandValue = *value;
    const QString &producer = c.at(7);
    put(row.ProducerCode, producer.left(4));
    put(row.DelNoteNumber, clipped(producer.mid(5, 20)).left(10));
    put(row.MarketCode, c.at(8));
    put(row.Agent, c.at(9));
    put(row.Product, c.at(10));
    put(row.Variety, c.at(11));
    put(row.Grade, c.at(12));
    put(row.Packaging, clipped(c.at(13)) + QStringLiteral(" - ") + clipped(c.at(14)));
    return true;
}

bool agritel(const QStringList &c, QzA91Record &row, QString *reason)
{
    const QString &codes = c.at(0);
    put(row.Agent, codes.left(2));
    put(row.MarketCode, codes.mid(2, 3));
    put(row.DelNoteNumber, clipped(c.at(2)).left(10));
    put(row.Product, c.at(3));
    put(row.Variety, c.at(4));
    put(row.Packaging, c.at(5));
    put(row.Grade, c.at(6));
    // Column 8: dd/mm/yyyy.
    const QString &date = c.at(7);
    const std::optional<qint32> day =
        date.size() >= 10 && allDigits(QStringView(date).mid(6, 4))
            ? twoDigitYearDate(QStringView(date).mid(8, 2), QStringView(date).mid(3, 2), QStringView(date).mid(0, 2))
            : std::nullopt;
    if (!day || date.at(2).isDigit() || date.at(5).isDigit()) {
        *reason = badDate(8);
        return false;
    }
    put(row.DateSold, date.left(8));
    row.StdDateSold = *day;
    const std::optional<double> quantity = strictNumber(c.at(8));
    if (!quantity) {
        *reason = badNumber(9);
        return false;
    }
    const std::optional<double> price = strictNumber(c.at(9));
    if (!price) {
        *reason = badNumber(10);
        return false;
    }
    row.QtySold = *quantity;
    row.RandValue = *quantity * *price;
    return true;
}

} // namespace

std::optional<qint32> twoDigitYearDate(QStringView yy, QStringView mm, QStringView dd)
{
    if (yy.size() != 2 || mm.size() != 2 || dd.size() != 2 || !allDigits(yy) || !allDigits(mm) || !allDigits(dd))
        return std::nullopt;
    const int y = yy.toInt();
    const int day = rt::dayNumber(y < 80 ? 2000 + y : 1900 + y, mm.toInt(), dd.toInt());
    if (day == 0)
        return std::nullopt;
    return day;
}

std::optional<double> strictNumber(const QString &column)
{
    const std::optional<rt::Decimal> d = rt::Decimal::fromString(column);
    if (!d)
        return std::nullopt;
    const double v = d->toDouble();
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

bool parseSalesLine(MarketService service, const QString &line, QzA91Record *row, QString *reason)
{
    std::memset(row, 0, sizeof(QzA91Record));
    // Every text field starts blank, every number 0.
    put(row->Product, u"");
    put(row->Variety, u"");
    put(row->Grade, u"");
    put(row->Packaging, u"");
    put(row->MarketCode, u"");
    put(row->DelNoteNumber, u"");
    put(row->DateReceived, u"");
    put(row->DateSold, u"");
    put(row->GoodsRecNote, u"");
    put(row->Agent, u"");
    put(row->ProducerCode, u"");
    (void)rt::Decimal::fromInt(0).toPackedBcd(row->Count, 4, 0);
    reason->clear();
    if (line.size() > MaxLineLength) {
        *reason = inLanguage("the line is longer than %1 characters", "die reël is langer as %1 karakters").arg(MaxLineLength);
        return false;
    }
    QStringList columns;
    SPLITLINE(columns, line, QStringLiteral(","));
    if (columns.isEmpty())
        return false;
    const int expected = service == MarketService::TechnoFresh ? TechnoFreshSalesColumns : AgritelSalesColumns;
    if (columns.size() != expected) {
        *reason = inLanguage("%1 columns where %2 are expected", "%1 kolomme waar %2 verwag word")
                      .arg(columns.size())
                      .arg(expected);
        return false;
    }
    return service == MarketService::TechnoFresh ? technoFresh(columns, *row, reason) : agritel(columns, *row, reason);
}

} // namespace zrv06::imports
