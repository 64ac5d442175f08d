// Groups text items into lines and columns for the Excel and Word writers.
#include "runtime/office/textlayout.h"

#include <algorithm>
#include <tuple>

#include <QtGlobal>

namespace rt::office {

// Sorts pointers to the items, not copies, so the document must outlive the lines returned.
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
        // The tolerance is measured from the line's first item, which the sort made its highest,
        // so a line cannot creep downwards. With a height of 200 and a top of 1400, an item at
        // 1410 joins and one at 1500 starts a new line.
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
    // Items of one line arrived by top first: one at y 1410, x 500 came after one at y 1400, x
    // 1500. Sorting by x alone restores the reading order.
    for (TextLine &line : lines) {
        std::stable_sort(line.items.begin(), line.items.end(),
                         [](const TextItem *a, const TextItem *b) { return a->x < b->x; });
    }
    return lines;
}

// A right-aligned heading at 5000, 1000 wide, and a number at 4800, 1200 wide, both anchor at 6000
// and so share a column.
ColumnAnchor columnAnchor(const TextItem &item)
{
    switch (item.alignment) {
    case TextAlignment::Right:
        return {item.x + item.width, item.alignment};
    case TextAlignment::Center:
        return {item.x + item.width / 2, item.alignment};
    case TextAlignment::Left:
        break;
    }
    return {item.x, item.alignment};
}

namespace {

// Where columns start at one x, the one that ends there (right-aligned) comes first.
int order(TextAlignment a)
{
    return a == TextAlignment::Right ? 0 : a == TextAlignment::Center ? 1 : 2;
}

} // namespace

ColumnGrid::ColumnGrid(const std::vector<ColumnAnchor> &anchors, int tolerance)
{
    std::map<int, std::vector<int>> bySide;   // order of the alignment -> its xs
    for (const ColumnAnchor &a : anchors)
        bySide[order(a.alignment)].push_back(a.x);
    struct Cluster
    {
        int firstX;
        int side;
        std::vector<int> xs;
    };
    std::vector<Cluster> clusters;
    for (auto &[side, xs] : bySide) {
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        for (size_t i = 0; i < xs.size(); ++i) {
            // Each x is compared with its neighbour, not with the start of the cluster: with a
            // tolerance of 10, the xs 100, 108 and 116 form one column though they span 16.
            if (i == 0 || xs[i] - xs[i - 1] > tolerance)
                clusters.push_back({xs[i], side, {}});
            clusters.back().xs.push_back(xs[i]);
        }
    }
    // Clusters were built one alignment at a time; numbering them from left to right needs them
    // merged by their first x.
    std::sort(clusters.begin(), clusters.end(), [](const Cluster &a, const Cluster &b) {
        return std::tie(a.firstX, a.side) < std::tie(b.firstX, b.side);
    });
    for (const Cluster &c : clusters) {
        for (const int x : c.xs)
            m_column[{c.side, x}] = m_count;
        ++m_count;
    }
}

// Looks up the exact x; the tolerance only counted while the grid was built.
int ColumnGrid::columnOf(ColumnAnchor anchor) const
{
    const auto it = m_column.find({order(anchor.alignment), anchor.x});
    Q_ASSERT(it != m_column.end());
    return it->second;
}

} // namespace rt::office
