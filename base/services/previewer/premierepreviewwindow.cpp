// The "Report Preview" window: declared controls, opening, and turning window events into the
// previewer object's operations; the page slots are drawn in premierepreviewslots.cpp.
// Widgets never run previewer code themselves: they post window events, which the window's
// procedure thread takes in order.
#include "base/services/previewer/premierepreviewwindow.h"

#include <algorithm>
#include <functional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "base/services/previewer/premieregetdata.h"
#include "base/services/previewer/premierepreviewwindowprivate.h"
#include "base/services/previewer/premierewriters.h"
#include "base/services/previewer/previewertexts.h"
#include "base/services/structureregistry.h"
#include "base/services/windowplacement.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"

namespace zrv01 {

using namespace previewwindow;

namespace {

QString uiText(const char *sentence)
{
    return QCoreApplication::translate("Premiere", sentence);
}

// Calls `then` when the watched widget's window was translated again after a language switch.
class RetranslationWatch : public QObject
{
public:
    RetranslationWatch(QObject *parent, std::function<void()> then) : QObject(parent), m_then(std::move(then)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (int(event->type()) == windowRetranslatedEvent())
            m_then();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

// The widget that holds the window's frame: its sub-window in the frame, else the window itself.
QWidget *outerOf(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}

} // namespace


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
    // The word "Page" stands once, inside the page-number box (?STRING1:2), right against the
    // number and wide enough for "Bladsy"; this first copy keeps its number for translation and
    // stays hidden, or the row would read "Page Page 1 / 1".
    rt::ControlDecl page{ControlType::String, QStringLiteral("?STRING1"), uiText("Page"), {}, {}, {}, {}, {}, 0,
                         QRect(2, 232, 20, 10)};
    page.hidden = true;
    add(page);
    button("?ZOOMIN", uiText("Zoom &In"), "zoom-in", uiText("Zoom in on a page of the report (Use '+' Key)"), QRect(2, 2, 56, 14));
    button("?ZOOMOUT", uiText("Zoom O&ut"), "zoom-out", uiText("Zoom out on a page of the report (Use '-' Key)"),
           QRect(60, 2, 56, 14));
    button("?PAGESBUTTON", uiText("&Layout"), "view-grid", uiText("Select the number of pages to view"), QRect(118, 2, 50, 14));
    button("?SELECTALL", uiText("Select &All Pages"), "edit-select-all", uiText("Select all pages to print (Use 'CtrlA' Key)"),
           QRect(170, 2, 72, 14));
    button("?SELECTNONE", uiText("Select &No Pages"), "edit-clear", uiText("Select no pages to print (Use 'CtrlN' Key)"),
           QRect(244, 2, 72, 14));
    add({ControlType::Entry, QStringLiteral("?PR:SEARCH"), {}, QStringLiteral("@s255"), {}, {}, {}, {}, 0,
         QRect(380, 3, 90, 12)});
    button("?SEARCHBUTTON", uiText("&Search"), "edit-find", QString(), QRect(472, 2, 52, 14));
    add({ControlType::Group, QStringLiteral("?IMAGESGROUP"), {}, {}, {}, {}, {}, {}, 0, QRect(2, 18, 508, 206)});
    add({ControlType::List, QStringLiteral("?THUMBLIST"), {}, {}, QStringLiteral("8L(2)@s1@"), {}, {}, {}, 0,
         QRect(513, 18, 11, 206)});
    add({ControlType::String, QStringLiteral("?STRING1:2"), uiText("Page"), {}, {}, {}, {}, {}, 0, QRect(4, 232, 40, 10)});
    add({ControlType::Group, QStringLiteral("?PAGENUMBERBOX"), {}, {}, {}, {}, {}, {}, 0, QRect(2, 228, 94, 18)});
    add({ControlType::Entry, QStringLiteral("?PR:PAGENUMBER"), {}, QStringLiteral("@n4"), {}, {}, {}, {}, 0,
         QRect(46, 230, 22, 12)});
    add({ControlType::String, QStringLiteral("?PR:OUTOF"), {}, {}, {}, {}, {}, {}, 0, QRect(70, 232, 24, 10)});
    button("?FIRSTPAGE", QString(), "go-first", uiText("Go to the first page (Use 'Home' Key)"), QRect(100, 229, 16, 16));
    button("?PREVIOUSPAGE", QString(), "go-previous", uiText("Go to the previous page (Use 'PgUp' Key)"),
           QRect(118, 229, 16, 16));
    button("?NEXTPAGE", QString(), "go-next", uiText("Go to the next page (Use 'PgDn' Key)"), QRect(136, 229, 16, 16));
    button("?LASTPAGE", QString(), "go-last", uiText("Go to the last page (Use 'End' Key)"), QRect(154, 229, 16, 16));
    // Save As is wide enough for its caption with the format it writes ("Stoor As (Excel)").
    button("?SELECTPRINTER:2", uiText("Select &Printer"), "printer", QString(), QRect(176, 229, 66, 16));
    button("?SAVEASBUTTON", uiText("Sa&veAs"), "application-pdf", QString(), QRect(246, 229, 82, 16));
    button("?SAVEASADVANCED", QString(), "go-down", QString(), QRect(328, 229, 10, 16));
    button("?PRINTBUTTON", uiText("Prin&t"), "document-print", QString(), QRect(342, 229, 52, 16));
    button("?PRINTADVANCED", QString(), "go-down", QString(), QRect(394, 229, 10, 16));
    button("?EMAILBUTTON", uiText("&Email"), "mail-send", QString(), QRect(436, 229, 30, 16), true);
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
    // The controls' designed places are taken at the designed size (the smallest), also when the
    // window services already put back a stored size as the window opened; the stored size comes
    // back afterwards and the page area follows it as it follows any resize.
    QWidget *host = widget();
    if (host->size() != host->minimumSize()) {
        QWidget *outer = outerOf(host);
        outer->resize(outer->size() - (host->size() - host->minimumSize()));
    }
    CREATECONTROLS();
    WindowPlacement::keep(*this, procedureName());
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

void PreviewWindow::INIT()
{
    PREMIERE::INIT();
    highlight(1);
    // E-mail and upload are not part of this system.
    setEnabled(EmailButton, false);
    setEnabled(EmailAdvanced, false);
    m_view->saveAsCaption = text(SaveAsButton);
    SETSAVEASICON();
    // A language switch while the preview is open gives the buttons their new words: Save As
    // names its format again and the page count follows the page number.
    if (QWidget *host = widget())
        host->installEventFilter(new RetranslationWatch(host, [this] { retranslated(); }));
}

void PreviewWindow::retranslated()
{
    // The translation put back Save As' caption alone, now in the new language.
    if (const QString caption = text(SaveAsButton); !caption.endsWith(QLatin1Char(')')))
        m_view->saveAsCaption = caption;
    SETSAVEASICON();
    setText(OutOf, QStringLiteral("/ %1").arg(pageCount()));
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
            if (m_view->searchKeyPending) {
                m_view->searchKeyPending = false;
                PRESSBUTTON(SearchButton);
            }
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
        return true;
    default:
        return rt::Window::takeEvent(event);
    }
}

QString PreviewWindow::SEARCHENTRYTEXT() const
{
    const auto *edit = qobject_cast<QLineEdit *>(controlWidget(Search));
    return edit ? edit->text() : QString();
}

void PreviewWindow::SETSAVEASICON()
{
    // The button names the format it writes as well: an icon alone is not seen by everyone
    // (nor shown by every desktop).
    if (!m_view->saveAsCaption.isEmpty())
        setText(SaveAsButton, QStringLiteral("%1 (%2)").arg(m_view->saveAsCaption, TRANSLATE(formatName(SAVEFORMAT))));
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

QString PreviewWindow::TRANSLATE(const QString &text) const
{
    return previewerText(text);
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
    close(rt::response::Completed);
}

void PreviewWindow::HIDEWINDOW(bool hide)
{
    if (QWidget *w = widget())
        outerOf(w)->setVisible(!hide);
}

void PreviewWindow::SHOWERROR(const QString &message)
{
    // A reason may name a file, whose "|" is not a new line.
    rt::message(rt::messageLiteral(message), uiText("Report Preview"), rt::MessageIcon::Exclamation);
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
