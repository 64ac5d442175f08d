// Dialog units: window declarations give positions and sizes in units of the font's average
// character (a quarter of its width across, an eighth of its height down), so that a layout
// scales with the font the user chooses.
#pragma once

#include <QtGlobal>

#include "runtime_export.h"

class QFont;
class QRect;
class QSize;

namespace rt::dialogunits {

ORVA_RUNTIME_EXPORT int toPixelsX(int dlu, const QFont &font);
ORVA_RUNTIME_EXPORT int toPixelsY(int dlu, const QFont &font);
ORVA_RUNTIME_EXPORT QRect toPixels(const QRect &dlu, const QFont &font);
ORVA_RUNTIME_EXPORT QSize toPixels(const QSize &dlu, const QFont &font);
// Back from pixels, rounded to the nearest unit.
ORVA_RUNTIME_EXPORT int fromPixelsX(int pixels, const QFont &font);
ORVA_RUNTIME_EXPORT int fromPixelsY(int pixels, const QFont &font);

// The advance of the font's widest printable ASCII character, in pixels: a text of n characters
// is never wider than n times this.
ORVA_RUNTIME_EXPORT qreal widestCharacter(const QFont &font);

} // namespace rt::dialogunits
