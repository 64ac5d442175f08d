// The pallet file's line reader; see palletline.h.
#include "production/imports/palletline.h"

#include <algorithm>
#include <array>


#include "base/dictionary/globals.h"
#include "production/imports/salesreader.h"
#include "production/imports/splitline.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"

namespace zrv06::imports {
namespace {

using rt::inLanguage;

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The columns of a line as SPLITLINE cuts them, where they lie in the line: the import reads a few
// of the first LandColumn, so only those are kept, and counted all.
struct Columns
{
    std::array<QStringView, LandColumn> first;
    int count = 0;

    // Column `n` (1-based), or an empty text when the line is shorter.
    QStringView at(int n) const { return n <= count ? first[size_t(n - 1)] : QStringView(); }
};

QString code(const Columns &columns, int n, int width)
{
    return rt::cutString(rt::clipString(quotedValue(columns.at(n))), width);
}

} // namespace

QStringView quotedValue(QStringView column)
{
    const qsizetype close = column.indexOf(QLatin1Char('"'), 1);
    return close < 0 ? QStringView() : column.mid(1, close - 1);
}

bool parsePalletLine(const QString &text, PalletLine *line, QString *reason, bool codes)
{
    *line = PalletLine();
    reason->clear();
    const QString control = controlCharacterReason(text);
    if (!control.isEmpty()) {
        *reason = control;
        return false;
    }
    Columns c;
    forEachColumn(QStringView(text).left(MaxPalletLineLength), u",", FieldQueueWidth, [&c](QStringView column) {
        if (c.count < int(c.first.size()))
            c.first[size_t(c.count)] = column;
        ++c.count;
    });
    if (c.count == 0)
        return false;
    line->columns = c.count;

    // Column 1: a double quote, three characters of the service's own, then the number up to
    // the next double quote.
    const QStringView first = c.at(PalletNumberColumn);
    const qsizetype close = first.size() > 4 ? first.indexOf(QLatin1Char('"'), 4) : -1;
    line->palletNumber = close < 0 ? QString() : rt::cutString(rt::clipString(first.mid(4, close - 4)), 18);
    if (line->palletNumber.trimmed().isEmpty()) {
        *reason = inLanguage("column 1 holds no pallet number", "kolom 1 bevat geen paletnommer nie");
        return false;
    }

    // Column 3 marks a content of a mixed pallet when it holds anything but blanks and quotes.
    const QStringView mixed = c.at(MixedColumn);
    line->mixed = std::any_of(mixed.begin(), mixed.end(), [](QChar ch) { return ch != QLatin1Char('"') && !ch.isSpace(); });

    // Column 5: a double quote, day, separator, month, separator, the year (four digits as the
    // service writes it, two taken as the import files' two-digit years are).
    const QStringView date = c.at(DatePackedColumn);
    const std::optional<FileDate> day =
        date.startsWith(QLatin1Char('"')) ? leadingDate(date.mid(1), DateOrder::DayFirst) : std::nullopt;
    if (!day) {
        *reason = inLanguage("column %1 is not a date", "kolom %1 is nie 'n datum nie").arg(int(DatePackedColumn));
        return false;
    }
    line->datePacked = day->day;

    const QStringView cartons = quotedValue(c.at(CartonsColumn)).trimmed();
    if (!allDigits(cartons) || cartons.size() > 9) {
        *reason = inLanguage("column %1 is not a whole number of cartons", "kolom %1 is nie 'n heel getal kartonne nie")
                      .arg(int(CartonsColumn));
        return false;
    }
    line->cartons = cartons.toInt();

    line->deliveryNote = rt::clipString(quotedValue(c.at(DeliveryNoteColumn)));
    *reason = noteNumberReason(int(DeliveryNoteColumn), line->deliveryNote);
    if (!reason->isEmpty())
        return false;
    if (!codes)
        return true;
    line->agent = code(c, AgentColumn, 4);
    line->crop = code(c, CropColumn, 4);
    line->variety = code(c, VarietyColumn, 4);
    line->pack = code(c, PackColumn, 4);
    line->palltrackGrade = code(c, GradeColumn, 10);
    line->count = code(c, CountColumn, 4);
    line->market = code(c, MarketColumn, 4);
    line->palltrackFarm = code(c, FarmColumn, 10);
    line->order = code(c, OrderColumn, 12);
    line->transporter = code(c, TransporterColumn, 4);
    line->vehicle = code(c, VehicleColumn, 30);
    line->land = code(c, LandColumn, 4);
    return true;
}

} // namespace zrv06::imports
