// The rules of the internal deliveries and the stock purchases (see otherrules.h).
#include "deliveries/other/otherrules.h"

#include <cmath>

namespace zrv05 {

// Works out the figures of internal deliveries and stock purchases from plain values, with no
// file, window or shared state. Each function returns a new result and leaves its arguments alone,
// so calls can come in any order; the caller stores what comes back. Zero divisors are tested
// before each division whose divisor can be zero in ordinary use.
QString internalDeliveryNumber(quint32 hAutoNumber)
{
    return (QStringLiteral("INT") + QString::number(hAutoNumber)).left(10);
}

LoadMass loadMass(double delivered, double moisture, double standardMoisture, int pieceWorkUnit, double packUnits,
                  double payment)
{
    LoadMass m;
    const double base = pieceWorkUnit != 0 ? delivered * pieceWorkUnit : delivered;
    // Only moisture above the standard reduces the mass: 1000 delivered at 20 % with a standard of
    // 12 % pays 80 / 88 * 1000, about 909.09.
    m.payMass = moisture != 0 && standardMoisture != 0 && standardMoisture < moisture
                    ? (100 - moisture) / (100 - standardMoisture) * base
                    : base;
    m.quantity = packUnits != 0 ? m.payMass / packUnits : 0;
    m.harvestCost = m.payMass * payment;
    return m;
}

PurchaseVat purchaseVat(double entered, double rate, bool inclusive, double quantity)
{
    PurchaseVat v;
    if (inclusive) {
        // An entered 115 at 15 % holds 115 * 15 / 115 = 15 of VAT, which leaves a cost of 100.
        v.vat = rate + 100 != 0 ? entered * rate / (rate + 100) : 0;
        v.cost = entered - v.vat;
    } else {
        v.vat = rate / 100 * entered;
        v.cost = entered;
    }
    v.amount = v.cost + v.vat;
    v.unitPrice = quantity != 0 ? v.cost / quantity : 0;
    return v;
}

StockLevel stockReceipt(StockLevel item, double oldQuantity, double oldUnitPrice, double quantity, double unitPrice)
{
    const auto oldUnits = qint64(std::trunc(oldQuantity));
    // With 10 on hand at 5, an old line of 4 at 5 leaves 6 units worth 30; putting in 6 at 8 gives
    // 78 / 12 = 6.5.
    const qint64 base = qint64(item.onHand) - oldUnits;
    const double baseValue = double(item.onHand) * item.averagePrice - double(oldUnits) * oldUnitPrice;
    const double units = quantity + double(base);
    StockLevel after = item;
    if (units != 0)
        after.averagePrice = (quantity * unitPrice + baseValue) / units;
    if (after.averagePrice < 0 || !std::isfinite(after.averagePrice))
        after.averagePrice = 0;
    after.onHand = qint32(std::trunc(double(base) + quantity));
    return after;
}

StockLevel stockReversal(StockLevel item, double quantity, double unitPrice)
{
    StockLevel after = item;
    const double units = double(item.onHand) - quantity;
    after.averagePrice = units != 0 ? (double(item.onHand) * item.averagePrice - quantity * unitPrice) / units : 0;
    if (after.averagePrice < 0 || !std::isfinite(after.averagePrice))
        after.averagePrice = 0;
    after.onHand = qint32(std::trunc(units));
    return after;
}

} // namespace zrv05
