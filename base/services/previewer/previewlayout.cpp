// The previewer's page arithmetic; integer divisions drop their fraction as the window's units
// do, so slot positions come out the same on every screen.
#include "base/services/previewer/previewlayout.h"

#include <algorithm>
#include <cmath>

namespace zrv01 {

// Keeps the layout, zoom and first page shown as plain numbers and derives slot rectangles,
// drawing sizes and button states from them. Menu choices and zoom steps change that state and end
// in pagesLayoutChanged, which pulls the first page back into range. For a full page the order
// matters: setAspectRatio, then sizePages, which works out the zoom, then applyZoom, which uses
// it.
PreviewLayout::PreviewLayout(int pageCount)
    : m_pages(std::max(0, pageCount))
{
}

// Leaves the page number alone; a smaller count takes effect on it at the next pagesLayoutChanged.
void PreviewLayout::setPageCount(int pages)
{
    m_pages = std::max(0, pages);
}

std::array<bool, PreviewLayout::Slots> PreviewLayout::layoutMenuEnabled(int pages)
{
    int enabled = Slots;
    if (pages == 1)
        enabled = 2;
    else if (pages == 2)
        enabled = 3;
    else if (pages == 3)
        enabled = 4;
    // Index 0 stands for menu entry 1, so three pages enable indexes 0 to 3.
    std::array<bool, Slots> result{};
    for (int i = 0; i < Slots; ++i)
        result[i] = i < enabled;
    return result;
}

int PreviewLayout::currentMenuEntry() const
{
    switch (m_layout) {
    case 1:
        return m_fullPage ? 2 : 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 6;
    }
}

void PreviewLayout::chooseLayoutEntry(int entry)
{
    switch (entry) {
    case 1:
        m_layout = 1;
        m_fullPage = false;
        m_zoom = 1.0;
        changeZoom(0);
        break;
    case 2:
        m_layout = 1;
        m_fullPage = true;
        // Stays set until changeZoom clears it, so repeated redraws keep the exact full-page zoom.
        m_newFullPage = true;
        break;
    case 3:
        m_layout = 2;
        break;
    case 4:
        m_layout = 3;
        break;
    case 5:
        m_layout = 4;
        break;
    case 6:
        m_layout = 6;
        break;
    default:
        break;
    }
    // Several pages below page width would leave the slots mostly empty.
    if (m_layout > 1 && m_zoom < 1.0) {
        m_zoom = 1.0;
        changeZoom(0);
    }
    pagesLayoutChanged();
}

// pagesVisible() keeps its old value until pagesLayoutChanged runs.
void PreviewLayout::setLayout(int layout)
{
    if (layout == 1 || layout == 2 || layout == 3 || layout == 4 || layout == 6)
        m_layout = layout;
}

void PreviewLayout::sizePages(const QRect &group, int checkBoxHeight)
{
    const int ch = checkBoxHeight;
    int x0 = 3;
    int gw = 0;
    int h = 0;
    if (!group.isEmpty()) {
        x0 = group.x() + 1;
        m_topMargin = group.y() + ch;
        gw = group.width();
        h = group.height() - ch;
    }
    const bool twoRows = m_layout == 4 || m_layout == 6;
    const int sh = twoRows ? h / 2 - 2 : h;
    int sw = gw;
    // The gaps come off the width before placing: a group 800 wide with two columns gives sw 398,
    // columns 400 apart and images 396 wide.
    if (m_layout == 2 || m_layout == 4)
        sw = gw / 2 - 2;
    else if (m_layout == 3 || m_layout == 6)
        sw = gw / 3 - 4;

    const int columns = m_layout == 1 ? 1 : (m_layout == 2 || m_layout == 4) ? 2 : 3;
    const int count = m_layout;
    const int row2 = sh + m_topMargin + 2;
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const bool secondRow = i >= columns;
        const int x = x0 + column * (sw + 2);
        const int y = secondRow ? row2 : m_topMargin;
        // The first row gives up a check box's height so that the second row's boxes fit.
        const int imageHeight = twoRows && !secondRow ? sh - 2 - ch : sh - 2;
        Slot &s = m_slots[i];
        s.image = QRect(x, y, sw - 2, imageHeight);
        s.box = QRect(x - 1, y - 1, s.image.width() + 2, s.image.height() + 2);
        s.checkBox = QPoint(x - 1, y - ch);
    }
    // At this zoom applyZoom's height comes out as h: with h 700, ratio 0.7 and an image 980 wide,
    // the zoom is 0.5, drawing 490 by 700.
    if (m_layout == 1 && m_fullPage && sw - 2 != 0)
        m_fullPageZoom = h * m_aspectRatio / (sw - 2);
}

// applyZoom divides by the ratio, so it must never become zero.
void PreviewLayout::setAspectRatio(double ratio)
{
    m_aspectRatio = ratio > 0 ? ratio : 1.0;
}

void PreviewLayout::changeZoom(int direction)
{
    m_newFullPage = false;
    if (direction > 0)
        m_zoom = std::min(m_zoom + ZoomStep, MaxZoom);
    else if (direction < 0)
        m_zoom = std::max(m_zoom - ZoomStep, MinZoom);
    pagesLayoutChanged();
}

QSize PreviewLayout::applyZoom(int controlWidth)
{
    if (m_zoom == 0)
        m_zoom = MinZoom;
    double z = m_zoom;
    if (m_layout != 0 && m_fullPage && m_newFullPage) {
        z = m_fullPageZoom;
        // A full-page zoom of 0.6 is drawn as 0.6 but stored as 0.75, so zooming in next gives
        // 1.0.
        m_zoom = std::ceil(m_fullPageZoom / ZoomStep) * ZoomStep;
    }
    const double width = z * controlWidth;
    return QSize(int(width), int(width / m_aspectRatio));
}

bool PreviewLayout::needsHorizontalScroll(int controlWidth, const QSize &drawn)
{
    // A control or drawing without width counts as needing the bar; equal widths do not.
    return controlWidth == 0 || drawn.width() == 0 || controlWidth < drawn.width();
}

void PreviewLayout::pagesLayoutChanged()
{
    m_pagesVisible = m_layout;
    // With 10 pages and 4 visible, page 8 moves back to 7, showing 7 to 10. Fewer pages than
    // slots, or none, give page 1.
    if (m_pages - m_pagesVisible < m_pageNumber)
        m_pageNumber = std::max(1, m_pages - m_pagesVisible + 1);
}

void PreviewLayout::showPage(int page)
{
    if (page > 0)
        m_pageNumber = page;
}

void PreviewLayout::zoomToPage(int page)
{
    m_zoom = 1.0;
    m_layout = 1;
    if (page > 0)
        m_pageNumber = page;
    // Runs after the page is set, so a number past the end falls back to the last page.
    pagesLayoutChanged();
}

int PreviewLayout::pageInSlot(int slot) const
{
    if (slot < 1 || slot > m_pagesVisible)
        return 0;
    const int page = m_pageNumber + slot - 1;
    return page >= 1 && page <= m_pages ? page : 0;
}

PreviewLayout::Buttons PreviewLayout::buttons() const
{
    Buttons b;
    const bool pages = m_pages > 0;
    b.zoomOut = pages && m_zoom > MinZoom;
    b.zoomIn = pages && m_zoom < MaxZoom;
    b.first = b.previous = pages && m_pageNumber != 1;
    // Compares the last slot's page with the count: from page 7 with 4 visible of 10, nothing
    // follows.
    b.next = b.last = m_pageNumber + m_pagesVisible - 1 < m_pages;
    b.scrollList = m_pages > 1;
    return b;
}

int PreviewLayout::thumbPosition() const
{
    // Page 1 is at 0 and the last page stays below 100: page 3 of 8 gives 25.
    return m_pages > 0 ? (m_pageNumber * 100 - 100) / m_pages : 0;
}

int PreviewLayout::pageForThumb(int position) const
{
    const int page = int(std::floor(double(position) * m_pages / 100.0 + 1.0));
    // Position 100 works out as one page past the end, hence the limit; without pages the result
    // is 0.
    return std::min(page, m_pages);
}

std::vector<int> PreviewLayout::searchOrder(int pages, int current, int direction)
{
    std::vector<int> order;
    if (pages <= 0)
        return order;
    current = std::clamp(current, 1, pages);
    // Pages are 1-based; step through them cyclically from the start page.
    int page = current;
    int step = 1;
    if (direction > 0)
        page = current == pages ? 1 : current + 1;
    else if (direction < 0) {
        page = current == 1 ? pages : current - 1;
        step = -1;
    }
    // Taking exactly as many steps as there are pages visits each once. From page 2 of 5, next
    // gives 3, 4, 5, 1, 2 and previous gives 1, 5, 4, 3, 2, so the current page comes last.
    for (int i = 0; i < pages; ++i) {
        order.push_back(page);
        page += step;
        if (page > pages)
            page = 1;
        if (page < 1)
            page = pages;
    }
    return order;
}

} // namespace zrv01
