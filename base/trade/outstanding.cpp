// The outstanding and completion rules over the header buffer. Money is compared at cents and
// quantities at the thousandths they are shown in, so that sums of floating values that are equal
// on paper compare equal.
#include "base/trade/outstanding.h"

#include <cmath>

#include "base/dictionary/tradefiles.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"

namespace {

constexpr int OutstandingWidth = 7;   // DelnH:TotalOutstanding is DECIMAL 7,2
constexpr int MoneyPlaces = 2;
constexpr int QuantityPlaces = 3;

rt::Decimal cents(double amount)
{
    return rt::Decimal::fromDouble(amount, MoneyPlaces);
}

} // namespace

namespace zrv01::trade {

rt::Decimal outstandingAmount(double sales, double paid, double deductions, OutstandingVariant variant)
{
    const double difference = sales - paid;
    const bool takeDeductions = variant == OutstandingVariant::A ? cents(sales) > cents(paid)
                                                                 : cents(deductions) < cents(difference);
    return cents(takeDeductions ? difference - deductions : difference);
}

} // namespace zrv01::trade

bool CALCOUTSTANDING(OutstandingVariant variant)
{
    MrDelNHRecord &note = DELNH();
    const rt::Decimal amount =
        zrv01::trade::outstandingAmount(note.TotalSales, note.TotalPaid, note.ProvDeductions, variant);
    if (!amount.toPackedBcd(note.TotalOutstanding, OutstandingWidth, MoneyPlaces)) {
        rt::ThreadContext::current().setError(
            rt::fileerror::SystemError,
            QStringLiteral("The outstanding amount %1 does not fit its field.").arg(amount.toString()),
            ACCESS_MrDelNH().label());
        return false;
    }
    return true;
}

void CALCCOMPLETE()
{
    MrDelNHRecord &note = DELNH();
    const double units = note.UnitsLoaded - note.UnitsDestroyed - note.UnitsSold;
    const bool settled = !cents(note.TotalSales).isZero()
                         && rt::Decimal::fromPackedBcd(note.TotalOutstanding, OutstandingWidth, MoneyPlaces).isZero()
                         && rt::Decimal::fromDouble(units, QuantityPlaces).isZero();
    note.Complete = settled ? 1 : 0;
}
