// A delivery note's outstanding amount and whether it is settled, kept in its header record. Two
// readings of the outstanding amount exist and each caller uses its own: (A) takes the provisional
// deductions off while the sales exceed what was paid (re-posting sales advices, reversing a
// payment line); (B) takes them off while they are less than what is still owed (posting a
// payment line, the refresh of the notes browse, the payments window of one note).
#pragma once

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class Decimal;
}

enum class OutstandingVariant : quint8 { A, B };

namespace zrv01::trade {

// The outstanding amount of `sales` less `paid` with `deductions` taken off as `variant` says,
// rounded half away from zero to cents. Amounts are compared at cents, so sales of 1000.10 + 0.20
// equal a payment of 1000.30.
[[nodiscard]] ORVA_ZRV01_EXPORT rt::Decimal outstandingAmount(double sales, double paid, double deductions,
                                                              OutstandingVariant variant);

} // namespace zrv01::trade

// CALCOUTSTANDING: DelnH:TotalOutstanding of the note in the calling thread's MrDelNH buffer from
// its TotalSales, TotalPaid and ProvDeductions. Writes nothing to the file. False, with the field
// unchanged, only when the amount does not fit the field's 13 digits.
[[nodiscard]] ORVA_ZRV01_EXPORT bool CALCOUTSTANDING(OutstandingVariant variant);

// CALCCOMPLETE: DelnH:Complete of the note in the buffer: 1 when it has sales, nothing is
// outstanding (the stored cents) and every unit loaded is sold or destroyed (compared at the
// third decimal), else 0. Run it after CALCOUTSTANDING. Writes nothing to the file.
ORVA_ZRV01_EXPORT void CALCCOMPLETE();
