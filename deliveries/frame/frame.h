// What every procedure of the deliveries library shares: its guarded procedures and their
// ActionLists, and the report of a failed multi-record update.
#pragma once

#include <functional>

#include <QString>

#include "runtime/core/language.h"

namespace zrv05 {

// Registers the library's guarded procedures with their ActionLists, so the rights editor knows
// them before anybody opens one. Runs when the library loads.
void registerGuardedProcedures();

// Beeps and shows "Transaction Error - " with the first 32 characters of `reason`, after the
// transaction has been rolled back.
void reportTransactionError(const QString &reason);

} // namespace zrv05

namespace zrv05 {

// The exported procedure `name` of any loaded library (a window another part of the program
// builds), or an empty function while no library exports it. Buttons and menu items that call
// such a procedure are disabled while it is missing.
std::function<void()> exportedProcedure(const char *name);

// Texts the program writes itself, in the user's language.
using rt::inLanguage;

} // namespace zrv05
