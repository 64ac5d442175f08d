// The "Report Preview" window: declared controls, the run-time page slots, drawing the screen
// that PreviewLayout computes, and turning widget events into the previewer object's operations.
// Widgets never run previewer code themselves: they post window events, which the window's
// procedure thread takes in order.
#include "base/services/previewer/premierepreviewwindow.h"

#include <array>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>

#include "base/services/previewer/premieregetdata.h"
#include "base/services/previewer/premierewriters.h"
#include "base/services/previewer/windowpositions.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagerenderer.h"
#include "runtime/ui/message.h"

namespace zrv01 {

using namespace previewwindow;

namespace {

// Event numbers of what is not a declared control.
constexpr int ScrollTrack = 48;         // the page scroll list's thumb moved
constexpr int ResizeCompleted = 7869;   // the window's size changed
// Alert keys of the page images.
constexpr int MouseRight = -1;
constexpr int MouseLeftDouble = -2;
constexpr int ScrollStep = 25;          // Up and Down, on the 0..255 scale

const QColor SelectedColour(255, 255, 255);     // the highlighted slot
const QColor UnselectedColour(192, 192, 192);   // a slot that lost the highlight

QString uiText(const char *sentence)
{
    return QCoreApplication::translate("Premiere", sentence);
}

// Turns mouse clicks on a page image and resizes of the window into window events.
class SlotEvents : public QObject
{
public:
    SlotEvents(rt::Window *window, QObject *parent)
        : QObject(parent), m_window(window)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QVariant slot = watched->property("previewSlot");
        if (event->type() == QEvent::Resize && !slot.isValid()) {
            m_window->post(rt::Event::Accepted, ResizeCompleted);
        } else if (slot.isValid() && event->type() == QEvent::MouseButtonDblClick
                   && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_window->post(rt::WindowEvent{rt::Event::AlertKey, ViewImage + slot.toInt(), MouseLeftDouble, false});
            return true;
        } else if (slot.isValid() && event->type() == QEvent::MouseButtonPress) {
            const auto button = static_cast<QMouseEvent *>(event)->button();
            if (button == Qt::RightButton)
                m_window->post(rt::WindowEvent{rt::Event::AlertKey, ViewImage + slot.toInt(), MouseRight, false});
            else if (button == Qt::LeftButton)
                m_window->post(rt::Event::Accepted, ViewImage + slot.toInt());
        }
        return false;
    }

private:
    rt::Window *m_window;
};

// Where a control goes when the window grows: which of its edges follow the right and bottom.
struct Anchor
{
    bool moveX, moveY, growW, growH;
};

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

struct PreviewWindow::View
{
    std::array<QPointer<QScrollArea>, PreviewLayout::Slots> image;
    std::array<QPointer<QLabel>, PreviewLayout::Slots> picture;
    std::array<QPointer<QFrame>, PreviewLayout::Slots> box;
    std::array<QPointer<QCheckBox>, PreviewLayout::Slots> check;
    std::array<int, PreviewLayout::Slots> drawnPage{};     // page shown in the slot's image
    std::array<QSize, PreviewLayout::Slots> drawnSize;     // the size it was drawn at
    QPointer<QScrollBar> thumb;
    bool settingThumb = false;   // the program moves the thumb: no track event
    int thumbValue = 0;
    int checkBoxHeight = 0;
    int pageSelected = 0;        // highlighted slot, 0 none
    QSize designSize;
    std::array<QRect, SaveAsPdfButton + 1> design;   // each control's place at the designed size
};

PreviewWindow::PreviewWindow(const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *report)
    : rt::Window(QStringLiteral("PreviewWindow"), uiText("Report Preview"), QSize(527, 248))
    , m_view(std::make_unique<View>())
{
    setProcedureName(QStringLiteral("Premiere"));
    declareControls();
    REPORTHANDLE = report;
    WMFQ = &pages;
    DEFAULTFILEPATH = -1;
    CONTROLS.zoomIn = ZoomIn;
    CONTROLS.zoomOut = ZoomOut;
    CONTROLS.pagesView = PagesButton;
    CONTROLS.selectAll = SelectAll;
    CONTROLS.selectNone = SelectNone;
    CONTROLS.searchEntry = Search;
    CONTROLS.searchButton = SearchButton;
    CONTROLS.imagesGroup = ImagesGroup;
    CONTROLS.thumbList = ThumbList;
    CONTROLS.pageNumber = PageNumber;
    CONTROLS.outOf = OutOf;
    CONTROLS.first = FirstPage;
    CONTROLS.previous = PreviousPage;
    CONTROLS.next = NextPage;
    CONTROLS.last = LastPage;
    CONTROLS.selectPrinter = SelectPrinter;
    CONTROLS.saveAs = SaveAsButton;
    CONTROLS.saveAsAdvanced = SaveAsAdvanced;
    CONTROLS.print = PrintButton;
    CONTROLS.printAdvanced = PrintAdvanced;
    CONTROLS.email = EmailButton;
    CONTROLS.emailAdvanced = EmailAdvanced;
    CONTROLS.close = CloseButton;
    CONTROLS.word = SaveAsWordButton;
    CONTROLS.excel = SaveAsExcelButton;
    CONTROLS.pdf = SaveAsPdfButton;
}

PreviewWindow::~PreviewWindow()
{
    kill();
}

void PreviewWindow::declareControls()
{
    using rt::ControlType;
    const auto button = [this](const char *use, const QString &caption, const char *icon, const QString &tip, QRect at,
                               bool hidden = false) {
        rt::ControlDecl d{ControlType::Button, QString::fromLatin1(use), caption, {}, {}, QString::fromLatin1(icon), tip,
                          {}, 0, at};
        d.hidden = hidden;
        return add(d);
    };
    add({ControlType::String, QStringLiteral("?STRING1"), uiText("Page"), {}, {}, {}, {}, {}, 0, QRect(2, 232, 20, 10)});
    button("?ZOOMIN", uiText("Zoom In"), "zoom-in", uiText("Zoom in on a page of the report (Use '+' Key)"), QRect(2, 2, 56, 14));
    button("?ZOOMOUT", uiText("Zoom Out"), "zoom-out", uiText("Zoom out on a page of the report (Use '-' Key)"),
           QRect(60, 2, 56, 14));
    button("?PAGESBUTTON", uiText("Layout"), "view-grid", uiText("Select the number of pages to view"), QRect(118, 2, 50, 14));
    button("?SELECTALL", uiText("Select All Pages"), "edit-select-all", uiText("Select all pages to print (Use 'CtrlA' Key)"),
           QRect(170, 2, 72, 14));
    button("?SELECTNONE", uiText("Select No Pages"), "edit-clear", uiText("Select no pages to print (Use 'CtrlN' Key)"),
           QRect(244, 2, 72, 14));
    add({ControlType::Entry, QStringLiteral("?PR:SEARCH"), {}, QStringLiteral("@s255"), {}, {}, {}, {}, 0,
         QRect(380, 3, 90, 12)});
    button("?SEARCHBUTTON", uiText("Search"), "edit-find", QString(), QRect(472, 2, 52, 14));
    add({ControlType::Group, QStringLiteral("?IMAGESGROUP"), {}, {}, {}, {}, {}, {}, 0, QRect(2, 18, 508, 206)});
    add({ControlType::List, QStringLiteral("?THUMBLIST"), {}, {}, QStringLiteral("8L(2)@s1@"), {}, {}, {}, 0,
         QRect(513, 18, 11, 206)});
    add({ControlType::String, QStringLiteral("?STRING1:2"), uiText("Page"), {}, {}, {}, {}, {}, 0, QRect(26, 232, 20, 10)});
    add({ControlType::Group, QStringLiteral("?PAGENUMBERBOX"), {}, {}, {}, {}, {}, {}, 0, QRect(24, 228, 72, 18)});
    add({ControlType::Entry, QStringLiteral("?PR:PAGENUMBER"), {}, QStringLiteral("@n4"), {}, {}, {}, {}, 0,
         QRect(46, 230, 22, 12)});
    add({ControlType::String, QStringLiteral("?PR:OUTOF"), {}, {}, {}, {}, {}, {}, 0, QRect(70, 232, 24, 10)});
    button("?FIRSTPAGE", QString(), "go-first", uiText("Go to the first page (Use 'Home' Key)"), QRect(100, 229, 16, 16));
    button("?PREVIOUSPAGE", QString(), "go-previous", uiText("Go to the previous page (Use 'PgUp' Key)"),
           QRect(118, 229, 16, 16));
    button("?NEXTPAGE", QString(), "go-next", uiText("Go to the next page (Use 'PgDn' Key)"), QRect(136, 229, 16, 16));
    button("?LASTPAGE", QString(), "go-last", uiText("Go to the last page (Use 'End' Key)"), QRect(154, 229, 16, 16));
    button("?SELECTPRINTER:2", uiText("Select Printer"), "printer", QString(), QRect(236, 229, 66, 16));
    button("?SAVEASBUTTON", uiText("SaveAs"), "application-pdf", QString(), QRect(306, 229, 52, 16));
    button("?SAVEASADVANCED", QString(), "go-down", QString(), QRect(358, 229, 10, 16));
    button("?PRINTBUTTON", uiText("Print"), "document-print", QString(), QRect(372, 229, 52, 16));
    button("?PRINTADVANCED", QString(), "go-down", QString(), QRect(424, 229, 10, 16));
    button("?EMAILBUTTON", uiText("Email"), "mail-send", QString(), QRect(436, 229, 30, 16), true);
    button("?EMAILADVANCED", QString(), "go-down", QString(), QRect(466, 229, 4, 16), true);
    button("?CLOSEBUTTON", uiText("Cl&ose"), "window-close", uiText("Exit without printing the report"),
           QRect(472, 229, 52, 16));
    // Reached only by hidden mode's presses; they lie outside the visible area.
    button("?SAVEASWORDBUTTON", QString(), "x-office-document", QString(), QRect(600, 229, 16, 16), true);
    button("?SAVEASEXCELBUTTON", QString(), "x-office-spreadsheet", QString(), QRect(620, 229, 16, 16), true);
    button("?SAVEASPDFBUTTON", QString(), "application-pdf", QString(), QRect(640, 229, 16, 16), true);
}

bool PreviewWindow::open(const PREMIEREPREVIEWEROPTIONS &options)
{
    if (!init())
        return false;
    restoreWindowPosition(*this, QStringLiteral("Premiere"));
    CREATECONTROLS();
    PREVIEWPARMS = options;
    PDFENGINE = QStringLiteral("Brindlemarsh");
    OFFICEENGINE = QStringLiteral("Office Inside");
    EMAILENGINE.clear();
    CLOUDDRIVEENGINE.clear();
    ALLOWWORD = 1;
    ALLOWEXCEL = 1;
    ALLOWCOMMAS = false;
    INIT();
    AUTOSTART();
    return true;
}

void PreviewWindow::CREATECONTROLS()
{
    QWidget *host = widget();
    auto *events = new SlotEvents(this, host);
    m_view->designSize = host->size();
    for (int c = 1; c <= SaveAsPdfButton; ++c)
        if (QWidget *w = controlWidget(c))
            m_view->design[size_t(c)] = w->geometry();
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
        area->setWidget(picture);
        area->viewport()->setProperty("previewSlot", i + 1);
        area->viewport()->installEventFilter(events);
        picture->installEventFilter(events);
        auto *check = new QCheckBox(host);
        QObject::connect(check, &QCheckBox::clicked, check, [this, i] { post(rt::Event::Accepted, ViewCheckBox + i + 1); });
        m_view->box[size_t(i)] = box;
        m_view->image[size_t(i)] = area;
        m_view->picture[size_t(i)] = picture;
        m_view->check[size_t(i)] = check;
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
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int value) {
            m_view->thumbValue = value;
            if (!m_view->settingThumb)
                post(rt::Event::Accepted, ScrollTrack);
        });
        m_view->thumb = bar;
    }
    const struct { QKeySequence key; int control; } keys[] = {
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), ZoomIn},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), ZoomOut},
        {QKeySequence(Qt::CTRL | Qt::Key_A), SelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_N), SelectNone},
        {QKeySequence(Qt::Key_Home), FirstPage},
        {QKeySequence(Qt::Key_PageUp), PreviousPage},
        {QKeySequence(Qt::Key_PageDown), NextPage},
        {QKeySequence(Qt::Key_End), LastPage},
        {QKeySequence(Qt::ALT | Qt::Key_O), CloseButton},
        {QKeySequence(Qt::Key_Up), -Qt::Key_Up},
        {QKeySequence(Qt::Key_Down), -Qt::Key_Down},
    };
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(k.key, host);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const int control = k.control;
        QObject::connect(shortcut, &QShortcut::activated, host, [this, control] {
            if (control < 0)
                post(rt::WindowEvent{rt::Event::AlertKey, 0, -control, false});
            else if (isEnabled(control))
                post(rt::Event::Accepted, control);
        });
    }
    host->installEventFilter(events);
}

void PreviewWindow::INIT()
{
    PREMIERE::INIT();
    highlight(1);
    // E-mail and upload are not part of this system.
    setEnabled(EmailButton, false);
    setEnabled(EmailAdvanced, false);
    SETSAVEASICON();
}

bool PreviewWindow::takeEvent(const rt::WindowEvent &event)
{
    const int control = event.control;
    switch (event.event) {
    case rt::Event::Accepted:
        if (control == PageNumber) {
            const auto *edit = qobject_cast<QLineEdit *>(controlWidget(PageNumber));
            const int typed = edit ? edit->text().trimmed().toInt() : 0;
            SHOWPAGE(std::clamp(typed, 1, std::max(1, pageCount())));
        } else if (control == SelectPrinter) {
            (void)rt::printerDialog(printer());
        } else if (control == Search) {
            NEWSEARCH = true;
            PRESSBUTTON(SearchButton);
        } else if (control > ViewImage && control <= ViewImage + PreviewLayout::Slots) {
            highlight(control - ViewImage);
        } else if (control > ViewCheckBox && control <= ViewCheckBox + PreviewLayout::Slots) {
            SELECTPAGE(VIEW.pageNumber() + control - ViewCheckBox - 1, -1);
        } else if (control == ScrollTrack) {
            TAKESCROLLTRACK(m_view->thumbValue);
        } else if (control == ResizeCompleted) {
            RESIZEWINDOW();
        } else {
            TAKEACCEPTED(control);
        }
        return true;
    case rt::Event::AlertKey:
        if (control > ViewImage && control <= ViewImage + PreviewLayout::Slots) {
            const int slot = control - ViewImage;
            CHANGEIMAGESELECTED(slot, event.key == MouseRight);
            highlight(slot);
        } else if (event.key == Qt::Key_Up || event.key == Qt::Key_Down) {
            if (QScrollArea *area = slotImage(1)) {
                QScrollBar *bar = area->verticalScrollBar();
                const int now = bar->maximum() > 0 ? bar->value() * 255 / bar->maximum() : 0;
                SETSLOTSCROLL(1, now + (event.key == Qt::Key_Up ? -ScrollStep : ScrollStep));
            }
        }
        return true;
    case rt::Event::CloseWindow:
    case rt::Event::CloseDown:
        RETURNVALUE = 0;
        saveWindowPosition(*this, QStringLiteral("Premiere"));
        return true;
    default:
        return rt::Window::takeEvent(event);
    }
}

void PreviewWindow::RESIZEWINDOW()
{
    QWidget *host = widget();
    if (!host || m_view->designSize.isEmpty())
        return;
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
    if (m_view->thumb && controlWidget(ThumbList))
        m_view->thumb->setGeometry(controlWidget(ThumbList)->rect());
    DRAWSCREEN();
}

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
        m_view->settingThumb = true;
        m_view->thumb->setValue(VIEW.thumbPosition());
        m_view->settingThumb = false;
        m_view->thumb->setEnabled(b.scrollList);
    }
}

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
        m_view->drawnPage[i] = 0;
        return;
    }
    const PreviewLayout::Slot &place = VIEW.slot(slot);
    area->setGeometry(place.image);
    box->setGeometry(place.box);
    check->move(place.checkBox);
    check->resize(check->sizeHint());
    check->setChecked(isSelected(page));

    const int extent = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = std::max(1, place.image.width() - extent);
    const QSize drawn = VIEW.applyZoom(width);
    area->setHorizontalScrollBarPolicy(PreviewLayout::needsHorizontalScroll(width, drawn) ? Qt::ScrollBarAsNeeded
                                                                                          : Qt::ScrollBarAlwaysOff);
    if (m_view->drawnPage[i] == page && m_view->drawnSize[i] == drawn)
        return;
    const int previous = m_view->drawnPage[i];
    m_view->drawnPage[i] = page;
    m_view->drawnSize[i] = drawn;
    QLabel *picture = m_view->picture[i];
    const std::optional<rt::Page> p = rt::PageFile::read(WMFQ->at(page - 1));
    if (!p || p->width <= 0 || drawn.isEmpty()) {
        picture->clear();   // a page that cannot be read shows an empty image
        picture->resize(drawn);
        return;
    }
    const double dpi = drawn.width() / (p->width / 1000.0);
    const QImage image = rt::PageRenderer::toImage(*p, dpi);
    picture->setPixmap(QPixmap::fromImage(image));
    picture->resize(image.size());
    if (previous != page) {
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
}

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
    if (m_view->pageSelected)
        paint(m_view->pageSelected, UnselectedColour);
    m_view->pageSelected = slot;
    paint(slot, SelectedColour);
}

void PreviewWindow::CHANGECHECKBOXVALUE(int slot, int value)
{
    if (slot >= 1 && slot <= PreviewLayout::Slots && m_view->check[size_t(slot - 1)])
        m_view->check[size_t(slot - 1)]->setChecked(value == 1);
}

void PreviewWindow::SETSLOTSCROLL(int slot, int position)
{
    if (QScrollArea *area = slotImage(slot)) {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(std::clamp(position, 0, 255) * bar->maximum() / 255);
    }
}

QString PreviewWindow::SEARCHENTRYTEXT() const
{
    const auto *edit = qobject_cast<QLineEdit *>(controlWidget(Search));
    return edit ? edit->text() : QString();
}

void PreviewWindow::SETSAVEASICON()
{
    switch (SAVEFORMAT) {
    case SaveFormat::Excel:
        setIcon(SaveAsButton, QStringLiteral("x-office-spreadsheet"));
        break;
    case SaveFormat::Word:
        setIcon(SaveAsButton, QStringLiteral("x-office-document"));
        break;
    case SaveFormat::Pdf:
        setIcon(SaveAsButton, QStringLiteral("application-pdf"));
        break;
    }
}

int PreviewWindow::GETDATA(const QString &prompt, QString &answer, const QString &filter, const QString &prompt2,
                           QString *answer2)
{
    return PremiereGetData(prompt, answer, filter, prompt2, answer2);
}

QString PreviewWindow::CREATEFROMQUEUE(SaveFormat format, const PRINTPREVIEWFILEQUEUE &pages)
{
    switch (format) {
    case SaveFormat::Excel:
        return PremiereCreateExcelFromQueue(pages, PREVIEWPARMS);
    case SaveFormat::Word:
        return PremiereCreateWordFromQueue(pages, PREVIEWPARMS);
    case SaveFormat::Pdf:
        break;
    }
    return PremiereCreatePDFFromQueue(pages, PREVIEWPARMS);
}

int PreviewWindow::POPUP(const QString &items)
{
    return rt::popup(items);
}

void PreviewWindow::PRESSBUTTON(int control)
{
    post(rt::Event::Accepted, control);
}

void PreviewWindow::CLOSEWINDOW()
{
    saveWindowPosition(*this, QStringLiteral("Premiere"));
    close(rt::response::Completed);
}

void PreviewWindow::HIDEWINDOW(bool hide)
{
    QWidget *w = widget();
    if (!w)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w = sub;
    w->setVisible(!hide);
}

void PreviewWindow::SHOWERROR(const QString &message)
{
    rt::message(message, uiText("Report Preview"), rt::MessageIcon::Exclamation);
}

QScrollArea *PreviewWindow::slotImage(int slot) const
{
    return slot >= 1 && slot <= PreviewLayout::Slots ? m_view->image[size_t(slot - 1)].data() : nullptr;
}

QCheckBox *PreviewWindow::slotCheckBox(int slot) const
{
    return slot >= 1 && slot <= PreviewLayout::Slots ? m_view->check[size_t(slot - 1)].data() : nullptr;
}

QScrollBar *PreviewWindow::thumbScrollBar() const
{
    return m_view->thumb;
}

int PreviewWindow::highlightedSlot() const
{
    return m_view->pageSelected;
}

int PreviewWindow::drawnPage(int slot) const
{
    return slot >= 1 && slot <= PreviewLayout::Slots ? m_view->drawnPage[size_t(slot - 1)] : 0;
}

} // namespace zrv01
