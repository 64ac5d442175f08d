// The rules of the internal deliveries and the stock purchases, without windows: the number of an
// internal delivery, the pay mass, quantity and harvest cost of one of its loads, the VAT split
// of a purchase line, and a line's receipt into (and reversal out of) its item's stock and
// average price.
#pragma once

#include <QString>

#include "zrv05_export.h"

namespace zrv05 {

// "INT" followed by the auto-number's digits, cut to 10 characters: 57 gives "INT57".
ORVA_ZRV05_EXPORT QString internalDeliveryNumber(quint32 hAutoNumber);

struct LoadMass
{
    double payMass = 0;       // DelND:ConvMass
    double quantity = 0;      // DelND:QtyLoaded, the pay mass in pack units
    double harvestCost = 0;   // DelND:PieceAmount
};

// One load brought in: `delivered` (DelND:OwnQty) at `moisture` %; the crop's standard moisture
// (0: none, or the crop missing); the pack's piece-work unit and unit mass; the harvester's
// payment per unit of pay mass (0 without a harvester). Produce at or below the standard moisture
// is paid at its full mass. A pack without a unit mass gives a quantity of 0.
ORVA_ZRV05_EXPORT LoadMass loadMass(double delivered, double moisture, double standardMoisture, int pieceWorkUnit,
                                    double packUnits, double payment);

struct PurchaseVat
{
    double cost = 0;          // PurcD:CostPrice, excluding VAT
    double vat = 0;           // PurcD:VatPart
    double amount = 0;        // PurcD:PurchaseAmount, cost plus VAT
    double unitPrice = 0;     // PurcD:UnitPrice; 0 without a quantity
};

// The VAT split of a purchase line from the amount as entered (`entered`): with `inclusive` the
// VAT is taken out of it, otherwise added to it; `rate` in percent (0 for a code not on file).
ORVA_ZRV05_EXPORT PurchaseVat purchaseVat(double entered, double rate, bool inclusive, double quantity);

struct StockLevel
{
    qint32 onHand = 0;
    double averagePrice = 0;
};

// A purchase line saved: what the line held when its form opened (`oldQuantity` at `oldUnitPrice`,
// both 0 for a new line) is taken out of the item's stock and value, the line's quantity at its
// unit price is put in, and the average is the value over the units. Saving a line unchanged
// changes nothing. With no units left the average stays as it was.
ORVA_ZRV05_EXPORT StockLevel stockReceipt(StockLevel item, double oldQuantity, double oldUnitPrice, double quantity,
                                          double unitPrice);
// A purchase line deleted: its quantity at its unit price taken out again; an average that would
// fall below 0, or stock that runs out, leaves an average of 0.
ORVA_ZRV05_EXPORT StockLevel stockReversal(StockLevel item, double quantity, double unitPrice);

} // namespace zrv05
