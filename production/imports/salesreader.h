// The sales readers' core: a TechnoFresh or Agritel sales line read column by column into a
// staging row of QzA91, and a whole file's lines staged in one transaction. Columns beyond the
// layout are ignored and columns a line lacks, or leaves empty, stage blank or 0; a column that
// holds something the layout cannot read (a number, a date) refuses the line with its reason. A
// file with a refused line stages nothing, so it can be corrected and read once.
#pragma once

#include <atomic>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "base/dictionary/importfiles.h"
#include "production/imports/importfile.h"
#include "production/imports/stagedfiles.h"
#include "zrv06_export.h"

namespace zrv06::imports {

enum class MarketService : quint8 { TechnoFresh, Agritel };

// How a date column orders its parts.
enum class DateOrder : quint8 { YearFirst, DayFirst };
struct FileDate
{
    qint32 day = 0;       // day number, always a valid date
    int yearDigits = 0;   // 4 or 2: how the file wrote the year
};
// The date at the start of `text` in `order`: two-digit month and day and a year of four digits,
// taken as it stands, or of two (00-79 are 2000-2079, 80-99 1980-1999), each part parted from the
// next by one character that is not a digit, and no digit straight after the date. nullopt when
// the text does not begin so or the date does not exist.
ORVA_ZRV06_EXPORT std::optional<FileDate> leadingDate(QStringView text, DateOrder order);
// Whether a column holds nothing (blanks at most): it stages blank or 0.
ORVA_ZRV06_EXPORT bool blankColumn(QStringView column);
// TechnoFresh's date column: a quote, then yyyy-mm-dd (or yy-mm-dd). The date as the file keeps
// it (yy-mm-dd, 8 characters) in `text` and its day number in `day`; a blank column leaves both
// as they are. False when the column holds something else.
ORVA_ZRV06_EXPORT bool quotedDateColumn(const QString &column, QString *text, qint32 *day);
// A number column read strictly (optional blanks and sign, digits, a point); nullopt otherwise.
ORVA_ZRV06_EXPORT std::optional<double> strictNumber(const QString &column);

// Why a line split at "," cannot be a line of its layout: it has fewer than `needed` columns,
// the last of the columns the layout cannot do without (a file saved with ";" between its
// fields has one). A comma at the end of the line counts as an empty last column. Empty when
// the line has them.
ORVA_ZRV06_EXPORT QString missingColumnsReason(QStringView line, int needed);

// One line into `row` (cleared first). A blank line gives false without a reason; a refused
// line gives false and its reason in `reason`.
ORVA_ZRV06_EXPORT bool parseSalesLine(MarketService service, const QString &line, QzA91Record *row, QString *reason);

// Stages the lines of `lines` in one transaction over QzA91 when every one of them can be read,
// else none (see stageLines), remembering the file with them when `remember` is given.
using StagedSales = StagedLines;
ORVA_ZRV06_EXPORT StagedSales stageSalesLines(MarketService service, const ImportLines &lines,
                                              const std::atomic<bool> *cancel = nullptr,
                                              std::atomic<qint64> *done = nullptr,
                                              const StagedFile *remember = nullptr);

} // namespace zrv06::imports
