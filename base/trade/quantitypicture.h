// How quantities show in lists and totals of deliveries: with three decimals only when the value
// has a fractional part, as whole numbers otherwise; and how wide a total of quantities or money
// is on every window and report.
#pragma once

#include <QString>

#include "runtime/ui/picturetext.h"

#include "zrv01_export.h"

namespace zrv01::trade {

// "@n<width>.3" when `quantity` has a fractional part, else "@n<width>"; with `blankWhenZero` the
// picture ends in "b" ("@n13.3b", "@n13b").
[[nodiscard]] ORVA_ZRV01_EXPORT QString quantityPicture(double quantity, int width, bool blankWhenZero = false);

// `quantity` formatted by quantityPicture (an empty text for 0 with `blankWhenZero`).
[[nodiscard]] ORVA_ZRV01_EXPORT QString quantityText(double quantity, int width, bool blankWhenZero = false);

// A total of quantities or money is wide enough for a year's deliveries of a large farm:
// 10,000,000.000 kg and 100,000,000.00, with the sign of a total below 0.
constexpr int TotalWidth = rt::picturetext::FigureWidth;
// `picture` as the picture of a total: a number picture with decimals narrower than TotalWidth is
// widened to it, one of whole numbers to the 11 characters of -10,000,000; any other picture is
// given back as it is.
[[nodiscard]] ORVA_ZRV01_EXPORT QString totalPicture(const QString &picture);

} // namespace zrv01::trade
