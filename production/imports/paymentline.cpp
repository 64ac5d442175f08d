// The payment readers' line checks (no record files, so the fuzz target links them alone); see
// paymentreader.h.
#include "production/imports/paymentreader.h"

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

// Strips trailing spaces only; leading spaces and tabs stay part of the text. Both readers run a
// note number through this before noteNumberReason judges it, so space padding at the end of a
// column does not count.
QString clipped(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// N is deduced from the record's own array, so the width given to toStringField always matches the
// field. It needs the array itself; a plain char pointer does not compile here.
template<size_t N>
void put(char (&field)[N], QStringView text)
{
    rt::toStringField(text, field, int(N));
}

// Column `n` (1-based), or an empty text when the line is shorter.
QString column(const QStringList &columns, int n)
{
    return n <= columns.size() ? columns.at(n - 1) : QString();
}

// An amount column into a DECIMAL field of `width` bytes, 2 places; `add` adds to what it holds. A
// blank column, or one the line lacks, is 0.
bool amount(const QStringList &c, int n, unsigned char *field, int width, QString *reason, bool add = false)
{
    const QString text = column(c, n);
    const std::optional<rt::Decimal> d = blankColumn(text) ? rt::Decimal::fromInt(0) : rt::Decimal::fromString(text);
    rt::Decimal value = d ? *d : rt::Decimal();
    // The field must already hold a valid packed amount when `add` is set. With 100.00 stored from
    // column 10, a column 12 of 25.50 leaves 125.50 in the field.
    if (d && add)
        value = value + rt::Decimal::fromPackedBcd(field, width, 2);
    // A value the field does not accept gets the same reason as text that is no number. For an
    // added column this is the sum, so the column named may be readable by itself.
    if (!d || !value.toPackedBcd(field, width, 2)) {
        *reason = inLanguage("column %1 is not an amount", "kolom %1 is nie 'n bedrag nie").arg(n);
        return false;
    }
    return true;
}

QString badDate(int n)
{
    return inLanguage("column %1 is not a date", "kolom %1 is nie 'n datum nie").arg(n);
}

// Stops at the first column that fails, with the reason set. The fields filled up to then stay
// filled, so after false the record must not be used.
bool technoFresh(const QStringList &c, QzA93Record &l, QString *reason)
{
    QString paid;
    qint32 paidDay = 0;
    if (!quotedDateColumn(column(c, 3), &paid, &paidDay)) {
        *reason = badDate(3);
        return false;
    }
    // An empty date is no error: PaymentDate keeps its blanks and StdDatePay its 0 from
    // parsePaymentLine.
    if (!paid.isEmpty()) {
        put(l.PaymentDate, paid);
        l.StdDatePay = paidDay;
    }
    // The pointers carry no size, so each width must equal the bytes its field has in QzA93Record:
    // 6 for gross and nett, 5 for the others.
    const struct { int column; unsigned char *field; int width; } amounts[] = {
        {5, l.GrossSales, 6}, {6, l.Vat, 5}, {7, l.NettSales, 6}, {8, l.Levy, 5}, {9, l.LevyVat, 5},
        {10, l.Dues, 5}, {11, l.DuesVat, 5}, {12, l.Commission, 5}, {13, l.CommissionVat, 5},
        {14, l.BankCharges, 5}, {15, l.BankChargesVat, 5}, {16, l.FloorCharges, 5}, {17, l.FloorChargesVat, 5},
        {18, l.ColdStorage, 5}, {19, l.ColdStorageVat, 5}, {20, l.Transport, 5}, {21, l.TransportVat, 5},
        {22, l.OtherDeductions, 5}, {23, l.OtherDeductionsVat, 5},
    };
    for (const auto &a : amounts)
        if (!amount(c, a.column, a.field, a.width, reason))
            return false;
    // Column 24: five characters not read, then the delivery-note number.
    const QString note = clipped(column(c, 24).mid(5));
    *reason = noteNumberReason(24, note);
    // An empty reason means the number is accepted. With column 24 as "ABCDE12345  ", the first
    // five characters and the end spaces go and "12345" is stored.
    if (!reason->isEmpty())
        return false;
    put(l.OrvaDeliveryNo, note);
    return true;
}

// Only columns 1 to 9 are certain to exist here; column() gives an empty text for those after
// them, which amount() stores as 0.
bool agritel(const QStringList &c, QzA93Record &l, QString *reason)
{
    const QString note = clipped(column(c, 2));
    *reason = noteNumberReason(2, note);
    if (!reason->isEmpty())
        return false;
    put(l.OrvaDeliveryNo, note);
    // Column 6: dd/mm/yyyy (or dd/mm/yy); the text keeps its first 8 characters.
    const QString date = column(c, 6);
    if (!blankColumn(date)) {
        // The day comes before the month, so 03/04/2024 is 3 April.
        const std::optional<FileDate> day = leadingDate(date, DateOrder::DayFirst);
        if (!day) {
            *reason = badDate(6);
            return false;
        }
        // StdDatePay carries the whole date, not this text: 15/03/2024 is kept here as 15/03/20.
        put(l.PaymentDate, date.left(8));
        l.StdDatePay = day->day;
    }
    // Order matters: columns 12 and 13 add to the commission and its VAT, so 10 and 11 must store
    // theirs first. Vat and DuesVat have no column in this layout and stay 0.
    const struct { int column; unsigned char *field; int width; bool add; } amounts[] = {
        {8, l.GrossSales, 6, false}, {9, l.NettSales, 6, false}, {10, l.Commission, 5, false},
        {11, l.CommissionVat, 5, false}, {12, l.Commission, 5, true}, {13, l.CommissionVat, 5, true},
        {14, l.ColdStorage, 5, false}, {15, l.ColdStorageVat, 5, false}, {16, l.FloorCharges, 5, false},
        {17, l.FloorChargesVat, 5, false}, {18, l.Levy, 5, false}, {19, l.LevyVat, 5, false},
        {20, l.OtherDeductions, 5, false}, {21, l.OtherDeductionsVat, 5, false}, {22, l.Dues, 5, false},
        {23, l.Transport, 5, false}, {24, l.TransportVat, 5, false}, {25, l.BankCharges, 5, false},
        {26, l.BankChargesVat, 5, false},
    };
    for (const auto &a : amounts)
        if (!amount(c, a.column, a.field, a.width, reason, a.add))
            return false;
    return true;
}

} // namespace

// False with an empty reason means a blank line, which paymentLinesImportedBefore skips; false
// with a reason means the line cannot be read. `line` may be the QzA93 record buffer itself, as in
// stagePaymentLines, and is overwritten in either case.
bool parsePaymentLine(MarketService service, const QString &text, QzA93Record *line, QString *reason)
{
    // Zero bytes read as 0 in the packed amounts, which covers the fields a layout has no column
    // for. The blanks for the text fields must come after this.
    std::memset(line, 0, sizeof(QzA93Record));
    // Text fields start blank, amounts 0.
    for (auto *f : {line->MRSDeliveryID, line->OrvaDeliveryNo})
        std::memset(f, ' ', 10);
    std::memset(line->SalesAccountNo, ' ', sizeof line->SalesAccountNo);
    std::memset(line->PaymentDate, ' ', sizeof line->PaymentDate);
    std::memset(line->PaymentType, ' ', sizeof line->PaymentType);
    for (char *code : {line->VatCode, line->LevyVatCode, line->DuesVatCode, line->CommissionVatCode,
                       line->BankChargesVatCode, line->FloorChargesVatCode, line->ColdStorageVatCode,
                       line->TransportVatCode, line->OtherDeductionsVayCode})
        std::memset(code, ' ', 2);
    for (char *acc : {line->OrvaSalesAcc, line->OrvaLevyAcc, line->OrvaDuesAcc, line->OrvaCommissionAcc,
                      line->OrvaBankChargesAcc, line->OrvaFloorChargesAcc, line->OrvaColdStorageAcc,
                      line->OrvaTransportAcc, line->OrvaOtherDeductionsAcc})
        std::memset(acc, ' ', 4);
    // Callers may reuse one string for many lines; a reason left from an earlier line would turn a
    // blank line into an unreadable one.
    reason->clear();
    // Checked before the line is split; exactly MaxLineLength characters still pass.
    if (text.size() > MaxLineLength) {
        *reason = inLanguage("the line is longer than %1 characters", "die reël is langer as %1 karakters").arg(MaxLineLength);
        return false;
    }
    const QString control = controlCharacterReason(text);
    if (!control.isEmpty()) {
        *reason = control;
        return false;
    }
    QStringList columns;
    SPLITLINE(columns, text, QStringLiteral(","));
    if (columns.isEmpty())
        return false;
    // TechnoFresh: date 3, gross 5, nett 7, note 24; Agritel: note 2, date 6, gross 8, nett 9.
    *reason = missingColumnsReason(text, service == MarketService::TechnoFresh ? 24 : 9);
    // An Agritel line may end after its nett amount in column 9, while a TechnoFresh line must
    // reach its note number in column 24.
    if (!reason->isEmpty())
        return false;
    // Every service other than TechnoFresh is read as Agritel, here and in the column minimum
    // above, so a further service needs its own case in both places.
    return service == MarketService::TechnoFresh ? technoFresh(columns, *line, reason) : agritel(columns, *line, reason);
}

} // namespace zrv06::imports
