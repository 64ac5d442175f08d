// What the tests of writes that move a transport reconciliation's amount due share: a
// reconciliation stored with an amount due, and the amount due it has on file. Both work on the
// calling thread's MrRecon, opened and closed again around them.
#pragma once

#include <QString>

#include "base/dictionary/tradefiles.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace tradetest {

// Reconciliation `number` stored with `dueCents` cents as its amount due; false when it could not be.
inline bool addReconciliation(qint32 number, qint64 dueCents)
{
    if (!ACCESS_MrRecon().open())
        return false;
    ACCESS_MrRecon().file().clearBuffer();
    RECON().ReconNumber = number;
    const bool added = rt::Decimal::fromScaled(dueCents, 2).toPackedBcd(RECON().AmountDue, sizeof RECON().AmountDue, 2)
                       && ACCESS_MrRecon().insert();
    ACCESS_MrRecon().close();
    return added;
}

// The amount due reconciliation `number` has on file ("0.00" form); "missing" when it is not there.
inline QString storedAmountDue(qint32 number)
{
    if (!ACCESS_MrRecon().open())
        return QStringLiteral("missing");
    ACCESS_MrRecon().file().clearBuffer();
    RECON().ReconNumber = number;
    const QString due = ACCESS_MrRecon().tryFetch(RECON_KEYRECONNUMBER)
                            ? rt::Decimal::fromPackedBcd(RECON().AmountDue, sizeof RECON().AmountDue, 2).toString()
                            : QStringLiteral("missing");
    ACCESS_MrRecon().close();
    return due;
}

} // namespace tradetest
