// The help window; see helpwindow.h.
#include "main/helpwindow.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "main/frametext.h"
#include "main/programstate.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/help.h"

namespace orva {

namespace {

// Shows the HTML help pages of a folder in a single window that is built on first use and reused
// until it is closed. A topic becomes a page name through the table or its own lower-case name,
// and one without an existing page ends at the contents page. Both ways in pass through showHelp,
// which prepares the window, sets the browser's search path and loads a page; the search box later
// takes its folder from that path. The pointer is guarded: it turns null when the closed window is
// deleted, which tells showHelp to build a new one.
QPointer<QWidget> g_window;

// The windows that share a page with the rest of their family. A topic that is not listed has
// the page named after it in lower case when there is one.
struct TopicPage
{
    // Compared without regard to case, so the spelling PrintITems also serves a topic sent as
    // PrintItems.
    const char *topic;
    // The name without folder or extension; helpTopicPage adds ".html", so Lands leads to
    // farms.html.
    const char *page;
};
// Searched from the top, and the first match wins. A window that shares a page under another name
// needs a row here; without one its topic falls back to its own lower-case name and, if no such
// file exists, to the contents page.
constexpr TopicPage TopicPages[] = {
    {"DataSets", "datasets"}, {"EditDataSets", "datasets"}, {"EditBankDetail", "datasets"},
    {"DataSetChoice", "datasets"},
    {"EditItems", "items"}, {"SelectBreakUpItems", "items"},
    {"Lands", "farms"}, {"EditLand", "farms"}, {"UnattachedLands", "farms"}, {"EditUnattachedLands", "farms"},
    {"EditAgents", "agents"}, {"AgentDeliveryAddress", "agents"}, {"EditDeliveryAddress", "agents"},
    {"MarketDeductions", "markets"}, {"EditMarketAccounts", "markets"}, {"MarketAccounts", "markets"},
    {"EditAccounts", "markets"}, {"SelectAccountTypes", "markets"},
    {"EditCrops", "crops"}, {"CropVarieties", "crops"}, {"Grades", "crops"}, {"UnattachedGrades", "crops"},
    {"EditUnattachedGrades", "crops"}, {"UnattachedVarieties", "crops"}, {"EditUnattachedVarieties", "crops"},
    {"EditPackCodes", "packcodes"}, {"EditCounts", "packcodes"},
    {"EditTransporter", "transporters"}, {"TransporterCosts", "transporters"},
    {"EditTransporterCosts", "transporters"},
    {"SelectItems", "packcodes"}, {"Select4Lands", "farms"},
    {"EditSeasons", "seasons"}, {"CloseOffSeason", "seasons"}, {"SeasonHistoryAll", "seasons"},
    {"SeasonHistoryAgents", "seasons"}, {"SeasonHistoryLands", "seasons"}, {"SeasonHistoryCrops", "seasons"},
    {"EditDeliveries", "deliverynotes"}, {"EditDeliveryDetail", "deliverynotes"},
    {"EditDeliveryPalets", "deliverynotes"},
    {"EditPallets", "buildpallets"}, {"EditMixedPallets", "buildpallets"}, {"AddPallets", "buildpallets"},
    {"AddMixedPallets", "buildpallets"}, {"EditLandActions", "landactions"},
    {"CropProduction", "productionviews"}, {"LandProduction", "productionviews"},
    {"PackStoreProduction", "productionviews"}, {"ViewAccountsDates", "betweendates"},
    {"ViewAllAccountsDates", "betweendates"}, {"ViewDeliveriesDates", "betweendates"},
    {"ViewPaymentsDates", "betweendates"},
    {"EditAgentTargets", "agenttargets"}, {"PriceEvaluations", "evaluations"},
    {"ReadPriceEvaluations", "evaluations"}, {"TargetEvaluations", "evaluations"},
    {"ReadTargetEvaluations", "evaluations"},
    {"EditRecon", "reconciletransport"}, {"ReconcileDeliveries", "reconciletransport"},
    {"PrintRecon", "reconciletransport"},
    {"TechnoFreshImports", "salesimports"}, {"AgritelImports", "salesimports"}, {"ImportVuvuVad", "salesimports"},
    {"ImportAgriTel", "salesimports"}, {"TranImport", "salesimports"}, {"TranImportAgritel", "salesimports"},
    {"UpdateImports", "salesimports"}, {"EditImport", "salesimports"}, {"TransferData", "salesimports"},
    {"ImportPayData", "paymentimports"}, {"ImportAgritelPayData", "paymentimports"}, {"PayImport", "paymentimports"},
    {"PayImportAgritel", "paymentimports"}, {"UpdatePayments", "paymentimports"},
    {"EditImportPayments", "paymentimports"}, {"TransferPayData", "paymentimports"},
    {"PallTrackImport", "palletimport"},
    {"SalesAdvice", "salesadvices"}, {"ProdSalesAdvices", "salesadvices"}, {"SelectDeliveryNote", "salesadvices"},
    {"ExportDestroyed", "exportproduce"}, {"ExportRejected", "exportproduce"},
    {"Payments", "payments"}, {"EditPayHeader", "payments"}, {"EditPayDeliveries", "payments"},
    {"EditPayDeliveryDetail", "payments"}, {"SelectDeliveries", "payments"}, {"SelectDeliveryDetail", "payments"},
    {"EditPaymentDeductions", "payments"}, {"SelectSalesAccounts", "payments"}, {"EditSalesAccounts", "payments"},
    {"DeliveryNotePayments", "payments"},
    {"Premiere", "previewer"}, {"PremiereGetData", "previewer"}, {"SendEmail", "previewer"},
    {"PremiereCreateExcelFromQueue", "previewer"}, {"PremiereCreateWordFromQueue", "previewer"},
    {"PremiereCreatePDFFromQueue", "previewer"}, {"PROQVIEW", "previewer"},
    {"PrnAgents", "lists"}, {"PrintFarms", "lists"}, {"PrintCrops", "lists"}, {"PrintAgents", "lists"},
    {"PrintAgentsNames", "lists"}, {"PrintPackaging", "lists"}, {"PrintAccounts", "lists"},
    {"PrintMarkets", "lists"}, {"PrintITems", "lists"}, {"PrintSuppliers", "lists"}, {"PrintActions", "lists"},
    {"PrintVATRates", "lists"}, {"PrintTransporters", "lists"},
    {"PrnPayments", "transactionreports"}, {"PrintAgentPayments", "transactionreports"},
    {"PrnAccountTransactions", "transactionreports"}, {"PrintAccountTransactions", "transactionreports"},
    {"PrintAccountTransactionsPerAgent", "transactionreports"}, {"PrnVATTransactions", "transactionreports"},
    {"PrintVATTransactions", "transactionreports"}, {"PrnAgentDeliveryNotes", "transactionreports"},
    {"PrintAgentDeliveryNotes", "transactionreports"}, {"PrnTransportDeliveries", "transactionreports"},
    {"PrintTransportDeliveryNotes", "transactionreports"}, {"PrnDeliveryDetail", "transactionreports"},
    {"PrintDeliveryDetail", "transactionreports"}, {"PrintSalesDetail", "transactionreports"},
    {"PrnPallets", "transactionreports"}, {"PrintPallets", "transactionreports"},
    {"PrnAgentAnalysis", "agentreports"}, {"PrnAgentOutstanding", "agentreports"},
    {"PrnAgentCompleted", "agentreports"}, {"PrnAgentDeliveriesShort", "agentreports"},
    {"PrnCrateAnalysis", "agentreports"},
    {"PrintDeliveryNoCountNoNotes", "deliveryprintouts"}, {"PrintDeliveryNoCountWithNotes", "deliveryprintouts"},
    {"PrintDeliveryCountNoNotes", "deliveryprintouts"}, {"PrintDeliveryCountWithNotes", "deliveryprintouts"},
    {"PrintDeliveryPallets", "deliveryprintouts"}, {"PrintSalesDetail1", "deliveryprintouts"},
    {"DeliveryNoteNotes", "deliverynotenotes"}, {"EditDeliveryNotes", "deliverynotenotes"},
    {"ViewDNBuiltPallets", "deliverynotenotes"},
    {"AveragePrices", "averageprices"}, {"EditAveragePrices", "averageprices"},
    {"Memowords", "memowords"}, {"EditMemowords", "memowords"}, {"SelectMemoLands", "memowords"},
    {"SelectMemoStores", "memowords"},
    {"InternalDeliveries", "internaldeliveries"}, {"EditInternalDeliveries", "internaldeliveries"},
    {"EditIntDelvDetail", "internaldeliveries"},
    {"ItemPurchases", "itempurchases"}, {"EditPurchases", "itempurchases"}, {"EditPurchasesDetail", "itempurchases"},
    {"PrnCropAnalysis", "cropmarketreports"}, {"PrnMarketAnalysis", "cropmarketreports"},
    {"PrnLandAnalysis", "cropmarketreports"},
    {"PrnActionAnalysis", "farmanalysis"}, {"PrnStoreAnalysis", "farmanalysis"}, {"PrnPickAnalysis", "farmanalysis"},
    {"PrnPackagingUsed", "farmanalysis"},
    {"PrnSalesDates", "salesreports"}, {"PrnSalesPayments", "salesreports"}, {"PrnPaymentsPerCrop", "salesreports"},
    {"PrnSalesAnalysis", "salesreports"},
    {"Graphs", "graphs"}, {"MarkAgents", "graphs"}, {"MarkMarkets", "graphs"}, {"AgentGraph", "graphs"},
    {"MarketsGraph", "graphs"},
    {"KIESTAAL", "language"},
    {"Login", "login"}, {"ChangePassword", "login"}, {"FirstSupervisor", "login"},
    {"Users", "users"}, {"EditUser", "users"}, {"Rights", "users"},
    {"ProRecordEdit", "supporttools"}, {"ProAttributeEdit", "supporttools"}, {"ProAttributeValue", "supporttools"},
    {"OneTimePassword", "supporttools"}, {"ProSelectField", "supporttools"},
    {"BrowseTag", "supporttools"}, {"ProEditText", "supporttools"}, {"ProEditTextSelect", "supporttools"},
    {"ProEditTextSave", "supporttools"}, {"OneTimePasswordGive", "supporttools"},
    {"CheckPassword", "supporttools"}, {"BrowseAnyTable", "supporttools"}, {"ProBrowse", "supporttools"},
    {"ProBrowseFind", "supporttools"}, {"ProBrowseSortKey", "supporttools"}, {"ProBrowseOther", "supporttools"},
    {"ProBrowseSettings", "supporttools"}, {"ProBrowseExport", "supporttools"},
    {"ProBrowseMassUpdate", "supporttools"}, {"ProBrowseMassApply", "supporttools"},
    {"ProFilterRow", "supporttools"}, {"ProQueryName", "supporttools"}, {"ProQueryList", "supporttools"},
    {"ProBrowseEipSettings", "supporttools"},
};

QString pageFile(HelpPage page)
{
    // Contents and Search both end at index.html; what sets Search apart happens in showHelp,
    // which puts the cursor in the search box. With no default label, a compiler can warn when a
    // new HelpPage value has no case.
    switch (page) {
    case HelpPage::HowToUse: return QStringLiteral("usinghelp.html");
    case HelpPage::Contents:
    case HelpPage::Search: break;
    }
    return QStringLiteral("index.html");
}

// The text of a help page without its markup, for searching.
QString pageText(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened counts as a page without text, so findHelp passes over it.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QTextDocument document;
    // Reading the page as HTML keeps tag names and attributes out of the search, and turns
    // entities into their characters, so "&amp;amp;" in the file is found as "&amp;".
    document.setHtml(QString::fromUtf8(f.readAll()));
    return document.toPlainText();
}

// Finds `words` on the page shown, from where the last find stopped and then from the top; else
// shows the first other page of the folder that holds them. False when no page does.
bool findHelp(QTextBrowser *browser, const QString &directory, const QString &words)
{
    // The browser searches from its text cursor and selects what it finds, so pressing Enter again
    // moves on to the next place.
    if (browser->find(words))
        return true;
    // Back to the top for the part before the cursor. A page with even one match finds it again
    // here, so the other pages are reached only when the page shown does not hold the words.
    browser->moveCursor(QTextCursor::Start);
    if (browser->find(words))
        return true;
    const QDir dir(directory);
    // Goes through the folder by name from its first page, not from the page shown onwards.
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        const QString file = dir.absoluteFilePath(name);
        // Tested before the browser loads anything, so when no page has the words the reader keeps
        // the page shown, with only its cursor moved to the top.
        if (!pageText(file).contains(words, Qt::CaseInsensitive))
            continue;
        // The page has to be loaded before the find below, which works on the browser's current
        // document and selects the first match for the reader.
        browser->setSource(QUrl::fromLocalFile(file));
        browser->moveCursor(QTextCursor::Start);
        if (browser->find(words))
            return true;
    }
    return false;
}

// The window inside the available area of its screen (or the primary one): no larger than the
// area and moved in where it stands out.
void keepOnScreen(QWidget *window)
{
    // The window's own screen goes first, so that on a desktop with several screens it is not
    // pulled over to the primary one.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    // This is zero as long as the window manager has not framed the window yet, which is why
    // showHelp repeats the whole check a moment later.
    const QSize extra = frame.size() - window->size();   // the window manager's frame
    // Limits width and height separately. In an area of 1024 by 500 with a frame of 10 by 40, a
    // window of 640 by 520 becomes 640 by 460.
    const QSize fit = window->size().boundedTo(area.size() - extra);
    if (fit != window->size())
        window->resize(fit);
    // The rectangle was read before the resize; without the new size the test and the limits below
    // would work with the old one.
    frame.setSize(fit + extra);
    if (area.contains(frame))
        return;
    QPoint at = frame.topLeft();
    // right() is the last pixel inside the area, hence the + 1: with left 0, right 1023 and a
    // frame 650 wide, x may be at most 374, and the frame then covers 374 to 1023. The inner max
    // keeps the upper limit from falling below the lower one, which std::clamp requires.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    // move() places the outer frame's corner, not the content's, so the position has to come from
    // the frame rectangle as it does here.
    window->move(at);
}

} // namespace

QString helpTopicPage(const QString &topic)
{
    for (const TopicPage &t : TopicPages)
        if (topic.compare(QLatin1String(t.topic), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(t.page) + QStringLiteral(".html");
    // Only plain names make a file name: a topic never reaches outside the help folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    // The page files need lower-case names, or this fallback misses them where file names are
    // case-sensitive.
    return plain.match(topic).hasMatch() ? topic.toLower() + QStringLiteral(".html") : QString();
}

// Worked out afresh at each call, so a change of language counts from the next request for help
// on. The folder of the program's help file goes first; only when no such file is named does the
// language number choose between the two folders under the program's own directory.
QString currentHelpDirectory()
{
    const QString contents = zrv01::programHelpFile();
    if (!contents.isEmpty())
        return QFileInfo(contents).path();
    return programOwnDirectory() + (GLO_LANGUAGENO() == 2 ? QStringLiteral("/help/af") : QStringLiteral("/help/en"));
}

void installWindowHelp()
{
    // The handler asks for the folder when a topic arrives, not when it is installed; otherwise
    // help would stay in the language that was current at installation.
    rt::setHelpHandler([](const QString &topic) { (void)showHelpTopic(currentHelpDirectory(), topic); });
}

QWidget *showHelpTopic(const QString &directory, const QString &topic)
{
    const QString page = helpTopicPage(topic);
    // Covers both a topic that gives no page name and a page that this folder lacks, for instance
    // one not translated yet.
    if (page.isEmpty() || !QFileInfo::exists(directory + QLatin1Char('/') + page))
        return showHelp(directory, HelpPage::Contents);
    // Called first because it creates the window if need be and sets the folder for searching. It
    // also loads the contents page, so the topic's page must be set after it or it would be
    // replaced.
    QWidget *window = showHelp(directory, HelpPage::Contents);
    auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    browser->setSource(QUrl::fromLocalFile(directory + QLatin1Char('/') + page));
    return window;
}

// Null before help is first shown and again once the window has been closed and deleted, so
// callers must check the result and not keep it.
QWidget *helpWindow()
{
    return g_window;
}

// Builds the window or reuses the open one, then sets its texts, folder and page at every call, so
// an open window also follows a change of language or folder. The widget returned stays owned
// here: it deletes itself when closed and goes with the frame if it has one.
QWidget *showHelp(const QString &directory, HelpPage page)
{
    // The frame's own tool window: the window manager keeps it above the frame, also above a
    // maximised frame that the user clicks, for as long as it is open.
    QWidget *frame = rt::AppFrame::instance() ? rt::AppFrame::instance()->widget() : nullptr;
    // Without a frame there is nothing to stay above, so it becomes an ordinary window.
    const Qt::WindowFlags kind = frame ? Qt::Tool : Qt::Window;
    // The frame may have come or gone since the window was built, for example when help was opened
    // before the frame existed.
    if (g_window && g_window->parentWidget() != frame) {
        // A new parent hides a widget and can lose its place, so the position is kept and put
        // back; the show() further down makes it visible again.
        const QPoint at = g_window->pos();
        g_window->setParent(frame, kind);
        g_window->move(at);
    }
    if (!g_window) {
        auto *window = new QWidget(frame, kind);
        // Closing deletes the window with all its children, so search words and page history do
        // not last until the next opening.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("orvaHelp"));
        // The offset subtracted below, 320 by 260, is half of this size; change them together or
        // the window is no longer centred.
        window->resize(640, 520);
        // Placed in the middle of the screen's free area; the window manager may move it later.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - QPoint(320, 260));
        auto *layout = new QVBoxLayout(window);
        auto *search = new QLineEdit(window);
        // The object names are how later calls find these children again, here and in
        // showHelpTopic, so a name changed here must be changed there too.
        search->setObjectName(QStringLiteral("helpSearch"));
        auto *notFound = new QLabel(window);
        notFound->setObjectName(QStringLiteral("helpNotFound"));
        notFound->hide();
        auto *browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        // Links to web addresses are not handed to the desktop's browser.
        browser->setOpenExternalLinks(false);
        layout->addWidget(search);
        layout->addWidget(notFound);
        layout->addWidget(browser);
        // Enter finds the next place of the words, on this page or another; or says there is none.
        QObject::connect(search, &QLineEdit::returnPressed, browser, [search, browser, notFound] {
            const QString words = search->text().trimmed();
            // Blank input leaves the page and the message as they are.
            if (words.isEmpty())
                return;
            // Read from the browser at each search and not captured, because a later showHelp may
            // have set another folder on the same window.
            const QString directory = browser->searchPaths().value(0);
            const bool found = findHelp(browser, directory, words);
            notFound->setText(found ? QString()
                                    : inLanguage("No help page holds \"%1\".", "Geen hulpblad bevat \"%1\" nie.").arg(words));
            // Hidden again at the next hit, so a message from an earlier search does not linger.
            notFound->setVisible(!found);
        });
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
        g_window = window;
    }
    // Looked up by name because the local pointers above exist only in the call that built the
    // window.
    auto *browser = g_window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    auto *search = g_window->findChild<QLineEdit *>(QStringLiteral("helpSearch"));
    g_window->setWindowTitle(inLanguage("Orva Help", "Orva Hulp"));
    search->setPlaceholderText(inLanguage("Search for help on ...", "Soek hulp oor ..."));
    // Besides serving the search box, this is where the browser looks for files that a page names
    // by a relative path. It is set before the page loads so that its pictures resolve.
    browser->setSearchPaths({directory});
    const QString file = directory + QLatin1Char('/') + pageFile(page);
    // A missing file is named in the window itself, so an incomplete help folder shows which page
    // it lacks instead of a blank window.
    if (QFileInfo::exists(file))
        browser->setSource(QUrl::fromLocalFile(file));
    else
        browser->setPlainText(inLanguage("The help page %1 is missing.", "Die hulpblad %1 ontbreek.").arg(file));
    g_window->show();
    // Runs at once so that a small screen does not show an oversized window first, although the
    // frame's size may still be unknown.
    keepOnScreen(g_window);
    // Once the window manager has framed and placed it.
    QTimer::singleShot(100, g_window, [] {
        if (g_window)
            keepOnScreen(g_window);
    });
    // Needed for a window that is already open, perhaps behind others, where show() alone changes
    // nothing.
    g_window->raise();
    g_window->activateWindow();
    // Comes after the window is activated, so that the user can type the search words straight
    // away.
    if (page == HelpPage::Search)
        search->setFocus();
    return g_window;
}

} // namespace orva
