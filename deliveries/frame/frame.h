// What every procedure of the deliveries library shares: its guarded procedures and their
// ActionLists, and the report of a failed multi-record update.
#pragma once

#include <QString>

namespace zrv05 {

// Registers the library's guarded procedures with their ActionLists, so the rights editor knows
// them before anybody opens one. Runs when the library loads.
void registerGuardedProcedures();

// Beeps and shows "Transaction Error - " with the first 32 characters of `reason`, after the
// transaction has been rolled back.
void reportTransactionError(const QString &reason);

} // namespace zrv05
