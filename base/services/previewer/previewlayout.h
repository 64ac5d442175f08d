// The previewer's page arithmetic without widgets: which layouts the layout menu offers, where
// the six page slots sit in the page area, the zoom and its steps, which page each slot shows,
// the navigation buttons' states, the page scroll list and the order in which a search visits
// the pages. The preview window keeps one of these and only draws what it says.
#pragma once

#include <array>
#include <vector>

#include <QRect>
#include <QSize>

#include "zrv01_export.h"

namespace zrv01 {

// Invariants, which every public operation keeps:
//  (1) layout() is 1, 2, 3, 4 or 6, and pagesVisible() equals it after pagesLayoutChanged();
//  (2) minZoom <= zoom() <= maxZoom after every zoom step;
//  (3) with pages, 1 <= pageNumber() <= pageCount() once a page was shown.
class ORVA_ZRV01_EXPORT PreviewLayout
{
public:
    static constexpr int Slots = 6;
    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 3.0;
    static constexpr double ZoomStep = 0.25;

    // Where the controls of one page slot go, in the window's pixels.
    struct Slot
    {
        QRect image;      // the page image
        QRect box;        // the frame around it
        QPoint checkBox;  // top-left corner of its selection check box (which keeps its size)
    };

    struct Buttons
    {
        bool zoomIn = false;
        bool zoomOut = false;
        bool first = false;      // first and previous page
        bool previous = false;
        bool next = false;       // next and last page
        bool last = false;
        bool scrollList = false;
    };

    explicit PreviewLayout(int pageCount = 0);

    int pageCount() const { return m_pages; }
    void setPageCount(int pages);

    // ---- The layout menu ---------------------------------------------------------------
    // Entries 1 to 6: "1 Page (page width)", "1 Page (full page)", 2, 3, 4 and 6 pages. One
    // page offers the first two, two pages the first three, three the first four; any other
    // count (none included) all six.
    static std::array<bool, Slots> layoutMenuEnabled(int pages);
    // The entry (1 to 6) that the current layout ticks.
    int currentMenuEntry() const;
    // Carries out a choice of the layout menu (0: closed without a choice).
    void chooseLayoutEntry(int entry);

    int layout() const { return m_layout; }
    // Sets the layout (1, 2, 3, 4 or 6; any other value is ignored) without touching the zoom.
    void setLayout(int layout);
    bool fullPage() const { return m_fullPage; }
    int pagesVisible() const { return m_pagesVisible; }
    int pageNumber() const { return m_pageNumber; }

    // ---- Slots in the page area --------------------------------------------------------------
    // Lays the slots out in `group` (the page area; an empty rect: the window has none) with
    // check boxes `checkBoxHeight` high. Sets topMargin() and, in the one-page full-page layout,
    // the full-page zoom. Slots beyond the layout keep the rects of an earlier layout.
    void sizePages(const QRect &group, int checkBoxHeight);
    const Slot &slot(int slot) const { return m_slots.at(slot - 1); }   // 1..6
    int topMargin() const { return m_topMargin; }
    double fullPageZoom() const { return m_fullPageZoom; }

    // ---- Zoom ------------------------------------------------------------------------------
    double zoom() const { return m_zoom; }
    double aspectRatio() const { return m_aspectRatio; }
    // Width / height of the first page; 0 or less keeps 1.0.
    void setAspectRatio(double ratio);
    // One step in (1), out (-1) or none (0), within the limits; ends the full-page zoom, then
    // lays the screen out again (pagesLayoutChanged).
    void changeZoom(int direction);
    // The size at which a page is drawn in an image control `controlWidth` wide. In the
    // full-page layout right after it was chosen this is the full-page zoom, and zoom() becomes
    // that zoom rounded up to the next step so that the next step starts from there.
    QSize applyZoom(int controlWidth);
    // Whether the image of that width needs its horizontal scroll bar at `drawn` size.
    static bool needsHorizontalScroll(int controlWidth, const QSize &drawn);

    // ---- Pages on screen ----------------------------------------------------------------
    // After the layout, the zoom or the page changed: the number of visible slots follows the
    // layout and the screen moves back so that the last screen is full where pages allow.
    void pagesLayoutChanged();
    // Page `page` goes into slot 1 (0 keeps the current page; below 0 is ignored).
    void showPage(int page);
    // "Zoom to this page": one page at zoom 1.0 showing `page`.
    void zoomToPage(int page);
    // The page that `slot` (1..6) shows; 0 when the slot shows no page (beyond the layout or
    // beyond the last page).
    int pageInSlot(int slot) const;
    Buttons buttons() const;

    // ---- Page scroll list (positions 0 to 100) ----------------------------------------
    int thumbPosition() const;
    // The page that a thumb at `position` stands for.
    int pageForThumb(int position) const;

    // ---- Search -----------------------------------------------------------------------------
    // The pages a search visits, each once, from `current` of `pages`: direction 0 (a new search)
    // starts at the current page, 1 (next) at the one after it, -1 (previous) goes backwards
    // from the one before it; all wrap around.
    static std::vector<int> searchOrder(int pages, int current, int direction);

private:
    int m_pages = 0;
    int m_layout = 1;                 // NUMBEROFPAGESLAYOUT: 1, 2, 3, 4 or 6
    bool m_fullPage = false;          // the one-page layout shows the whole page
    bool m_newFullPage = false;       // the next zoom takes the full-page zoom
    int m_pagesVisible = 1;           // slots in use
    int m_pageNumber = 1;             // page in slot 1
    double m_zoom = 1.0;              // 1.0: a page as wide as its image control
    double m_fullPageZoom = 1.0;      // zoom at which a whole page fits the area's height
    double m_aspectRatio = 1.0;       // width / height of the first page
    int m_topMargin = 28;             // y of the first row of images
    std::array<Slot, Slots> m_slots;
};

} // namespace zrv01
