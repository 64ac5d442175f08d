// The packaging stock of delivery lines and the moisture conversion of their quantity. A line of a
// pack uses, of each stock item of that pack (MrPackItem), its quantity times the items per pack,
// rounded once half away from zero, so the whole number taken is the one given back.
#pragma once

#include <vector>

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class Decimal;
}

namespace zrv01::trade {

// The whole units of one packaging item that `quantity` packs use at `itemsPerPack` each.
[[nodiscard]] ORVA_ZRV01_EXPORT qint64 packagingUnits(double quantity, int itemsPerPack);

// Takes (`sign` -1) or gives back (`sign` +1) the packaging of `quantity` packs of `pack` on
// every stock item of the pack; an item missing from MrItem is passed over. Writes each item
// without a message (callers run it inside their transaction). False at the first write that
// fails, with the thread's error status set. A pack of 0 changes nothing.
[[nodiscard]] ORVA_ZRV01_EXPORT bool movePackagingStock(quint32 pack, double quantity, int sign);

// One stock item of a pack (MrPackItem) and how many of it a pack uses.
struct PackItem
{
    qint32 item = 0;
    qint16 quantity = 0;
};
// The stock items of `pack` in MrPackItem's order, as movePackagingStock walks them; empty when
// the file cannot be opened. Work that moves the stock of many lines inside one transaction
// (nobody writes the rows meanwhile) reads them once per pack.
[[nodiscard]] ORVA_ZRV01_EXPORT std::vector<PackItem> packItems(quint32 pack);
// Adds `units` (negative: takes them) to the stock on hand of `item`, written without a message;
// an item missing from MrItem is passed over. False when the write fails (thread's error status).
// Work that moves many lines' stock inside one transaction may add up each item's units and
// write them once: the stock comes to the same.
[[nodiscard]] ORVA_ZRV01_EXPORT bool moveItemStock(qint32 item, qint64 units);

// The quantity at the crop's standard moisture: (100 - measured) x quantity / (100 - standard)
// when both moistures are given and the measured one is above the standard; otherwise (and for
// a standard of 100) the quantity as it is. `converted` tells which.
[[nodiscard]] ORVA_ZRV01_EXPORT double moistureConverted(double quantity, double measured, const rt::Decimal &standard,
                                                         bool *converted = nullptr);

} // namespace zrv01::trade
