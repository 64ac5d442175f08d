// Built column texts of master lists (see rowtexts.h).
#include "masterdata/rowtexts.h"

#include <memory>
#include <vector>

#include <QVariantList>

#include "runtime/ui/browse.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/window.h"

namespace zrv04 {

void addRowText(rt::Window &window, rt::Browse &browse, int column, int width,
                std::function<QString(const rt::BrowseRow &row)> text)
{
    // The hook keeps references to the window and the browse, so both must live for as long as the
    // list can be refreshed.
    browse.addAfterRefreshHook([&window, &browse, column, width, text = std::move(text)] {
        const int list = browse.list();
        const auto &page = browse.page();
        // Rows are paired by position, so nothing is replaced while the list and the page differ
        // in length.
        if (window.rowCount(list) != int(page.size()))
            return;
        std::vector<QVariantList> rows;
        rows.reserve(page.size());
        for (size_t r = 0; r < page.size(); ++r) {
            // Page entries count from 0, list rows from 1.
            QVariantList values = window.row(list, int(r) + 1);
            if (column < values.size())
                values[column] = text(page[r]).left(width);
            rows.push_back(std::move(values));
        }
        // Read before all rows are replaced and set again afterwards, so the highlight stays where
        // it was.
        const QVariant highlighted = window.value(list);
        window.setRows(list, rows);
        window.setValue(list, highlighted);
    });
}

// "AB  " and "Main   " give "AB - Main": both parts lose their trailing blanks, while leading ones
// stay.
QString codeAndDescription(const char *code, int codeSize, const char *description, int descriptionSize)
{
    auto trimmed = [](const char *text, int size) {
        QString s = QString::fromLatin1(text, size);
        while (!s.isEmpty() && s.back() == QLatin1Char(' '))
            s.chop(1);
        return s;
    };
    return trimmed(code, codeSize) + QStringLiteral(" - ") + trimmed(description, descriptionSize);
}

} // namespace zrv04
