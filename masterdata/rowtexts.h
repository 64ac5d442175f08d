// Columns of a master list whose text is built from the row rather than read from one field (an
// account's code and description in one cell, a market's " - " text). The browse shows the field
// the column was declared on; after every refresh the cell is replaced by the built text.
#pragma once

#include <functional>

#include <QString>

#include "zrv04_export.h"

namespace rt {
class Browse;
struct BrowseRow;
class Window;
} // namespace rt

namespace zrv04 {

// Replaces column `column` (0-based, in a list format without colour or icon columns) of every
// shown row by `text` of that row, cut to `width` characters.
ORVA_ZRV04_EXPORT void addRowText(rt::Window &window, rt::Browse &browse, int column, int width,
                std::function<QString(const rt::BrowseRow &row)> text);

// "CODE - Description" of two STRING fields of a row's record bytes, the code without trailing
// blanks; " - " when both are blank.
ORVA_ZRV04_EXPORT QString codeAndDescription(const char *code, int codeSize, const char *description, int descriptionSize);

} // namespace zrv04
