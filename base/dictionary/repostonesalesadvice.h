// Re-posting one delivery note from its sales advices: the note's sales, provisional deductions,
// units and outstanding amount, and each line's sold, destroyed, rejected, short, income and
// average, recomputed in one transaction over the header and line files.
#pragma once

#include <QStringList>

#include "zrv01_export.h"

// Recomputes the delivery note in the calling thread's MrDelNH buffer (read from the file or just
// saved) and all its lines from the note's sales advices, and writes them back in one
// transaction. Afterwards the header buffer holds the stored values; the MrDelND and MrSAdv
// buffers hold records the re-posting read or wrote.
//
// Rules: a line's average is its income over its sold quantity, 0 when nothing was sold; the
// outstanding amount is sales less paid, less the provisional deductions only while sales exceed
// what was paid (compared at cents). A sales advice whose line is missing or belongs to another
// note is left out of the header and the lines, and the user is told once, after the transaction.
//
// Returns false when the transaction could not start, a write failed or the commit failed: then
// nothing is stored, the header buffer is as it was, the user sees "Transaction Error - " with
// the reason and the thread's error status holds it.
[[nodiscard]] ORVA_ZRV01_EXPORT bool REPOSTONESALESADVICE();

namespace zrv01 {
// The re-posting itself, inside the calling thread's running transaction over MrDelNH and MrDelND
// (the caller opened MrDelNH, MrDelND and MrSAdv): shows nothing, adds a line per advice left out
// to `leftOut`. False, with the thread's error status set, when a read or write failed; the caller
// then rolls back and restores the header buffer.
[[nodiscard]] ORVA_ZRV01_EXPORT bool repostNote(QStringList &leftOut);
} // namespace zrv01
