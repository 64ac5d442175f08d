// The payment readers' core: a TechnoFresh or Agritel payment line read column by column into a
// staging line of QzA93 (columns beyond the layout ignored, blank or missing amounts 0), a file's
// lines staged in one transaction when every one can be read, and the checksums of the payment
// files already staged, so that the same file is never staged twice.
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

struct StagedPayments
{
    bool ok = false;
    bool cancelled = false;
    int staged = 0;
    QList<RejectedLine> rejected;   // lines refused: when there are any, nothing was staged
    QString error;
};
// Stages the lines in one transaction over QzA93 when every one can be read (see stageSalesLines).
ORVA_ZRV06_EXPORT StagedPayments stagePaymentLines(MarketService service, const QStringList &lines,
                                                   const std::atomic<bool> *cancel = nullptr,
                                                   std::atomic<int> *done = nullptr);

// The lines of a payment file that were imported before: a line whose note, payment date and
// nett amount a staged line has, or a payment posted for that note's agent has as its reference,
// date and amount paid; and the lines that repeat an earlier line of the file (`repeated`).
// Nothing is known of a file with a line that cannot be read (its staging refuses it); a read
// error in the search leaves `error` set and no lines named.
ORVA_ZRV06_EXPORT KnownLines paymentLinesImportedBefore(MarketService service, const QStringList &lines);

// Whether a payment file with this content was staged before in this data set, and remembering
// one that was (in "imports.INI" of the current directory). remember: false when it could not be
// written.
[[nodiscard]] ORVA_ZRV06_EXPORT bool paymentFileStagedBefore(const QByteArray &checksum);
[[nodiscard]] ORVA_ZRV06_EXPORT bool rememberStagedPaymentFile(const QByteArray &checksum);

} // namespace zrv06::imports
