// The previewer object's logic: selection, screen changes, search, dispatch of the buttons.
// Output and hidden mode are in premiereoutput.cpp.
#include "base/services/previewer/premiere.h"

#include <algorithm>

#include <QPrinter>

#include "runtime/office/outputfilenames.h"
#include "runtime/report/page.h"
#include "runtime/report/pagefile.h"

namespace zrv01 {

// Turns button numbers into changes of the page selection, the layout and the search position,
// then has the screen drawn. TAKEACCEPTED is the entry point: it picks the operation, which
// updates VIEW or PAGESQ and passes the result on through virtual calls such as DRAWSCREEN and
// CHANGECHECKBOXVALUE. WMFQ must be set before INIT, because INIT sizes PAGESQ and VIEW from its
// page count. Page numbers start at 1, while PAGESQ and WMFQ are indexed from 0.
struct PREMIERE::Private
{
    std::unique_ptr<QPrinter> printer;   // made on first use; kept while the previewer lives
};

PREMIERE::PREMIERE()
    : d(std::make_unique<Private>())
{
}

// Defined here, where Private is complete, because the unique_ptr member needs the full type to
// delete it.
PREMIERE::~PREMIERE() = default;

int PREMIERE::pageCount() const
{
    return WMFQ ? int(WMFQ->count()) : 0;
}

// The printer is made on the first call and later calls return the same object, so settings made
// on it persist. The reference is valid only as long as this previewer.
QPrinter &PREMIERE::printer()
{
    if (!d->printer)
        d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *d->printer;
}

void PREMIERE::INIT()
{
    const int pages = pageCount();
    PAGESQ.assign(size_t(pages), 1);
    VIEW.setPageCount(pages);
    // A square shape stands in when there are no pages, or when the first page cannot be read or
    // has no height.
    VIEW.setAspectRatio(1.0);
    if (pages > 0) {
        // The first page's shape sets the height of every page image.
        if (const std::optional<rt::Page> first = rt::PageFile::read(WMFQ->at(0)); first && first->height > 0)
            VIEW.setAspectRatio(double(first->width) / first->height);
    }
    VIEW.showPage(1);
    // Direction 0 goes through CHANGEZOOM for its DRAWSCREEN call, since VIEW.showPage alone draws
    // nothing.
    CHANGEZOOM(0);
}

void PREMIERE::TAKEACCEPTED(int control)
{
    // Roles the window lacks hold 0, so a 0 let through would match the first such role in the
    // chain below.
    if (control == 0)
        return;
    const Controls &c = CONTROLS;
    if (control == c.zoomIn)
        CHANGEZOOM(1);
    else if (control == c.zoomOut)
        CHANGEZOOM(-1);
    else if (control == c.pagesView)
        TAKEPAGESVIEWBUTTON();
    else if (control == c.first)
        SHOWPAGE(1);
    else if (control == c.previous)
        SHOWPAGE(VIEW.pageNumber() - 1);
    else if (control == c.next)
        SHOWPAGE(VIEW.pageNumber() + 1);
    else if (control == c.last)
        SHOWPAGE(pageCount() - VIEW.pagesVisible() + 1);
    else if (control == c.saveAs)
        TAKESAVEASBUTTON();
    else if (control == c.saveAsAdvanced)
        TAKESAVEASADVANCEDBUTTON();
    else if (control == c.print)
        TAKEPRINTBUTTON();
    else if (control == c.printAdvanced)
        TAKEPRINTADVANCEDBUTTON();
    else if (control == c.pdf)
        TAKEPDFBUTTON();
    else if (control == c.excel)
        TAKEEXCELBUTTON();
    else if (control == c.word)
        TAKEWORDBUTTON();
    else if (control == c.searchButton)
        takeSearch();
    else if (control == c.searchEntry)
        NEWSEARCH = true;
    else if (control == c.selectAll)
        CHANGEALLSELECTION(1);
    else if (control == c.selectNone)
        CHANGEALLSELECTION(0);
    else if (control == c.close) {
        RETURNVALUE = 0;
        CLOSEWINDOW();
    }
}

void PREMIERE::SELECTPAGE(int page, int value)
{
    if (page < 1 || page > int(PAGESQ.size()))
        return;
    qint32 &active = PAGESQ[size_t(page - 1)];
    // With -1, a page holding 1 becomes 0 and any other value becomes 1.
    active = value == -1 ? (active == 1 ? 0 : 1) : value;
}

void PREMIERE::CHANGEALLSELECTION(int value)
{
    std::fill(PAGESQ.begin(), PAGESQ.end(), value);
    for (int slot = 1; slot <= PreviewLayout::Slots; ++slot)
        CHANGECHECKBOXVALUE(slot, value);
}

bool PREMIERE::isSelected(int page) const
{
    // A page past the end of PAGESQ counts as selected, although SELECTPAGE ignores it; pages
    // below 1 are never selected.
    return page >= 1 && (page > int(PAGESQ.size()) || PAGESQ[size_t(page - 1)] == 1);
}

PRINTPREVIEWFILEQUEUE PREMIERE::SELECTWANTEDPAGES() const
{
    return WMFQ ? selectWantedPages(*WMFQ, PAGESQ) : PRINTPREVIEWFILEQUEUE();
}

void PREMIERE::PAGESLAYOUTCHANGED()
{
    VIEW.pagesLayoutChanged();
    DRAWSCREEN();
}

void PREMIERE::SHOWPAGE(int page)
{
    VIEW.showPage(page);
    DRAWSCREEN();
}

void PREMIERE::CHANGEZOOM(int direction)
{
    VIEW.changeZoom(direction);
    DRAWSCREEN();
}

void PREMIERE::CHANGEIMAGESELECTED(int slot, bool rightClick)
{
    // Slots count from 1 at the current page: with page 5 current, slot 3 holds page 7.
    const int page = VIEW.pageNumber() + slot - 1;
    const bool exists = page >= 1 && page <= pageCount();
    int choice = 1;   // a double click zooms
    if (rightClick) {
        QString items = TRANSLATE(QStringLiteral("Zoom to this page"));
        // The selection items are offered only for a page that exists, so an empty slot's menu can
        // answer just 0 or 1.
        if (exists)
            items += QLatin1Char('|')
                     + (isSelected(page) ? TRANSLATE(QStringLiteral("Unselect this page"))
                                         : TRANSLATE(QStringLiteral("Select this page")))
                     + QLatin1Char('|') + TRANSLATE(QStringLiteral("Select only this page"));
        choice = POPUP(items);
    }
    switch (choice) {
    case 1:
        VIEW.zoomToPage(page);
        DRAWSCREEN();
        break;
    case 2:
        SELECTPAGE(page, -1);
        CHANGECHECKBOXVALUE(slot, isSelected(page) ? 1 : 0);
        break;
    case 3:
        // Clearing comes first, as it would otherwise wipe out the page selected next; it also
        // clears the check boxes, so this slot's box is set again last.
        CHANGEALLSELECTION(0);
        SELECTPAGE(page, 1);
        CHANGECHECKBOXVALUE(slot, 1);
        break;
    default:
        break;
    }
}

void PREMIERE::TAKEPAGESVIEWBUTTON()
{
    static const char *const Texts[PreviewLayout::Slots] = {"1 Page (page width)", "1 Page (full page)", "2 Pages",
                                                            "3 Pages", "4 Pages", "6 Pages"};
    const auto enabled = PreviewLayout::layoutMenuEnabled(pageCount());
    const int current = VIEW.currentMenuEntry();
    QStringList items;
    // The entry of the current layout carries a tick ("+").
    for (int i = 0; i < PreviewLayout::Slots && enabled[size_t(i)]; ++i)
        items << (i + 1 == current ? QStringLiteral("+") : QString()) + TRANSLATE(QString::fromLatin1(Texts[i]));
    VIEW.chooseLayoutEntry(POPUP(items.join(QLatin1Char('|'))));
    DRAWSCREEN();
}

void PREMIERE::TAKESCROLLTRACK(int position)
{
    SHOWPAGE(VIEW.pageForThumb(position));
}

// Reads the page files one by one in search order and stops at the first page with a match. The
// wanted text must lie within a single text item; a phrase split over two items is not found.
std::optional<SearchHit> PREMIERE::findText(const QString &text, int direction) const
{
    if (text.trimmed().isEmpty() || !WMFQ)
        return std::nullopt;
    const QString wanted = text.trimmed();
    for (int page : PreviewLayout::searchOrder(pageCount(), VIEW.pageNumber(), direction)) {
        const std::optional<rt::Page> p = rt::PageFile::read(WMFQ->at(page - 1));
        if (!p)
            continue;
        std::optional<int> top;
        for (const rt::PageItem &item : p->items) {
            if (item.kind == rt::PageItemKind::Text && item.text.contains(wanted, Qt::CaseInsensitive))
                top = top ? std::min(*top, item.y) : item.y;
        }
        if (top)
            return SearchHit{page, p->height > 0 ? std::clamp(*top * 255 / p->height, 0, 255) : 0};
    }
    return std::nullopt;
}

void PREMIERE::TAKESEARCHBUTTON(int direction)
{
    const std::optional<SearchHit> hit = findText(SEARCHENTRYTEXT(), direction);
    // Without a hit the layout, page and scroll position stay as they were.
    if (!hit)
        return;
    VIEW.setLayout(1);
    VIEW.pagesLayoutChanged();
    VIEW.showPage(hit->page);
    DRAWSCREEN();
    // Scrolls only after the hit's page has been drawn in slot 1.
    SETSLOTSCROLL(1, hit->position);
}

void PREMIERE::takeSearch()
{
    const int direction = NEWSEARCH ? 0 : 1;
    // Cleared even when nothing is found, so pressing the button again passes direction 1 until
    // the search entry is accepted again.
    NEWSEARCH = false;
    TAKESEARCHBUTTON(direction);
}

QString PREMIERE::CLEANFILENAME(const QString &name) const
{
    return rt::office::cleanFileName(name, rt::office::DefaultFolder{DEFAULTFILEPATH, DEFAULTFILEPATHNAME}, ALLOWCOMMAS);
}

QString PREMIERE::GETUNIQUEREPORTNAME() const
{
    return rt::office::uniqueReportName(TRANSLATE(QStringLiteral("report")));
}

// Answers 0, not confirmed, and leaves both answers untouched.
int PREMIERE::GETDATA(const QString &, QString &, const QString &, const QString &, QString *)
{
    return 0;
}

QString PREMIERE::CREATEFROMQUEUE(SaveFormat format, const PRINTPREVIEWFILEQUEUE &)
{
    return formatFileName(PREVIEWPARMS, format);
}

int PREMIERE::POPUP(const QString &)
{
    return 0;
}

void PREMIERE::PRESSBUTTON(int control)
{
    TAKEACCEPTED(control);
}

} // namespace zrv01
