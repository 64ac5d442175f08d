// The comma splitter of every import reader: one text line cut into its columns at a delimiter.
// Quotes have no meaning to it, so a quoted value holding the delimiter is split there; the
// readers catch the shifted columns by their column counts and number checks.
#pragma once

#include <QString>
#include <QStringList>

#include "zrv06_export.h"

namespace zrv06 {
// The width of one entry of the field queue: every value beyond it is cut.
constexpr int FieldQueueWidth = 40;
} // namespace zrv06

// SPLITLINE: empties `fieldQueue` and fills it with the columns of `line` (its trailing spaces
// not counted) at `delimiter`, each cut to `width` characters. Consecutive delimiters give an
// empty entry, a leading one an empty first entry, one at the very end no entry after it; an
// empty or all-blank line gives none. Spaces around values stay.
ORVA_ZRV06_EXPORT void SPLITLINE(QStringList &fieldQueue, const QString &line, const QString &delimiter,
                                 int width = zrv06::FieldQueueWidth);
