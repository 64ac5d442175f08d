// Reading order for the office writers: the items of each page grouped into lines (one line
// per band line of the report), and lines into a grid of columns for spreadsheets. Internal to
// runtime/office.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "runtime/office/textitem.h"

namespace rt::office {

struct TextLine
{
    int page = 1;                            // the page the line is on
    int top = 0;                             // top of its highest item, 1/1000 inch
    int bottom = 0;                          // bottom of its lowest item, 1/1000 inch
    std::vector<const TextItem *> items;     // left to right; point into the document
};

// The document's lines, page by page and top to bottom, without page-footer items and without
// items whose text is empty. Items share a line when their tops lie within half the height of
// the line's first item (at least 1/1000 inch) of that item's top.
std::vector<TextLine> layoutLines(const OfficeDocument &document);

// Where an item lines up with the others of its column: the left edge of its box for
// left-aligned text, the right edge for right-aligned, the centre for centred.
struct ColumnAnchor
{
    int x = 0;
    TextAlignment alignment = TextAlignment::Left;
};
ColumnAnchor columnAnchor(const TextItem &item);

// Column of each anchor: anchors of one alignment are sorted and split into columns wherever
// two neighbours are more than `tolerance` apart; anchors of different alignments never share
// a column (a right-aligned number ending where a left-aligned text begins is two columns).
// Columns are numbered from 0, left to right. `columnOf` gives the column of any anchor that was
// passed in.
class ColumnGrid
{
public:
    ColumnGrid(const std::vector<ColumnAnchor> &anchors, int tolerance);
    int columnOf(ColumnAnchor anchor) const;
    int columnCount() const { return m_count; }

private:
    std::map<std::pair<int, int>, int> m_column;   // (alignment, x) -> column
    int m_count = 0;
};

} // namespace rt::office
