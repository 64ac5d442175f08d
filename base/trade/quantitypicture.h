// How quantities show in lists and totals of deliveries: with three decimals only when the value
// has a fractional part, as whole numbers otherwise.
#pragma once

#include <QString>

#include "zrv01_export.h"

namespace zrv01::trade {

// "@n<width>.3" when `quantity` has a fractional part, else "@n<width>"; with `blankWhenZero` the
// picture ends in "b" ("@n13.3b", "@n13b").
[[nodiscard]] ORVA_ZRV01_EXPORT QString quantityPicture(double quantity, int width, bool blankWhenZero = false);

// `quantity` formatted by quantityPicture (an empty text for 0 with `blankWhenZero`).
[[nodiscard]] ORVA_ZRV01_EXPORT QString quantityText(double quantity, int width, bool blankWhenZero = false);

} // namespace zrv01::trade
