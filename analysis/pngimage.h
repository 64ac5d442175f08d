// Graph images as PNG files, written with libpng.
#pragma once

#include <QString>

#include "zrv03_export.h"

class QImage;

namespace zrv03 {

// Writes `image` to `path` as an 8-bit RGBA PNG; false when the file cannot be written (nothing
// is left at `path` then).
[[nodiscard]] ORVA_ZRV03_EXPORT bool writePng(const QImage &image, const QString &path);

} // namespace zrv03
