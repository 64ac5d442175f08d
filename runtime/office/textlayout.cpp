// Groups text items into lines and columns for the Excel and Word writers.
#include "runtime/office/textlayout.h"

#include <algorithm>

#include <QtGlobal>

namespace rt::office {

std::vector<TextLine> layoutLines(const OfficeDocument &document)
{
    std::vector<const TextItem *> items;
    items.reserve(document.items.size());
    for (const TextItem &item : document.items) {
        if (item.band != BandKind::PageFooter && !item.text.isEmpty())
            items.push_back(&item);
    }
    std::stable_sort(items.begin(), items.end(), [](const TextItem *a, const TextItem *b) {
        if (a->page != b->page)
            return a->page < b->page;
        if (a->y != b->y)
            return a->y < b->y;
        return a->x < b->x;
    });

    std::vector<TextLine> lines;
    int lineTolerance = 0;
    for (const TextItem *item : items) {
        const bool sameLine = !lines.empty() && lines.back().page == item->page
                              && item->y < lines.back().top + lineTolerance;
        if (!sameLine) {
            lines.push_back(TextLine{item->page, item->y, item->y + item->height, {}});
            lineTolerance = std::max(1, item->height / 2);
        }
        TextLine &line = lines.back();
        line.bottom = std::max(line.bottom, item->y + item->height);
        line.items.push_back(item);
    }
    for (TextLine &line : lines) {
        std::stable_sort(line.items.begin(), line.items.end(),
                         [](const TextItem *a, const TextItem *b) { return a->x < b->x; });
    }
    return lines;
}

int columnAnchor(const TextItem &item)
{
    switch (item.alignment) {
    case TextAlignment::Right:
        return item.x + item.width;
    case TextAlignment::Center:
        return item.x + item.width / 2;
    case TextAlignment::Left:
        break;
    }
    return item.x;
}

ColumnGrid::ColumnGrid(std::vector<int> anchors, int tolerance)
    : m_sorted(std::move(anchors))
{
    std::sort(m_sorted.begin(), m_sorted.end());
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
    m_column.resize(m_sorted.size());
    for (size_t i = 0; i < m_sorted.size(); ++i) {
        if (i > 0 && m_sorted[i] - m_sorted[i - 1] > tolerance)
            ++m_count;
        m_column[i] = m_count;
    }
    if (!m_sorted.empty())
        ++m_count;
}

int ColumnGrid::columnOf(int anchor) const
{
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), anchor);
    Q_ASSERT(it != m_sorted.end() && *it == anchor);
    return m_column[static_cast<size_t>(it - m_sorted.begin())];
}

} // namespace rt::office
