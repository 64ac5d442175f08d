// Fixed columns of a list: the first columns stay in place while the others scroll sideways.
//
// A second view over the list's own model and selection lies over the left part of the list and
// shows only those columns. It follows the list's column widths, header and vertical scrolling,
// takes no focus, and hands the mouse on to the list (at the same row and column), so that
// clicks, double-clicks, the list's menu, the wheel, dragging and header clicks do what they do
// on the list itself.
#pragma once

#include "runtime_export.h"

class QAbstractItemView;
class QTreeView;

namespace rt {

// Keeps columns 0 .. count-1 of `list` fixed; 0 takes the fixed part away.
ORVA_RUNTIME_EXPORT void setFixedColumns(QTreeView *list, int count);
ORVA_RUNTIME_EXPORT int fixedColumns(const QTreeView *list);

// A list that takes the width its window gives it and scrolls its columns sideways, rather than
// asking room for all of its columns (as a list placed by the layout otherwise does).
ORVA_RUNTIME_EXPORT void setScrollsSideways(QTreeView *list);
ORVA_RUNTIME_EXPORT bool scrollsSideways(const QTreeView *list);

// The view that shows column `column` of `list` (the fixed part for a fixed column, else the
// list): widgets put into the list's cells go there.
ORVA_RUNTIME_EXPORT QAbstractItemView *cellView(QTreeView *list, int column);

} // namespace rt
