// The packaging stock of delivery lines and the moisture conversion of their quantity. A line of a
// pack uses, of each stock item of that pack (MrPackItem), its quantity times the items per pack,
// rounded once half away from zero, so the whole number taken is the one given back.
#pragma once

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

// The quantity at the crop's standard moisture: (100 - measured) x quantity / (100 - standard)
// when both moistures are given and the measured one is above the standard; otherwise (and for
// a standard of 100) the quantity as it is. `converted` tells which.
[[nodiscard]] ORVA_ZRV01_EXPORT double moistureConverted(double quantity, double measured, const rt::Decimal &standard,
                                                         bool *converted = nullptr);

} // namespace zrv01::trade
