// The agents' evaluations without their windows: price rows (an agent's average price of a day,
// crop, grade and pack against the market's published average) and target rows (what an agent
// sold and destroyed of a crop over a range of days against its target of that crop), both kept
// in MrAEval, and the units of an agent target.
//
// Each run is one transaction over the files it writes: it is kept only when it ends, and a
// Cancel or an error leaves the data set as it was. A run reads and writes through record files
// of its own, so the windows run it on a worker thread (rt::runOnWorkerThread) and follow its
// progress from the procedure thread. Runs never show a message; what they would tell the user
// they return.
#pragma once

#include <atomic>
#include <functional>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "zrv06_export.h"

namespace rt {
class Decimal;
}

namespace zrv06 {

// Points of one price row: ROUND((agent − market) / units × points per step), in decimal
// arithmetic, halves away from zero. Units of 0 give 0 (a run refuses them before it starts).
ORVA_ZRV06_EXPORT qint32 pricePoints(const rt::Decimal &agentAverage, const rt::Decimal &marketAverage,
                                     const rt::Decimal &units, quint32 pointsPerStep);
// Points of one target row: ROUND((actual − target) / units × points per step), in floating point,
// halves away from zero. Units of 0 give 0.
ORVA_ZRV06_EXPORT qint32 targetPoints(double actual, double target, quint32 units, quint32 pointsPerStep);

// What a target's units come to, per week and for its whole period. Weeks are the day difference
// of the dates / 7. Period 1: the units are per week; any other: for the period. A period of 0
// days gives 0 per week (never a division by zero).
struct TargetUnits
{
    double weekly = 0;
    double period = 0;
};
ORVA_ZRV06_EXPORT TargetUnits targetUnits(qint32 fromDate, qint32 toDate, double units, int evalPeriod);
// The two texts of the target form: "     50.000 per week", "    200.000 per period" (Afrikaans
// "per periode").
ORVA_ZRV06_EXPORT QString weeklyText(double weekly);
ORVA_ZRV06_EXPORT QString periodText(double period);

// Shared between a run (on its worker thread) and the window that follows it.
struct ORVA_ZRV06_EXPORT EvaluationProgress
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic_bool cancel{false};    // set to stop the run; nothing it did is kept
    std::function<void(qint64 done)> onStep;   // on the run's thread after each step (tests)

    int percent() const;   // 0..100
};

struct EvaluationResult
{
    enum class Outcome : quint8 { Completed, Cancelled, Failed, NoUnits };
    Outcome outcome = Outcome::Failed;
    QString error;          // Failed: what failed, with the record driver's reason
    QStringList notices;    // advices left out ("Unable to find Delivery Note # 12")
    qint64 rows = 0;        // evaluation rows written
};

// Rebuilds the price rows of `evalDate` and crop `cropNumber` from that day's sales advices of
// the crop. NoUnits when the settings record is missing or its price evaluation units are 0.
ORVA_ZRV06_EXPORT EvaluationResult rebuildPriceEvaluations(qint32 evalDate, quint32 cropNumber,
                                                           EvaluationProgress &progress);
// Works out every agent's sales of crop `cropNumber` from `fromDate` to `toDate` (both included)
// and its target row against the agent's target of that crop. NoUnits when the settings record
// is missing or its target evaluation units are 0.
ORVA_ZRV06_EXPORT EvaluationResult evaluateTargets(qint32 fromDate, qint32 toDate, quint32 cropNumber,
                                                   EvaluationProgress &progress);
// Deletes every price row (`priceRows`) or every target row, in one transaction. False with the
// reason in `error` when it failed (nothing deleted).
ORVA_ZRV06_EXPORT bool zapEvaluations(bool priceRows, QString *error);

} // namespace zrv06
