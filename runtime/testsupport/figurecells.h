// Whether the figures a list shows stand whole, however they were formatted: no "#" for a figure
// too wide for its picture, and no text wider than its column (which the list would cut with
// "…").
#pragma once

#include <QFontMetricsF>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>

#include "runtime/ui/window.h"

namespace rt::test {

// The cells of figures of list `control` of `window` that are not shown whole, each named by its
// row, column header and text.
inline QStringList cutCells(const rt::Window &window, int control)
{
    QStringList cut;
    const auto *tree = qobject_cast<const QTreeWidget *>(window.controlWidget(control));
    if (!tree)
        return {QStringLiteral("control %1 is no list").arg(control)};
    static const QRegularExpression figure(QStringLiteral("^[-(]?[0-9,#]+(\\.[0-9#]+)?[)-]?$"));
    const QFontMetricsF metrics(tree->font());
    // The margins a list's style leaves on either side of a cell's text.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *item = tree->topLevelItem(r);
        for (int c = 0; c < tree->columnCount(); ++c) {
            const QString text = item->text(c).trimmed();
            if (!figure.match(text).hasMatch() || tree->isColumnHidden(c) || tree->columnWidth(c) == 0)
                continue;
            const QString where = QStringLiteral("row %1 %2: %3").arg(r + 1).arg(tree->headerItem()->text(c), text);
            if (text.contains(QLatin1Char('#')))
                cut << where;
            else if (metrics.horizontalAdvance(text) > tree->columnWidth(c) - 2 * margin)
                cut << where + QStringLiteral(" is cut");
        }
    }
    return cut;
}

} // namespace rt::test
