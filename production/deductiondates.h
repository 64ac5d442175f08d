// The deduction-date update, without its window: every cost line of a payment takes the
// payment's date, every payment's totals are worked out again from its lines, and every sales
// advice takes the crop, grade and pack of its delivery line.
//
// The whole run is one transaction: a Cancel or an error leaves the data set as it was. It reads
// and writes through record files of its own on the calling thread's connection, so the window
// runs it on a worker thread (rt::runOnWorkerThread) and follows its progress. Each run works
// everything out from the lines again, so a second run changes nothing.
#pragma once

#include <atomic>

#include <QString>
#include <QtGlobal>

#include "zrv06_export.h"

namespace zrv06 {

// Shared between the run (on its worker thread) and the window that follows it.
struct ORVA_ZRV06_EXPORT DeductDatesProgress
{
    std::atomic<qint64> done{0};     // payments and delivery lines done so far
    std::atomic<qint64> total{0};    // what `done` counts towards
    std::atomic_bool cancel{false};  // set to stop the run; nothing it did is kept

    int percent() const;             // 0..100
};

struct DeductDatesResult
{
    enum class Outcome : quint8 { Completed, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString error;               // Failed: what failed, with the record driver's reason
    qint64 payments = 0;         // payment headers worked out again
    qint64 costLines = 0;        // cost lines given their payment's date
    qint64 advices = 0;          // sales advices given their line's crop, grade and pack
};

// Runs the update on the calling thread, in one transaction over the current data set.
ORVA_ZRV06_EXPORT DeductDatesResult updateDeductionDates(DeductDatesProgress &progress);

} // namespace zrv06
