// The preview window's page slots: made at run time over the page area, placed and drawn as
// PreviewLayout says, and the controls moved along when the window grows.
#include "base/services/previewer/premierepreviewwindowprivate.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>

#include "runtime/core/decimal.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagerenderer.h"

namespace zrv01 {

using namespace previewwindow;

namespace {

const QColor SelectedColour(255, 255, 255);     // the highlighted slot
const QColor UnselectedColour(192, 192, 192);   // a slot that lost the highlight

// Turns mouse clicks on a page image, resizes of the window and the keys that complete the
// search entry into window events.
class SlotEvents : public QObject
{
public:
    // The host owns this object and deletes it with itself. The flag belongs to the window's view
    // data, so that data must stay alive while events can still arrive.
    SlotEvents(rt::Window *window, QWidget *host, bool *searchKeyPending)
        : QObject(host), m_window(window), m_host(host), m_searchKeyPending(searchKeyPending)
    {
    }

    // Tells three kinds of watched object apart: the host, the search entry, and whatever carries
    // the previewSlot property. Returning false lets the widget handle the event as usual; only a
    // left double click is kept from it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host) {
            if (event->type() == QEvent::Resize)
                m_window->post(rt::Event::Accepted, ResizeCompleted);
            return false;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            if (event->type() == QEvent::KeyPress)
                searchKey(edit, static_cast<QKeyEvent *>(event)->key());
            return false;
        }
        // The picture and the viewport behind it both carry the slot number, so a click beside a
        // small picture counts for its slot as well.
        const QVariant slot = watched->property("previewSlot");
        if (!slot.isValid())
            return false;
        const int image = ViewImage + slot.toInt();
        // Qt sends an ordinary press before the double click, so the slot's Accepted event has
        // already been posted when this one follows.
        if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_window->post(rt::WindowEvent{rt::Event::AlertKey, image, MouseLeftDouble, false});
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto button = static_cast<QMouseEvent *>(event)->button();
            if (button == Qt::RightButton)
                m_window->post(rt::WindowEvent{rt::Event::AlertKey, image, MouseRight, false});
            else if (button == Qt::LeftButton)
                m_window->post(rt::Event::Accepted, image);
        }
        return false;
    }

private:
    // Enter or Tab after typing completes the entry (its Accepted event follows) and searches
    // from the current page; Enter on an unchanged text searches on.
    void searchKey(QLineEdit *edit, int key)
    {
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!enter && key != Qt::Key_Tab)
            return;
        // Qt sets the modified mark when the user edits the text and clears it on setText. Tab on
        // an unchanged text therefore only moves the focus.
        if (edit->isModified())
            *m_searchKeyPending = true;
        else if (enter)
            m_window->post(rt::Event::Accepted, SearchButton);
    }

    rt::Window *m_window;
    QWidget *m_host;
    bool *m_searchKeyPending;
};

// Where a control goes when the window grows: which of its edges follow the right and bottom.
struct Anchor
{
    // A move shifts the control by the window's growth, a grow stretches it by the same amount.
    // Using both on one axis would push the far edge out by twice the growth.
    bool moveX, moveY, growW, growH;
};

// The range tests rely on the order of the control numbers: a control numbered between ZoomIn and
// SelectNone stays at the top left, one between String1_2 and LastPage follows the bottom edge. A
// new control that matches no test moves with the bottom right corner.
Anchor anchorOf(int control)
{
    if (control >= ZoomIn && control <= SelectNone)
        return {false, false, false, false};
    if (control == Search || control == SearchButton)
        return {true, false, false, false};
    if (control == ImagesGroup)
        return {false, false, true, true};
    if (control == ThumbList)
        return {true, false, false, true};
    if (control == String1 || (control >= String1_2 && control <= LastPage))
        return {false, true, false, false};
    return {true, true, false, false};   // the output buttons along the bottom right
}

} // namespace

// Must run before RESIZEWINDOW and DRAWSCREEN have any effect: both return at once while the
// design size or the first slot is missing.
void PreviewWindow::CREATECONTROLS()
{
    QWidget *host = widget();
    auto *events = new SlotEvents(this, host, &m_view->searchKeyPending);
    m_view->designSize = host->size();
    // "Page" stands right against the page number, however long the word is in the language.
    if (auto *page = qobject_cast<QLabel *>(controlWidget(String1_2)))
        page->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Records the positions at the design size, from which RESIZEWINDOW works out every later one.
    // Numbers without a widget are passed over.
    for (int c = 1; c <= SaveAsPdfButton; ++c)
        if (QWidget *w = controlWidget(c))
            m_view->design[size_t(c)] = w->geometry();
    // The arrays count slots from 0, while the property, the events and PreviewLayout count from
    // 1, hence the i + 1 below.
    for (int i = 0; i < PreviewLayout::Slots; ++i) {
        auto *box = new QFrame(host);
        box->setAutoFillBackground(true);
        box->setPalette(QPalette(Qt::white));
        auto *area = new QScrollArea(host);
        area->setFrameShape(QFrame::NoFrame);
        area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        area->setBackgroundRole(QPalette::Base);
        auto *picture = new QLabel;
        picture->setProperty("previewSlot", i + 1);
        // The scroll area takes ownership of the picture, which is why the label was made without
        // a parent.
        area->setWidget(picture);
        area->viewport()->setProperty("previewSlot", i + 1);
        // A scroll area's mouse events arrive at its viewport, so the filter goes there and not on
        // the area.
        area->viewport()->installEventFilter(events);
        picture->installEventFilter(events);
        auto *check = new QCheckBox(host);
        // Qt sends clicked only for the user's own action, not for setChecked, so drawSlot can set
        // the box without posting an event.
        QObject::connect(check, &QCheckBox::clicked, check, [this, i] { post(rt::Event::Accepted, ViewCheckBox + i + 1); });
        m_view->box[size_t(i)] = box;
        m_view->image[size_t(i)] = area;
        m_view->picture[size_t(i)] = picture;
        m_view->check[size_t(i)] = check;
        // All three stay hidden until drawSlot finds a page for the slot. Raising them in this
        // order puts the picture above its box and the check box on top.
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(area), static_cast<QWidget *>(check)}) {
            w->hide();
            w->raise();
        }
    }
    m_view->checkBoxHeight = m_view->check[0]->sizeHint().height();
    // The scroll list shows no rows: its own scroll bar moves through the pages.
    if (QWidget *list = controlWidget(ThumbList)) {
        auto *bar = new QScrollBar(Qt::Vertical, list);
        bar->setRange(0, 100);
        bar->setGeometry(list->rect());
        bar->show();
        // The position is noted on every change, but ScrollTrack is posted only when settingThumb
        // is off, that is, when DRAWSCREEN is not moving the bar itself.
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int value) {
            m_view->thumbValue = value;
            if (!m_view->settingThumb)
                post(rt::Event::Accepted, ScrollTrack);
        });
        m_view->thumb = bar;
    }
    // Alt+O needs no shortcut of its own: it is the mnemonic of "Cl&ose".
    const struct { QKeySequence key; int control; } keys[] = {
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), ZoomIn},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), ZoomOut},
        {QKeySequence(Qt::CTRL | Qt::Key_A), SelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_N), SelectNone},
        {QKeySequence(Qt::Key_Home), FirstPage},
        {QKeySequence(Qt::Key_PageUp), PreviousPage},
        {QKeySequence(Qt::Key_PageDown), NextPage},
        {QKeySequence(Qt::Key_End), LastPage},
        {QKeySequence(Qt::Key_Up), -Qt::Key_Up},
        {QKeySequence(Qt::Key_Down), -Qt::Key_Down},
    };
    // A positive number is a control to accept; a negative one is a key passed on as an alert key
    // with its sign turned back, so -Qt::Key_Up is posted as Qt::Key_Up.
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(k.key, host);
        // The keys work while the host or any widget inside it has the focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const int control = k.control;
        QObject::connect(shortcut, &QShortcut::activated, host, [this, control] {
            // Checking isEnabled makes a key follow the states set by DRAWSCREEN: Page Down does
            // nothing while the NextPage button is disabled.
            if (control < 0)
                post(rt::WindowEvent{rt::Event::AlertKey, 0, -control, false});
            else if (isEnabled(control))
                post(rt::Event::Accepted, control);
        });
    }
    host->installEventFilter(events);
    if (QWidget *search = controlWidget(Search))
        search->installEventFilter(events);
}

// Places each control from its recorded design position and not from where it is now, so repeated
// resizes do not add up. With a design width of 800 and a window of 1000, dw is 200 and a control
// with moveX at x 700 goes to 900.
void PreviewWindow::RESIZEWINDOW()
{
    QWidget *host = widget();
    if (!host || m_view->designSize.isEmpty())
        return;
    // A window smaller than its design gives 0, so the controls keep their design places and do
    // not slide over each other.
    const int dw = std::max(0, host->width() - m_view->designSize.width());
    const int dh = std::max(0, host->height() - m_view->designSize.height());
    for (int c = 1; c <= SaveAsPdfButton; ++c) {
        QWidget *w = controlWidget(c);
        const QRect r = m_view->design[size_t(c)];
        if (!w || r.isEmpty())
            continue;
        const Anchor a = anchorOf(c);
        w->setGeometry(r.x() + (a.moveX ? dw : 0), r.y() + (a.moveY ? dh : 0), r.width() + (a.growW ? dw : 0),
                       r.height() + (a.growH ? dh : 0));
    }
    // The bar is a plain child of the list without a layout, so it must be fitted by hand after
    // the list has changed.
    if (m_view->thumb && controlWidget(ThumbList))
        m_view->thumb->setGeometry(controlWidget(ThumbList)->rect());
    DRAWSCREEN();
}

// Brings the whole window in line with VIEW. The layout is sized first, because drawSlot takes its
// rectangles and zoom from it.
void PreviewWindow::DRAWSCREEN()
{
    if (!widget() || !m_view->image[0])
        return;
    const QWidget *group = controlWidget(ImagesGroup);
    VIEW.sizePages(group ? group->geometry() : QRect(), m_view->checkBoxHeight);
    for (int slot = 1; slot <= PreviewLayout::Slots; ++slot)
        drawSlot(slot);

    const int pages = pageCount();
    if (auto *edit = qobject_cast<QLineEdit *>(controlWidget(PageNumber))) {
        setValue(PageNumber, QVariant::fromValue(rt::Decimal::fromInt(VIEW.pageNumber())));
        edit->setText(QString::number(VIEW.pageNumber()));
    }
    setText(OutOf, QStringLiteral("/ %1").arg(pages));
    const PreviewLayout::Buttons b = VIEW.buttons();
    setEnabled(ZoomIn, b.zoomIn);
    setEnabled(ZoomOut, b.zoomOut);
    setEnabled(FirstPage, b.first);
    setEnabled(PreviousPage, b.previous);
    setEnabled(NextPage, b.next);
    setEnabled(LastPage, b.last);
    setEnabled(ThumbList, b.scrollList);
    if (m_view->thumb) {
        // Qt calls the valueChanged handler during setValue. Without this flag each redraw would
        // post ScrollTrack as though the user had moved the bar.
        m_view->settingThumb = true;
        m_view->thumb->setValue(VIEW.thumbPosition());
        m_view->settingThumb = false;
        m_view->thumb->setEnabled(b.scrollList);
    }
}

// Shows one slot's page, or hides the slot when VIEW gives page 0. Position and check mark are set
// on every call; the page file is read and drawn again only when the page or its size has changed.
void PreviewWindow::drawSlot(int slot)
{
    const size_t i = size_t(slot - 1);
    QScrollArea *area = m_view->image[i];
    QFrame *box = m_view->box[i];
    QCheckBox *check = m_view->check[i];
    if (!area || !box || !check)
        return;
    const int page = VIEW.pageInSlot(slot);
    const bool shown = page != 0;
    area->setVisible(shown);
    box->setVisible(shown);
    check->setVisible(shown);
    if (!shown) {
        // Forgets the page, so that it is read afresh when the slot is used again.
        m_view->drawnPage[i] = 0;
        return;
    }
    const PreviewLayout::Slot &place = VIEW.slot(slot);
    area->setGeometry(place.image);
    box->setGeometry(place.box);
    check->move(place.checkBox);
    check->resize(check->sizeHint());
    check->setChecked(isSelected(page));

    // Room for the vertical scroll bar is kept free whether it shows or not, so its appearance
    // does not change the zoom. An image place 400 wide with a bar of 16 gives a page width of
    // 384.
    const int extent = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = std::max(1, place.image.width() - extent);
    const QSize drawn = VIEW.applyZoom(width);
    area->setHorizontalScrollBarPolicy(PreviewLayout::needsHorizontalScroll(width, drawn) ? Qt::ScrollBarAsNeeded
                                                                                          : Qt::ScrollBarAlwaysOff);
    // Both are noted before the page is read, so a page that could not be read is not tried again
    // until the slot's page or size changes.
    if (m_view->drawnPage[i] == page && m_view->drawnSize[i] == drawn)
        return;
    const int previous = m_view->drawnPage[i];
    m_view->drawnPage[i] = page;
    m_view->drawnSize[i] = drawn;
    QLabel *picture = m_view->picture[i];
    // Page numbers start at 1, the queue's entries at 0.
    const std::optional<rt::Page> p = rt::PageFile::read(WMFQ->at(page - 1));
    if (!p || p->width <= 0 || drawn.isEmpty()) {
        picture->clear();   // a page that cannot be read shows an empty image
        picture->resize(drawn);
        return;
    }
    // Page widths are in thousandths of an inch: 8500 is 8.5 inches, and drawn 850 pixels wide it
    // needs 100 dpi. The check above keeps the width from being 0 here.
    const double dpi = drawn.width() / (p->width / 1000.0);
    const QImage image = rt::PageRenderer::toImage(*p, dpi);
    picture->setPixmap(QPixmap::fromImage(image));
    picture->resize(image.size());
    // A new page starts at its top left corner; the same page at another zoom is not sent back
    // there.
    if (previous != page) {
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
}

// Moves the highlight to another slot. A number outside the slots, such as 0, is ignored by paint,
// so highlight(0) only takes the highlight away.
void PreviewWindow::highlight(int slot)
{
    const auto paint = [this](int s, const QColor &colour) {
        if (s < 1 || s > PreviewLayout::Slots || !m_view->image[size_t(s - 1)])
            return;
        QWidget *viewport = m_view->image[size_t(s - 1)]->viewport();
        QPalette palette = viewport->palette();
        palette.setColor(QPalette::Base, colour);
        viewport->setPalette(palette);
    };
    // The old slot must be repainted before pageSelected is overwritten. When the slot is the same
    // it turns grey and then white again.
    if (m_view->pageSelected)
        paint(m_view->pageSelected, UnselectedColour);
    m_view->pageSelected = slot;
    paint(slot, SelectedColour);
}

// Changes only the mark on the screen and posts no event. The next drawSlot sets it from
// isSelected again, so the page's selection must be changed as well for the mark to last.
void PreviewWindow::CHANGECHECKBOXVALUE(int slot, int value)
{
    if (slot >= 1 && slot <= PreviewLayout::Slots && m_view->check[size_t(slot - 1)])
        m_view->check[size_t(slot - 1)]->setChecked(value == 1);
}

// Takes a position from 0 to 255 and scales it to the bar's range: 128 on a bar with maximum 1000
// gives 501, rounded down. Values outside are brought to the nearest end, so 300 scrolls to the
// bottom.
void PreviewWindow::SETSLOTSCROLL(int slot, int position)
{
    if (QScrollArea *area = slotImage(slot)) {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(std::clamp(position, 0, 255) * bar->maximum() / 255);
    }
}

} // namespace zrv01
