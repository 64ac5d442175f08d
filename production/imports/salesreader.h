// The sales readers' core: a TechnoFresh or Agritel sales line checked column by column into a
// staging row of QzA91, and a whole file's lines staged in one transaction. A line whose
// column count, numbers or date do not hold is refused with its reason and never staged, so a
// quoted value with a comma in it cannot stage shifted columns.
#pragma once

#include <atomic>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "base/dictionary/importfiles.h"
#include "production/imports/importfile.h"
#include "zrv06_export.h"

namespace zrv06::imports {

enum class MarketService : quint8 { TechnoFresh, Agritel };

// The most characters a line of a sales or payment file may hold.
constexpr int MaxLineLength = 255;
// The columns of each layout.
constexpr int TechnoFreshSalesColumns = 15;
constexpr int AgritelSalesColumns = 10;

// The day number of a two-digit year, month and day (00-79 are 2000-2079, 80-99 1980-1999);
// nullopt when the digits are not digits or the date does not exist.
ORVA_ZRV06_EXPORT std::optional<qint32> twoDigitYearDate(QStringView yy, QStringView mm, QStringView dd);
// A number column read strictly (optional blanks and sign, digits, a point); nullopt otherwise.
ORVA_ZRV06_EXPORT std::optional<double> strictNumber(const QString &column);

// One line into `row` (cleared first). Blank lines give nullopt without a reason; a refused
// line gives nullopt and its reason in `reason`.
ORVA_ZRV06_EXPORT bool parseSalesLine(MarketService service, const QString &line, QzA91Record *row, QString *reason);

struct StagedSales
{
    bool ok = false;              // false: nothing was staged (`error` says why, or cancelled)
    bool cancelled = false;       // the user cancelled: nothing was staged
    int staged = 0;               // rows added
    QList<RejectedLine> rejected; // lines refused
    QString error;
};
// Stages every good line of `lines` in one transaction over QzA91 (opened by the caller);
// rows already staged stay. A failed add rolls all of this file's rows back, and so does a
// `cancel` set meanwhile; `done` counts the lines handled (both may be null, and may be shared
// with another thread: the staging may run on a worker thread).
ORVA_ZRV06_EXPORT StagedSales stageSalesLines(MarketService service, const QStringList &lines,
                                              const std::atomic<bool> *cancel = nullptr,
                                              std::atomic<int> *done = nullptr);

} // namespace zrv06::imports
