// The help of every window: each window family built so far has its page in both languages, F1
// and a Help button open the page of their window in the current language, and a topic without
// a page (or one that is not a plain name) shows the contents.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTest>
#include <QTextBrowser>

#include "base/services/kiestaal.h"
#include "main/datasets.h"
#include "main/editbankdetail.h"
#include "main/editdatasets.h"
#include "base/dictionary/sharedprocedures.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/other/otherwindows.h"
#include "deliveries/printouts/notewindows.h"
#include "deliveries/payments/paymentwindows.h"
#include "main/helpwindow.h"
#include "main/programstate.h"
#include "main/tests/mainfixture.h"
#include "masterdata/masterwindows.h"
#include "production/productionwindows.h"
#include "runtime/ui/help.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/hang.h"

namespace maintest {
namespace {

// Fixture for the help tests. One help window serves the whole program, so the tests read it
// through shownText() and must start without one left over from another test; TearDown() sees to
// that.
class HelpTest : public MainTest
{
protected:
    // Undoes what a test may have left in the program: the help window first, then the help
    // handler, and last the base fixture's own teardown. A test that opened no help passes through
    // here too, hence the null check.
    void TearDown() override
    {
        if (QWidget *w = orva::helpWindow())
            delete w;
        // The handler is program-wide state: left in place, it would still answer help requests in
        // tests that never asked for it.
        rt::setHelpHandler(nullptr);
        MainTest::TearDown();
    }

    // Plain text of the text browser inside the help window, without its HTML tags. With no help
    // window or no browser in it the result is an empty string, so a test can poll this before the
    // help has opened.
    static QString shownText()
    {
        auto *browser = orva::helpWindow() ? orva::helpWindow()->findChild<QTextBrowser *>() : nullptr;
        return browser ? browser->toPlainText() : QString();
    }
};

// Gathers topics from two sources, windows and typed names, and checks each for a page name and
// for a file of that name under both languages. The windows are made only to ask for their topic;
// they are never initialised or opened here.
TEST_F(HelpTest, EveryWindowFamilyHasItsPageInBothLanguages)
{
    using Make = std::unique_ptr<rt::Window> (*)();
    // Nothing collects these makers by itself: a new window is checked only once it is added to
    // this table. The makers fit one array because each takes no arguments and returns an owned
    // rt::Window.
    const Make windows[] = {
        zrv04::vatRatesWindow, zrv04::packStoresWindow, zrv04::paletTypesWindow, zrv04::pickersWindow,
        zrv04::programSpecsWindow, zrv04::suppliersWindow, zrv04::itemsWindow, zrv04::editItemsWindow,
        zrv04::selectBreakUpItemsWindow, zrv04::farmsWindow, zrv04::landsWindow, zrv04::unattachedLandsWindow,
        zrv04::editUnattachedLandsWindow, zrv04::agentsWindow, zrv04::editAgentsWindow,
        zrv04::agentDeliveryAddressWindow, zrv04::editDeliveryAddressWindow, zrv04::marketAccountsWindow,
        zrv04::editAccountsWindow, zrv04::selectAccountTypesWindow, zrv04::marketsWindow,
        zrv04::marketDeductionsWindow, zrv04::editMarketAccountsWindow, zrv04::cropsWindow, zrv04::editCropsWindow,
        zrv04::cropVarietiesWindow, zrv04::gradesWindow, zrv04::packCodesWindow, zrv04::editPackCodesWindow,
        zrv04::editCountsWindow, zrv04::unattachedGradesWindow, zrv04::editUnattachedGradesWindow,
        zrv04::unattachedVarietiesWindow, zrv04::editUnattachedVarietiesWindow, zrv04::transportersWindow,
        zrv04::editTransporterWindow, zrv04::transporterCostsWindow, zrv04::editTransporterCostsWindow,
        zrv04::maintainDNNotesWindow, zrv04::viewLandActionsWindow, zrv04::selectItemsWindow,
        zrv04::actionTypesWindow, zrv04::select4LandsWindow, orva::declareDataSets,
        orva::declareEditDataSets, orva::declareEditBankDetail, zrv05::deliveryNotesWindow,
        zrv05::editDeliveriesWindow, zrv05::editDeliveryDetailWindow, zrv05::editDeliveryPaletsWindow,
        zrv05::palletsReceivedWindow, zrv05::salesAdviceWindow, zrv05::prodSalesAdvicesWindow,
        zrv05::selectDeliveryNoteWindow, zrv05::exportDestroyedWindow, zrv05::exportRejectedWindow,
        zrv05::deliveryNoteNotesWindow, zrv05::editDeliveryNotesWindow, zrv05::viewDNBuiltPalletsWindow,
        zrv05::averagePricesWindow, zrv05::editAveragePricesWindow, zrv05::memoWordsWindow,
        zrv05::selectMemoLandsWindow, zrv05::selectMemoStoresWindow, zrv05::editMemoWordsWindow,
        zrv05::paymentsWindow, zrv05::editPayHeaderWindow, zrv05::editPayDeliveriesWindow,
        zrv05::editPayDeliveryDetailWindow, zrv05::selectDeliveriesWindow, zrv05::selectDeliveryDetailWindow,
        zrv05::editPaymentDeductionsWindow, zrv05::selectSalesAccountsWindow, zrv05::editSalesAccountsWindow,
        zrv05::deliveryNotePaymentsWindow,
        zrv06::buildPalletsWindow, zrv06::editPalletsWindow,
        zrv06::editMixedPalletsWindow, zrv06::addPalletsWindow, zrv06::addMixedPalletsWindow,
        zrv06::landActionsWindow, zrv06::editLandActionsWindow,
        zrv06::agentTargetsWindow, zrv06::editAgentTargetsWindow, zrv06::priceEvaluationsWindow,
        zrv06::readPriceEvaluationsWindow, zrv06::targetEvaluationsWindow, zrv06::readTargetEvaluationsWindow,
        zrv06::reconcileTransportWindow, zrv06::editReconWindow, zrv06::reconcileDeliveriesWindow,
    };
    // Topics given by name, since no entry of the table above supplies them here.
    QStringList topics = {QStringLiteral("Premiere"), QStringLiteral("PremiereGetData"), QStringLiteral("KIESTAAL"), QStringLiteral("Login"),
                          QStringLiteral("ChangePassword"), QStringLiteral("FirstSupervisor"),
                          QStringLiteral("Users"), QStringLiteral("EditUser"), QStringLiteral("Rights"),
                          QStringLiteral("PrnAgents"), QStringLiteral("PrintFarms"), QStringLiteral("PrintITems"),
                          QStringLiteral("PrintDeliveryCountWithNotes"), QStringLiteral("PrintDeliveryPallets"),
                          QStringLiteral("PrintSalesDetail1"), QStringLiteral("PrnPayments"),
                          QStringLiteral("PrnAccountTransactions"), QStringLiteral("PrnVATTransactions"),
                          QStringLiteral("PrnAgentDeliveryNotes"), QStringLiteral("PrnTransportDeliveries"),
                          QStringLiteral("PrnDeliveryDetail"), QStringLiteral("PrintSalesDetail"),
                          QStringLiteral("PrnPallets"), QStringLiteral("PrnActionAnalysis"),
                          QStringLiteral("PrnStoreAnalysis"), QStringLiteral("PrnPickAnalysis"),
                          QStringLiteral("PrnPackagingUsed")};
    // The window made here lives until the end of this statement; the list keeps its own QString
    // of the topic.
    for (Make make : windows)
        topics << rt::helpTopic(*make());
    const QString help = orva::programOwnDirectory() + QStringLiteral("/help/");
    for (const QString &topic : topics) {
        const QString page = orva::helpTopicPage(topic);
        // Must stop the test rather than carry on: with an empty page name the paths below would
        // be the language directories themselves, which exist, and both checks would pass without
        // a page. The two checks after it only record a failure, so one run lists all the missing
        // files.
        ASSERT_FALSE(page.isEmpty()) << topic.toStdString();
        EXPECT_TRUE(QFileInfo::exists(help + QStringLiteral("en/") + page)) << topic.toStdString();
        EXPECT_TRUE(QFileInfo::exists(help + QStringLiteral("af/") + page)) << topic.toStdString();
    }
}

// The help tells a saved report's file name as Save As proposes it, by the title the report
// prints, never by the program's own name for the report; and it names a form's buttons as the
// form shows them.
TEST_F(HelpTest, TheHelpNamesSavedFilesByTheirTitleAndButtonsAsTheFormShowsThem)
{
    const QString help = orva::programOwnDirectory() + QStringLiteral("/help/");
    // Matches a whole word that starts with Print or Prn and ends in a document extension:
    // "PrnPayments.pdf" is caught, "Payments.pdf" is not. The search runs over the raw HTML, so
    // names inside tags count as well.
    const QRegularExpression internalName(QStringLiteral("\\b(Print|Prn)\\w*\\.(pdf|xlsx|docx)\\b"));
    // A file that cannot be opened reads as empty text, which makes the check for the button name
    // in payments.html fail.
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Counts the pages of both languages together, for the check after the loops.
    int pages = 0;
    for (const char *language : {"en", "af"}) {
        const QDir dir(help + QString::fromLatin1(language));
        for (const QString &page : dir.entryList({QStringLiteral("*.html")})) {
            ++pages;
            const QRegularExpressionMatch m = internalName.match(read(dir.filePath(page)));
            EXPECT_FALSE(m.hasMatch()) << language << "/" << page.toStdString() << ": " << m.captured().toStdString();
        }
    }
    // A missing or empty directory lists no pages, and the loops would then pass without having
    // read anything. The total covers both languages: 60 pages in each give 120 and pass, 50 in
    // each give 100 and fail.
    EXPECT_GT(pages, 100);
    // The Afrikaans page must show the button's caption in bold as "Voeg by", and the other
    // wording, "Voeg in", may not occur anywhere on it.
    const QString payments = read(help + QStringLiteral("af/payments.html"));
    EXPECT_TRUE(payments.contains(QStringLiteral("<b>Voeg by</b>")));
    EXPECT_FALSE(payments.contains(QStringLiteral("Voeg in")));
}

TEST_F(HelpTest, UnknownOrUnsafeTopicsShowTheContents)
{
    const QString en = orva::programOwnDirectory() + QStringLiteral("/help/en");
    // A topic with path parts yields no page name at all, so it never becomes part of a file path.
    EXPECT_EQ(orva::helpTopicPage(QStringLiteral("../../etc/passwd")), QString());
    orva::showHelpTopic(en, QStringLiteral("../index"));
    EXPECT_TRUE(shownText().contains(QStringLiteral("Contents")));
    // A plain name this time, but one without a page; it too ends at the contents.
    orva::showHelpTopic(en, QStringLiteral("NoSuchWindow"));
    EXPECT_TRUE(shownText().contains(QStringLiteral("Contents")));
    // The counterpart: a known topic leads to its own page, whose text need not repeat the topic.
    // Lands is explained under "Farms and Lands".
    orva::showHelpTopic(en, QStringLiteral("Lands"));
    EXPECT_TRUE(shownText().contains(QStringLiteral("Farms and Lands")));
}

// Opens the same window three times: with F1 in language 1 (English), with F1 in language 2
// (Afrikaans) and with the Help button in language 2. The page's title in that language tells
// whether the right page came up.
TEST_F(HelpTest, F1AndTheHelpButtonOpenTheWindowsPageInTheCurrentLanguage)
{
    orva::installWindowHelp();
    struct Case
    {
        int language;
        bool button;
        const char *title;
    };
    for (const Case c : {Case{1, false, "VAT Rates"}, Case{2, false, "BTW-koerse"}, Case{2, true, "BTW-koerse"}}) {
        // Set before the window is made and its help asked for, so that both belong to this case's
        // language.
        GLO_LANGUAGENO() = qint16(c.language);
        (void)SETCONTROLFILES();
        // The last two cases expect the same title. Were the help window of the second still
        // there, the third would pass even if its button did nothing.
        if (QWidget *w = orva::helpWindow())
            delete w;
        std::unique_ptr<rt::Window> window = zrv04::vatRatesWindow();
        (void)rt::ProcedureThreads::start([&] {
            // A failed ASSERT inside the lambda leaves the lambda, not the test; the wait for the
            // window to open is what then notices.
            ASSERT_TRUE(window->init());
            window->ask();
        });
        // The QTRY macros keep the event loop turning between tries, so the window can open, paint
        // and close while the test waits, up to HangMs.
        QTRY_VERIFY_WITH_TIMEOUT(window->isOpen(), rt::test::HangMs);
        // The button is looked up by its name, while F1 goes to the window's control number 1, as
        // if the user were working there.
        if (c.button)
            QTest::mouseClick(window->controlWidget(window->number(QStringLiteral("?Help"))), Qt::LeftButton);
        else
            QTest::keyClick(window->controlWidget(1), Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(shownText().contains(QString::fromUtf8(c.title)), rt::test::HangMs);
        window->post(rt::Event::CloseWindow);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isOpen(), rt::test::HangMs);
        // The procedure's lambda holds the local window by reference, and the window is destroyed
        // at the end of this pass. The procedure must therefore have finished first; a closed
        // window alone does not show that.
        QTRY_COMPARE_WITH_TIMEOUT(rt::ProcedureThreads::runningCount(), 0, rt::test::HangMs);
    }
}

// The update forms that have a Help button, and the choose-language window, carry it after their
// other buttons; a click opens their family's page.
TEST_F(HelpTest, TheHelpButtonOfFormsAndTheLanguageWindowOpensTheirPage)
{
    orva::installWindowHelp();
    GLO_LANGUAGENO() = 1;
    (void)SETCONTROLFILES();
    using Make = std::unique_ptr<rt::Window> (*)();
    // Pairs each maker with text its help page must show. Forms of one family share a page:
    // editAgentsWindow and editDeliveryAddressWindow both lead to "Agents". The language window is
    // wrapped in a lambda without captures, which converts to the same function pointer type as
    // the other makers.
    const struct
    {
        Make make;
        const char *page;
    } cases[] = {
        {zrv04::editAgentsWindow, "Agents"},
        {zrv04::editDeliveryAddressWindow, "Agents"},
        {zrv04::editItemsWindow, "Stock Items"},
        {zrv04::editPackCodesWindow, "Pack Codes"},
        {zrv04::editAccountsWindow, "Markets"},
        {zrv04::editMarketAccountsWindow, "Markets"},
        {[]() -> std::unique_ptr<rt::Window> { return std::make_unique<zrv01::KiesTaalWindow>(); }, "Choose Language"},
    };
    for (const auto &c : cases) {
        // Neighbouring cases may expect the same page, so the help of the previous one has to go
        // before the next click.
        if (QWidget *w = orva::helpWindow())
            delete w;
        std::unique_ptr<rt::Window> window = c.make();
        // Adds the form's name to any failure in this pass, as the checks themselves look alike
        // for all the forms.
        SCOPED_TRACE(window->procedureName().toStdString());
        const int help = window->number(QStringLiteral("?Help"));
        // Help must be the last control by number, checked before the window opens. A control
        // added after it in one of these forms fails here.
        ASSERT_EQ(help, window->lastControl());
        (void)rt::ProcedureThreads::start([&] {
            ASSERT_TRUE(window->init());
            window->ask();
        });
        QTRY_VERIFY_WITH_TIMEOUT(window->isOpen(), rt::test::HangMs);
        QTest::mouseClick(window->controlWidget(help), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownText().contains(QString::fromUtf8(c.page)), rt::test::HangMs);
        EXPECT_TRUE(window->isOpen());   // the form stays open behind its help
        window->post(rt::Event::CloseWindow);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isOpen(), rt::test::HangMs);
        QTRY_COMPARE_WITH_TIMEOUT(rt::ProcedureThreads::runningCount(), 0, rt::test::HangMs);
    }
}

} // namespace
} // namespace maintest
