// The payment readers' core: a TechnoFresh or Agritel payment line read column by column into a
// staging line of QzA93 (columns beyond the layout ignored, blank or missing amounts 0), a file's
// lines staged in one transaction when every one can be read, and the lines of a file that were
// imported before.
#pragma once

#include <atomic>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/dictionary/importfiles.h"
#include "production/imports/importfile.h"
#include "production/imports/salesreader.h"
#include "zrv06_export.h"

namespace zrv06::imports {

// One line into `line` (cleared first); false with the reason (blank lines: no reason).
ORVA_ZRV06_EXPORT bool parsePaymentLine(MarketService service, const QString &text, QzA93Record *line, QString *reason);

// Stages the lines in one transaction over QzA93 when every one can be read (see stageLines).
using StagedPayments = StagedLines;
ORVA_ZRV06_EXPORT StagedPayments stagePaymentLines(MarketService service, const ImportLines &lines,
                                                   const std::atomic<bool> *cancel = nullptr,
                                                   std::atomic<qint64> *done = nullptr,
                                                   const StagedFile *remember = nullptr);

// The lines of a payment file that were imported before: a line whose note, payment date and
// nett amount a staged line has, or a payment posted for that note's agent has as its reference,
// date and amount paid (its total paid or its nett income); and the lines that repeat an earlier line of the file (`repeated`).
// Nothing is known of a file with a line that cannot be read (its staging refuses it); a read
// error in the search leaves `error` set and no lines named. `done` counts the lines looked up
// (may be null, and shared with another thread).
ORVA_ZRV06_EXPORT KnownLines paymentLinesImportedBefore(MarketService service, const ImportLines &lines,
                                                        std::atomic<qint64> *done = nullptr);

// Whether a payment file with this content was remembered as staged in "imports.INI" of the
// current directory, where the data set remembered its payment files before it remembered them in
// its own file of staged files.
[[nodiscard]] ORVA_ZRV06_EXPORT bool paymentFileStagedBefore(const QByteArray &checksum);

} // namespace zrv06::imports
