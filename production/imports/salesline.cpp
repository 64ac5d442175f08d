// The sales readers' line checks and the date and number columns every reader shares (no record
// files, so the fuzz targets link them alone); see salesreader.h.
#include "production/imports/salesreader.h"

#include <cmath>
#include <cstring>

#include "base/dictionary/globals.h"
#include "production/imports/splitline.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"

namespace zrv06::imports {
namespace {

using rt::inLanguage;

// Turns one line of a sales file into a QzA91 row, or gives the reason it is refused.
// parseSalesLine blanks the row, checks the line as a whole, splits it and hands the columns to
// technoFresh or agritel, which differ in column order and date layout. Both share the number,
// date and note checks and stop at the first fault. Fields are filled along the way, so after a
// false result the row may be half filled and must not be used.
template<size_t N>
void put(char (&field)[N], QStringView text)
{
    rt::toStringField(text, field, int(N));
}

// Drops spaces at the end only; leading spaces and other white space stay.
QString clipped(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// An empty text is not a number here, and only '0' to '9' count, not the digits of other scripts.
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

// Column `n` (1-based), or an empty text when the line is shorter.
QString column(const QStringList &columns, int n)
{
    return n <= columns.size() ? columns.at(n - 1) : QString();
}

// The largest sales quantity or value a line may give: what the note's amounts hold (13 digits,
// 2 of them after the point). A larger one would be staged, and posted, as a rounded power of ten.
constexpr double MaxSalesNumber = 1e11;

QString tooLarge(int column)
{
    return inLanguage("column %1 holds a number too large for its field", "kolom %1 bevat 'n getal te groot vir sy veld")
        .arg(column);
}

// Judged by magnitude, so negative amounts have the same limit: 99999999999.99 fits, 100000000000
// does not.
bool fits(double value)
{
    return std::fabs(value) < MaxSalesNumber;
}

// A number column; blank stages 0.
bool number(const QStringList &c, int n, double *value, QString *reason)
{
    const QString text = column(c, n);
    // Blank is settled before strictNumber is asked, so an empty column gives 0 and does not
    // depend on how the parser takes an empty text.
    if (blankColumn(text)) {
        *value = 0;
        return true;
    }
    const std::optional<double> v = strictNumber(text);
    if (!v) {
        *reason = badNumber(n);
        return false;
    }
    if (!fits(*v)) {
        *reason = tooLarge(n);
        return false;
    }
    *value = *v;
    return true;
}

bool technoFresh(const QStringList &c, QzA91Record &row, QString *reason)
{
    // Column 1: "nnn" - the line number between the quotes (0 when the second quote is missing).
    const QString first = column(c, 1);
    if (!blankColumn(first)) {
        if (!first.startsWith(QLatin1Char('"'))) {
            *reason = inLanguage("column 1 does not begin with a double quote", "kolom 1 begin nie met 'n dubbele aanhalingsteken nie");
            return false;
        }
        const qsizetype close = first.indexOf(QLatin1Char('"'), 1);
        // For "123" in quotes, close is 4 and the three characters from 1 are taken. Without a
        // second quote indexOf gives -1 and digits stays empty, which leaves the line number at 0.
        const QStringView digits = close > 0 ? QStringView(first).mid(1, close - 1) : QStringView();
        if (!digits.isEmpty()) {
            bool ok = allDigits(digits);
            const uint n = ok ? digits.toUInt(&ok) : 0;
            // 65535 is the most a quint16 holds; without this test 65536 would be staged as 0.
            if (!ok || n > 65535) {
                *reason = badNumber(1);
                return false;
            }
            row.LineNUmber = quint16(n);
        }
    }
    QString sold;
    qint32 soldDay = 0;
    if (!quotedDateColumn(column(c, 3), &sold, &soldDay)) {
        *reason = badDate(3);
        return false;
    }
    // A blank date column passes the check with sold still empty, and the row keeps its blank date
    // and day 0.
    if (!sold.isEmpty()) {
        put(row.DateSold, sold);
        row.StdDateSold = soldDay;
    }
    double quantity = 0, value = 0;
    if (!number(c, 4, &quantity, reason) || !number(c, 7, &value, reason))
        return false;
    row.QtySold = quantity;
    row.RandValue = value;
    // Column 8: the producer code, one character not read, then the delivery-note number.
    const QString producer = column(c, 8);
    // The character at index 4 is the one skipped: "ABCD-12345" gives producer ABCD and note
    // 12345.
    const QString note = clipped(producer.mid(5));
    *reason = noteNumberReason(8, note);
    if (!reason->isEmpty())
        return false;
    put(row.ProducerCode, producer.left(4));
    put(row.DelNoteNumber, note);
    put(row.MarketCode, column(c, 9));
    put(row.Agent, column(c, 10));
    put(row.Product, column(c, 11));
    put(row.Variety, column(c, 12));
    put(row.Grade, column(c, 13));
    put(row.Packaging, column(c, 14));
    // Column 15 adds to the pack description only when the line has it.
    if (c.size() >= 15)
        put(row.Packaging, clipped(column(c, 14)) + QStringLiteral(" - ") + clipped(column(c, 15)));
    return true;
}

bool agritel(const QStringList &c, QzA91Record &row, QString *reason)
{
    const QString codes = column(c, 1);
    // Agent and market share one column: "ABCDE" gives agent AB and market CDE.
    put(row.Agent, codes.left(2));
    put(row.MarketCode, codes.mid(2, 3));
    const QString note = clipped(column(c, 3));
    *reason = noteNumberReason(3, note);
    if (!reason->isEmpty())
        return false;
    put(row.DelNoteNumber, note);
    put(row.Product, column(c, 4));
    put(row.Variety, column(c, 5));
    put(row.Packaging, column(c, 6));
    put(row.Grade, column(c, 7));
    // Column 8: dd/mm/yyyy (or dd/mm/yy); the text keeps its first 8 characters.
    const QString date = column(c, 8);
    if (!blankColumn(date)) {
        const std::optional<FileDate> day = leadingDate(date, DateOrder::DayFirst);
        if (!day) {
            *reason = badDate(8);
            return false;
        }
        // "25/03/2024" is kept as "25/03/20", so the full year survives only in StdDateSold.
        put(row.DateSold, date.left(8));
        row.StdDateSold = day->day;
    }
    double quantity = 0, price = 0;
    if (!number(c, 9, &quantity, reason) || !number(c, 10, &price, reason))
        return false;
    // Two numbers that each fit can still have a product that does not: 1000000 units at 1000000
    // make 1e12, past the limit of 1e11.
    if (!fits(quantity * price)) {
        *reason = tooLarge(10);
        return false;
    }
    row.QtySold = quantity;
    // This layout gives a unit price, so the row's value is worked out here, where TechnoFresh
    // reads it from column 7.
    row.RandValue = quantity * price;
    return true;
}

// `n` digits at `at` of `text`, and no digit after them.
bool digitsAt(QStringView text, qsizetype at, qsizetype n)
{
    // The length test comes first, so that mid and at stay inside the text. Refusing a further
    // digit is what tells a two-digit year from the start of a longer one.
    return at + n <= text.size() && allDigits(text.mid(at, n)) && (at + n == text.size() || !text.at(at + n).isDigit());
}

// Whatever is not a digit separates, and the two separators of a date need not be alike.
bool separatorAt(QStringView text, qsizetype at)
{
    return at < text.size() && !text.at(at).isDigit();
}

} // namespace

std::optional<FileDate> leadingDate(QStringView text, DateOrder order)
{
    qsizetype year = 0, month = 0, day = 0;
    int yearDigits = 0;
    if (order == DateOrder::YearFirst) {
        // The year's width sets the other places: "2024/03/05" has its month at 5 and day at 8,
        // "24/03/05" at 3 and 6.
        yearDigits = digitsAt(text, 0, 4) ? 4 : 2;
        month = yearDigits + 1;
        day = month + 3;
        if (!digitsAt(text, 0, yearDigits) || !separatorAt(text, yearDigits) || !digitsAt(text, month, 2)
            || !separatorAt(text, month + 2) || !digitsAt(text, day, 2))
            return std::nullopt;
    } else {
        month = 3;
        year = 6;
        // The year comes last here, so only its own width varies. Three digits fail both ways: too
        // few for four, and a digit too many after two.
        yearDigits = digitsAt(text, year, 4) ? 4 : 2;
        if (!digitsAt(text, day, 2) || !separatorAt(text, 2) || !digitsAt(text, month, 2) || !separatorAt(text, 5)
            || !digitsAt(text, year, yearDigits))
            return std::nullopt;
    }
    int y = text.mid(year, yearDigits).toInt();
    // Two-digit years run from 1980 to 2079: 79 becomes 2079, 80 becomes 1980.
    if (yearDigits == 2)
        y += y < 80 ? 2000 : 1900;
    // Digits in the right places are not enough: a day number of 0 is taken as no valid date.
    const int n = rt::dayNumber(y, text.mid(month, 2).toInt(), text.mid(day, 2).toInt());
    if (n == 0)
        return std::nullopt;
    return FileDate{n, yearDigits};
}

// A blank column returns true and leaves `text` and `day` untouched, so the caller sets both
// beforehand. Otherwise the column must open with a quote. The text kept is eight characters with
// a two-digit year: for "2024/03/05" in quotes it starts at index 3, past the century, and gives
// 24/03/05.
bool quotedDateColumn(const QString &column, QString *text, qint32 *day)
{
    if (blankColumn(column))
        return true;
    const std::optional<FileDate> date = column.startsWith(QLatin1Char('"'))
                                             ? leadingDate(QStringView(column).mid(1), DateOrder::YearFirst)
                                             : std::nullopt;
    if (!date)
        return false;
    *text = column.mid(1 + date->yearDigits - 2, 8);
    *day = date->day;
    return true;
}

QString missingColumnsReason(QStringView line, int needed)
{
    qsizetype n = line.size();
    while (n > 0 && line.at(n - 1) == QLatin1Char(' '))
        --n;
    // Counts commas and adds one, so "a,b," has three columns and an empty line has one. A comma
    // between quotes counts as well.
    const qsizetype columns = line.left(n).count(QLatin1Char(',')) + 1;
    if (columns >= needed)
        return {};
    return inLanguage("the line has %1 column(s) where its layout needs at least %2: are its fields separated by commas?",
                      "die reël het %1 kolom(me) waar sy uitleg ten minste %2 nodig het: is sy velde met kommas geskei?")
        .arg(columns)
        .arg(needed);
}

bool blankColumn(QStringView column)
{
    // trimmed drops tabs and other white space too, so a column holding only those is blank.
    return column.trimmed().isEmpty();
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
    // Has to come before the puts, which lay blanks over the zeros. The own numbers, such as
    // MarketNumber, also start at 0, which the mapping takes as not yet known.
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
    // The checks below judge by whether the reason is empty, so a text left from an earlier line
    // must go first.
    reason->clear();
    if (line.size() > MaxLineLength) {
        *reason = inLanguage("the line is longer than %1 characters", "die reël is langer as %1 karakters").arg(MaxLineLength);
        return false;
    }
    const QString control = controlCharacterReason(line);
    if (!control.isEmpty()) {
        *reason = control;
        return false;
    }
    QStringList columns;
    SPLITLINE(columns, line, QStringLiteral(","));
    // Refused with the reason still empty: callers must go by the result, not by the reason.
    if (columns.isEmpty())
        return false;
    // TechnoFresh: date 3, quantity 4, value 7, note 8, agent 10; Agritel: agent 1, note 3,
    // date 8, quantity 9, unit price 10.
    *reason = missingColumnsReason(line, 10);
    // Columns 1 to 10 are certain from here on; those after them may be missing and then read as
    // empty text through column().
    if (!reason->isEmpty())
        return false;
    return service == MarketService::TechnoFresh ? technoFresh(columns, *row, reason) : agritel(columns, *row, reason);
}

} // namespace zrv06::imports
