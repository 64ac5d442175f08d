/*
 * Draws the sample report pages for the protection tests, each with a bold title, a rule and
 * numbered lines in the default font.
 */
#include "runtime/office/tests/reportpdf.h"

#include <QPainter>
#include <QPdfWriter>

namespace rt::office::test {

void drawReportPages(QPdfWriter &writer, int pages, int lines)
{
    // The painter ends when the function returns, and that completes the PDF on the writer's
    // device.
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QPointF(100, 100), QStringLiteral("Delivery Notes Detail Report (%1)").arg(page));
        painter.setFont(QFont());
        for (int line = 0; line < lines; ++line)
            painter.drawText(QPointF(100, 300 + 150 * line), QStringLiteral("SD1 Apples %1 2.500").arg(line));
        painter.drawLine(QPointF(100, 250), QPointF(4000, 250));
    }
}

} // namespace rt::office::test
