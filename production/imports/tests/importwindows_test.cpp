// The import windows offscreen, driven as a user drives them: the package window unpacks the
// market-data package and opens the sales browse, Import reads "_Sales" through the file dialog,
// the rows map to the own codes learned before, and Transfer turns them into sales advices and
// clears them; Zap asks first; the payment browse shows each service's nett sales.
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QPointer>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "allocations.h"
#include "masterdatafixture.h"
#include "readerfiles.h"
#include "production/imports/importfile.h"
#include "production/imports/importprocedures.h"
#include "production/imports/filereader.h"
#include "production/imports/importwindows.h"
#include "production/imports/paymentmapping.h"
#include "production/imports/paymentprocedures.h"
#include "production/imports/paymentreader.h"
#include "production/imports/paymenttransfer.h"
#include "production/imports/palletprocedures.h"
#include "production/imports/salesreader.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/core/yield.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/report/progresswindow.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/window.h"
#include "runtime/zip/ziparchive.h"

using mdtest::setText;
using mdtest::text;
namespace desktop = rt::test::desktop;

namespace {

const QString saleLine = QStringLiteral(
    "\"1\",x,\"2023-03-25\",10,a,b,100.00,PR01 D1,JHB,Jhb Agents,APPLES,GOLDEN,CLASS1,CARTON,LOOSE");

// Master records, a delivery note with one line, the mapping of the sale's texts and the
// subscriber id; written on the procedure thread that runs the windows.
void prepareData(bool learned = true)
{
    ASSERT_TRUE(ACCESS_MrMark().open());
    ACCESS_MrMark().file().clearBuffer();
    MARK().MarketNumber = 3;
    setText(MARK().MarketCode, "JHB");
    ASSERT_TRUE(ACCESS_MrMark().file().add());
    ACCESS_MrMark().close();
    ASSERT_TRUE(ACCESS_MrCrop().open());
    ACCESS_MrCrop().file().clearBuffer();
    CROP().CropNumber = 1;
    setText(CROP().CropCode, "AP");
    ASSERT_TRUE(ACCESS_MrCrop().file().add());
    ACCESS_MrCrop().close();
    ASSERT_TRUE(ACCESS_MrPack().open());
    ACCESS_MrPack().file().clearBuffer();
    PACK().PackNumber = 4;
    setText(PACK().PackCode, "CTN");
    setText(PACK().CropCode, "AP");
    ASSERT_TRUE(ACCESS_MrPack().file().add());
    ACCESS_MrPack().close();

    ASSERT_TRUE(ACCESS_MrDelNH().open());
    ASSERT_TRUE(ACCESS_MrDelND().open());
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, "D1");
    DELNH().MarketNumber = 3;
    DELNH().AgentNumber = 5;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    ACCESS_MrDelND().primeRecord();
    DELND().HAutoNumber = DELNH().HAutoNumber;
    DELND().QtyLoaded = 10;
    DELND().CropNumber = 1;
    DELND().GradeNumber = 2;
    DELND().PackNumber = 4;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    ACCESS_MrDelND().close();
    ACCESS_MrDelNH().close();

    ASSERT_TRUE(ACCESS_QzA92().open());
    if (!learned) {
        ACCESS_QzA92().close();
        return;
    }
    ACCESS_QzA92().file().clearBuffer();
    setText(A92().MarketCode, "JHB");
    setText(A92().Product, "APPLES");
    setText(A92().Variety, "GOLDEN");
    setText(A92().Class, "CLASS1");
    setText(A92().ContainerCode, "CARTON - LOOSE");
    setText(A92().AgentCode, "Jhb Agents");
    setText(A92().GoodsRecNumber, "");
    A92().MarketNumber = 3;
    A92().AgentNumber = 5;
    A92().CropNumber = 1;
    A92().GradeNumber = 2;
    A92().PackNumber = 4;
    ASSERT_TRUE(ACCESS_QzA92().file().add());
    ACCESS_QzA92().close();

    ASSERT_TRUE(ACCESS_MrSpec().open());
    ACCESS_MrSpec().file().clearBuffer();
    setText(RSPEC().VuvuVadDataDirectory, "ID1");
    ASSERT_TRUE(ACCESS_MrSpec().file().add());
    ACCESS_MrSpec().close();
}

// Complete default accounts ("ACC1" for every kind), so that staged payment lines are linked
// without the form.
void writeDefaultAccounts()
{
    ASSERT_TRUE(ACCESS_QzA94().open());
    QzA94Record defaults = zrv06::imports::readDefaults();
    for (char *code : zrv06::imports::defaultAccounts(defaults))
        std::memcpy(code, "ACC1", 4);
    ASSERT_TRUE(zrv06::imports::writeDefaults(defaults));
    ACCESS_QzA94().close();
}

// The subscriber's package with the one sale, in the data set's folder.
void writePackage()
{
    QTemporaryDir sources;
    QFile text(sources.filePath("_ID1"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(("=== START _sales\r\n" + saleLine + "\r\n=== END _sales\r\n").toUtf8());
    text.close();
    QString error;
    ASSERT_TRUE(rt::zip::writeArchive(QDir::current().filePath("ID1.zip"), {{"_ID1", text.fileName()}}, &error));
}

// Between the test and a pass's procedure: the pass's files are open, and the other station holds
// its lock.
std::atomic<bool> s_ready, s_go;
void awaitOtherStation()
{
    s_ready = true;
    while (!s_go)
        rt::yieldProcedureThread();
}

class ImportWindows : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"TechnoFreshImports", "1"}, {"ImportVuvuVad", "1111"}, {"ImportPayData", "1111"},
               {"ImportAgritelPayData", "1111"}, {"PallTrackImport", "1"}});
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) { m_windows.push_back({&w, w.widget()}); });
    }

    // The open window with this caption, or nullptr.
    rt::Window *open(const QString &caption) const
    {
        for (const auto &[w, widget] : m_windows)
            if (widget && widget->isVisible() && w->caption() == caption)
                return w;
        return nullptr;
    }
    rt::Window *waitWindow(const QString &caption)
    {
        rt::Window *found = nullptr;
        waitFor([&] { return (found = open(caption)) != nullptr; });
        return found;
    }
    static QFileDialog *fileDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    static void press(rt::Window *w, const char *useName) { w->post(rt::Event::Accepted, w->number(QString::fromLatin1(useName))); }
    // The package window over the prepared data and the package, OK pressed with the sales box
    // ticked; nullptr when it did not come as a user meets it.
    rt::Window *importPackageSales()
    {
        writePackage();
        start([] {
            prepareData();
            TECHNOFRESHIMPORTS();
        });
        rt::Window *package = waitWindow(QStringLiteral("TechnoFresh Imports"));
        if (!package)
            return nullptr;
        package->setValue(1, true);
        package->post(rt::Event::Accepted, 1);
        if (!waitFor([&] { return !package->isEnabled(2); }))   // one box at a time
            return nullptr;
        press(package, "?OK");
        return package;
    }

    // Another station takes its write lock once `run` (a pass's procedure, its files opened first)
    // calls awaitOtherStation(), and holds it longer than a batch waits for it: the pass, its
    // progress window captioned `caption`, waits and tries again, tells nothing of a lock, and
    // ends with `rows` rows done (`done`) once the lock is free. `stage` prepares the rows.
    void passMeetsALock(const char *caption, int rows, void (*stage)(int rows), void (*run)(), qint64 (*done)())
    {
        mdtest::MessageBoxes boxes;
        start([stage, rows] { stage(rows); });
        ASSERT_TRUE(waitEnded());
        ASSERT_TRUE(ACCESS_QzA91().open());
        const QByteArray database = QFile::encodeName(ACCESS_QzA91().file().databasePath());
        ACCESS_QzA91().close();
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(database.constData(), &other), SQLITE_OK);
        s_ready = s_go = false;
        m_ended = false;   // the procedure that staged the rows has ended; this one has not
        start(run);
        ASSERT_TRUE(waitFor([] { return s_ready.load(); }));
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        s_go = true;
        // Longer than a batch's wait for the lock (a second): the pass is still at work.
        QTest::qWait(1500);
        EXPECT_EQ(boxes.count(), 0) << boxes.shown().join("/").toStdString();
        EXPECT_TRUE(open(QString::fromLatin1(caption)));
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(boxes.count(), 0) << boxes.shown().join("/").toStdString();
        EXPECT_EQ(done(), rows);
    }

    std::vector<std::pair<rt::Window *, QPointer<QWidget>>> m_windows;
};

TEST_F(ImportWindows, APackageSaleIsImportedMappedAndTransferredIntoAnAdvice)
{
    mdtest::MessageBoxes boxes;
    rt::Window *package = importPackageSales();
    ASSERT_TRUE(package);

    rt::Window *browse = waitWindow(QStringLiteral("Import TechnoFresh Sales Data"));
    ASSERT_TRUE(browse);
    EXPECT_TRUE(QFile::exists(QDir::current().filePath("_Sales")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("ID1.zip")));
    EXPECT_EQ(browse->rowCount(1), 0);
    EXPECT_FALSE(browse->isEnabled(browse->number("?Zap")));

    press(browse, "?Import");
    ASSERT_TRUE(waitFor([] { return fileDialog() != nullptr; }));
    // The name typed into the dialog and Enter, as a user chooses it.
    auto *name = fileDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    rt::test::typeInto(name, QDir::current().filePath("_Sales"));
    rt::test::pressIn(name, Qt::Key_Return);
    rt::Window *reader = waitWindow(QStringLiteral("Import TechnoFresh Electronic Sales Data"));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) == 1; })) << reader->value(3).toString().toStdString() << " rows " << reader->rowCount(4) << " boxes " << boxes.shown().join("/").toStdString();
    // The file's lines, wider than the window, scroll sideways within it.
    EXPECT_LE(reader->controlWidget(4)->geometry().right(), reader->widget()->width());
    press(reader, "?UPDATETRAN");

    // Mapped to the own codes learned before, without the form.
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) == 1 && !open(QStringLiteral("Import TechnoFresh Electronic Sales Data")); }));
    const QStringList row = browse->displayedRow(1, 1);
    ASSERT_GE(row.size(), 11);
    EXPECT_EQ(row.at(0), "JHB");
    EXPECT_EQ(row.at(2), "AP");
    EXPECT_EQ(row.at(5), "CTN");
    EXPECT_EQ(row.at(6), "D1");
    EXPECT_EQ(row.at(10).trimmed(), "10.00");
    EXPECT_TRUE(browse->isHidden(browse->number("?Probable")));   // every row names its note
    EXPECT_TRUE(QFile::exists(QDir::current().filePath("_Sales.his")));

    press(browse, "?Transfer");
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) == 0; }));
    EXPECT_FALSE(browse->isEnabled(browse->number("?Transfer")));
    press(browse, "?Close");
    ASSERT_TRUE(waitFor([&] { return !open(QStringLiteral("Import TechnoFresh Sales Data")); }));
    press(package, "?Cancel");
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(ACCESS_MrSAdv().open());
    ACCESS_MrSAdv().file().set(-1);
    ASSERT_TRUE(ACCESS_MrSAdv().next());
    const double sold = SADV().QtySold, income = SADV().SalesIncome;
    EXPECT_DOUBLE_EQ(sold, 10);
    EXPECT_DOUBLE_EQ(income, 100);
    ACCESS_MrSAdv().close();
    EXPECT_EQ(records(ACCESS_QzA91()), 0);
}

// In the frame, the sales browse is in front once the sales file is read, with the package window
// it was opened from behind it: the reader's progress window and the reader itself hand the front
// back as they go, also after the message that tells how many lines were read.
TEST_F(ImportWindows, TheSalesBrowseStaysInFrontOfThePackageWindowAfterTheFileIsRead)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    ASSERT_TRUE(waitFor([&] { return desktop::hasKeys(frame.widget()); }));
    auto *area = frame.widget()->findChild<QMdiArea *>();
    ASSERT_TRUE(area);
    auto subOf = [](rt::Window *w) { return w && w->widget() ? qobject_cast<QMdiSubWindow *>(w->widget()->parentWidget()) : nullptr; };
    // Whether the user sees the widget at its middle: on a real X server, a window going (a box,
    // the file chooser) stands over it until the window manager has taken it away.
    const auto seen = [](QWidget *widget) {
        return !desktop::real() || QApplication::widgetAt(widget->mapToGlobal(widget->rect().center())) == widget;
    };
    const auto click = [](rt::Window *w, const char *useName) { desktop::click(w->controlWidget(w->number(QString::fromLatin1(useName)))); };
    // Each box is answered as the user answers it: Enter, once it is up with the keys.
    mdtest::MessageBoxes boxes;
    boxes.setAnswering(false);
    const auto answered = [&boxes] {
        QPointer<QMessageBox> box;
        if (!waitFor([&] {
                box = rt::test::messageBox();
                return boxes.count() > 0 && box && desktop::hasKeys(box);
            }))
            return false;
        desktop::key(Qt::Key_Return);
        return waitFor([&] { return !box || !box->isVisible(); });
    };

    writePackage();
    start([] {
        prepareData();
        TECHNOFRESHIMPORTS();
    });
    rt::Window *package = waitWindow(QStringLiteral("TechnoFresh Imports"));
    ASSERT_TRUE(package);
    ASSERT_TRUE(subOf(package));
    auto *sales = qobject_cast<QCheckBox *>(package->controlWidget(package->number(QStringLiteral("?LOC:SALES"))));
    ASSERT_TRUE(sales);
    QStyleOptionButton tick;
    tick.initFrom(sales);
    desktop::click(sales, sales->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &tick, sales).center());
    ASSERT_TRUE(waitFor([&] { return !package->isEnabled(package->number(QStringLiteral("?LOC:PAYMENTS"))); }));   // one box at a time
    click(package, "?OK");
    rt::Window *browse = waitWindow(QStringLiteral("Import TechnoFresh Sales Data"));
    ASSERT_TRUE(browse);
    click(browse, "?Import");
    ASSERT_TRUE(waitFor([] { return fileDialog() != nullptr && desktop::hasKeys(fileDialog()); }));
    // The chooser's own completion list makes typing into it unreliable under a window manager:
    // the chooser is left with Escape and the name typed into the reader's field instead.
    desktop::key(Qt::Key_Escape);
    rt::Window *reader = waitWindow(QStringLiteral("Import TechnoFresh Electronic Sales Data"));
    ASSERT_TRUE(reader);
    QWidget *name = reader->controlWidget(reader->number(QStringLiteral("?LOC:FILENAME")));
    // The chooser gone as the user sees it: the window manager has taken it off the entry.
    ASSERT_TRUE(waitFor([&] { return fileDialog() == nullptr && seen(name); }));
    desktop::click(name);
    ASSERT_TRUE(waitFor([&] { return name->hasFocus() && desktop::hasKeys(name); }));
    desktop::type(QDir::current().filePath("_Sales"));
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) == 1; }));
    ASSERT_TRUE(waitFor([&] { return area->activeSubWindow() == subOf(reader); }));
    ASSERT_EQ(boxes.count(), 0) << boxes.shown().join("/").toStdString();
    const QPointer<QWidget> readerWidget = reader->widget();
    click(reader, "?UPDATETRAN");
    // How many lines were read.
    ASSERT_TRUE(answered()) << boxes.shown().join("/").toStdString();
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) == 1 && !open(QStringLiteral("Import TechnoFresh Electronic Sales Data")); }));
    ASSERT_TRUE(waitFor([&] { return area->activeSubWindow() == subOf(browse); }))
        << "in front: " << (area->activeSubWindow() ? area->activeSubWindow()->windowTitle().toStdString() : "none");
    // The reader gone, and whatever its going set off in the browse handled.
    ASSERT_TRUE(waitFor([&] { return readerWidget.isNull(); }));
    ASSERT_TRUE(drain(browse));
    EXPECT_EQ(area->activeSubWindow(), subOf(browse));
    EXPECT_EQ(QApplication::activeWindow(), frame.widget());

    ASSERT_TRUE(waitFor([&] { return seen(browse->controlWidget(browse->number(QStringLiteral("?Close")))); }));
    click(browse, "?Close");
    ASSERT_TRUE(waitFor([&] { return !open(QStringLiteral("Import TechnoFresh Sales Data")); }));
    click(package, "?Cancel");
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(boxes.count(), 1) << boxes.shown().join("/").toStdString();
}

// Staged rows are listed a page at a time, however many there are: 300 rows fill one page of the
// list, not 300 items. Rows transferred already (left by a Transfer stopped before its clean-up)
// are grey and leave Transfer usable, and the note-number column shows a number of ten
// characters whole.
TEST_F(ImportWindows, TheSalesBrowseListsAPageOfRowsPostedOnesGreyAndTheNoteNumberWhole)
{
    start([] {
        prepareData();
        ASSERT_TRUE(ACCESS_QzA91().open());
        QString reason;
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(zrv06::imports::parseSalesLine(zrv06::imports::MarketService::TechnoFresh,
                                                       QString(saleLine).replace(QStringLiteral("PR01 D1"), QStringLiteral("PR01 DN00000012")),
                                                       &A91(), &reason));
            A91().Posted = i % 2 == 0 ? 1 : 0;
            ASSERT_TRUE(ACCESS_QzA91().file().add());
        }
        ACCESS_QzA91().close();
        IMPORTVUVUVAD();
    });
    rt::Window *browse = waitWindow(QStringLiteral("Import TechnoFresh Sales Data"));
    ASSERT_TRUE(browse);
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) > 0; }));
    EXPECT_LT(browse->rowCount(1), 100);
    EXPECT_EQ(browse->displayedRow(1, 1).value(6).trimmed(), "DN00000012");

    const auto format = rt::ListFormat::parse(browse->format(1));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->colourOf(browse->row(1, 1), 0, 0), 0x808080);   // posted
    EXPECT_EQ(format->colourOf(browse->row(1, 2), 0, 0), -1);
    EXPECT_EQ(browse->value(1).toInt(), 1);
    EXPECT_TRUE(browse->isEnabled(browse->number("?Transfer")));

    auto *tree = qobject_cast<QTreeWidget *>(browse->controlWidget(1));
    ASSERT_TRUE(tree);
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    EXPECT_GE(tree->header()->sectionSize(6), tree->fontMetrics().horizontalAdvance(QStringLiteral("DN00000012")) + 2 * margin
                                                  + rt::dialogunits::toPixelsX(2, tree->font()));

    // The page fills the list, also once the window is made taller.
    const auto filled = [tree] {
        const int rows = tree->topLevelItemCount();
        const int height = rows > 0 ? tree->visualItemRect(tree->topLevelItem(0)).height() : 1;
        return rows > 0 && rows * height >= tree->viewport()->height() - height;
    };
    EXPECT_TRUE(waitFor(filled)) << tree->topLevelItemCount() << " rows in " << tree->viewport()->height() << " pixels";
    QWidget *frame = browse->widget()->window();
    frame->resize(frame->width(), frame->height() * 2);
    EXPECT_TRUE(waitFor(filled)) << tree->topLevelItemCount() << " rows in " << tree->viewport()->height() << " pixels";
    press(browse, "?Close");
    ASSERT_TRUE(waitEnded());
}

TEST_F(ImportWindows, TheMappingFormMapsARowAndItsTextsMapTheNextRowWithoutIt)
{
    start([] {
        prepareData(false);   // nothing learned yet
        ASSERT_TRUE(ACCESS_QzA91().open());
        QString reason;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(zrv06::imports::parseSalesLine(zrv06::imports::MarketService::TechnoFresh, saleLine, &A91(), &reason));
            ASSERT_TRUE(ACCESS_QzA91().file().add());
        }
        ACCESS_QzA91().close();
        UPDATEIMPORTS();
    });
    rt::Window *form = waitWindow(QStringLiteral("Changing a Record (The Imported sales data)"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->value(4).toString().trimmed(), "JHB");   // the row's own texts are shown
    EXPECT_EQ(form->value(40).toString().trimmed(), "D1");
    // The own codes typed, each taken when its entry is left.
    const struct { int entry; const char *code; } typed[] = {{5, "JHB"}, {15, "AP"}, {30, "CTN"}};
    for (const auto &t : typed) {
        auto *entry = qobject_cast<QLineEdit *>(form->controlWidget(t.entry));
        ASSERT_TRUE(entry) << t.entry;
        rt::test::typeInto(entry, QString::fromLatin1(t.code));
        rt::test::pressIn(entry, Qt::Key_Tab);
        rt::test::pump();
    }
    press(form, "?OK");
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(m_opened, 2);   // the progress window and the form once: nothing for the second row

    ASSERT_TRUE(ACCESS_QzA91().open());
    ACCESS_QzA91().file().set(-1);
    int rows = 0;
    while (ACCESS_QzA91().next()) {
        ++rows;
        const quint32 market = A91().MarketNumber, crop = A91().CropNumber, pack = A91().PackNumber;
        EXPECT_EQ(market, 3u);
        EXPECT_EQ(crop, 1u);
        EXPECT_EQ(pack, 4u);
    }
    ACCESS_QzA91().close();
    EXPECT_EQ(rows, 2);
}

// Linking the staged rows to their own codes stopped with Cancel says how many rows still lack
// them (the rows the pass had not reached; each batch it had reached is whole).
TEST_F(ImportWindows, ACancelledLinkingSaysHowManyRowsStillLackTheirCodes)
{
    constexpr int rows = 3 * zrv06::imports::MappingBatchRows;
    mdtest::MessageBoxes boxes;
    start([] {
        prepareData();
        ASSERT_TRUE(ACCESS_QzA91().open());
        QString reason;
        for (int i = 0; i < rows; ++i) {
            ASSERT_TRUE(zrv06::imports::parseSalesLine(zrv06::imports::MarketService::TechnoFresh, saleLine, &A91(), &reason));
            ASSERT_TRUE(ACCESS_QzA91().file().add());
        }
        ACCESS_QzA91().close();
        UPDATEIMPORTS();
    });
    rt::Window *progress = waitWindow(QStringLiteral("Link Imports to Own Data"));
    ASSERT_TRUE(progress);
    press(progress, "?Cancel");
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(ACCESS_QzA91().open());
    int lacking = 0;
    ACCESS_QzA91().file().set(-1);
    while (ACCESS_QzA91().next())
        lacking += A91().CropNumber == 0 ? 1 : 0;
    ACCESS_QzA91().close();
    EXPECT_EQ(lacking % zrv06::imports::MappingBatchRows, 0);
    EXPECT_GT(lacking, 0);
    EXPECT_EQ(boxes.shown().constFirst().toStdString(), QStringLiteral("Link Imports to Own Data: Linking to own data was cancelled.\n"
                                                         "%1 staged lines still lack their own codes.")
                                              .arg(lacking).toStdString());
}

// The staged sales rows of `rows` lines like saleLine: the first `mapped` with the own numbers
// their learned combination gives (as far as a linking got), the rest without them; then
// `noteless` rows of a note the data set lacks.
void stageSales(int rows, int mapped, int noteless = 0)
{
    ASSERT_TRUE(ACCESS_QzA91().open());
    QString reason;
    for (int i = 0; i < rows + noteless; ++i) {
        const QString line = i < rows ? saleLine : QString(saleLine).replace(QStringLiteral("PR01 D1"), QStringLiteral("PR01 D9"));
        ASSERT_TRUE(zrv06::imports::parseSalesLine(zrv06::imports::MarketService::TechnoFresh, line, &A91(), &reason));
        if (i < mapped) {
            A91().MarketNumber = 3;
            A91().AgentNumber = 5;
            A91().CropNumber = 1;
            A91().GradeNumber = 2;
            A91().PackNumber = 4;
        }
        ASSERT_TRUE(ACCESS_QzA91().file().add());
    }
    ACCESS_QzA91().close();
}

// A linking killed half-way leaves rows without their codes: Transfer links them first and
// transfers every row it can, and what went wrong with the rows (here every row after the first
// sells more than the note's line loaded, and two rows name a note the data set lacks) comes in
// one message, not a box a row.
TEST_F(ImportWindows, ATransferLinksTheRowsAStoppedLinkingLeftAndTellsItsWarningsInOneMessage)
{
    constexpr int rows = 3 * zrv06::imports::MappingBatchRows;
    mdtest::MessageBoxes boxes;
    start([] {
        prepareData();
        stageSales(rows, rows / 2, 2);
        IMPORTVUVUVAD();
    });
    rt::Window *browse = waitWindow(QStringLiteral("Import TechnoFresh Sales Data"));
    ASSERT_TRUE(browse);
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) > 0; }));
    press(browse, "?Transfer");
    ASSERT_TRUE(waitFor([&] { return boxes.count() > 0 && browse->rowCount(1) == 2; }))
        << boxes.count() << " boxes, " << browse->rowCount(1) << " rows";
    settle();
    ASSERT_EQ(boxes.count(), 1) << boxes.shown().mid(0, 3).join("/").toStdString();
    EXPECT_EQ(boxes.shown().constFirst().toStdString(),
              QStringLiteral("Transfer Imported data: The Transfer gave %1 warnings:\n"
                             "Warning! Please check on this delivery: %2\n"
                             "Warning! Missing data: 2\n\n"
                             "Warning! Please check on this delivery (%2)\n"
                             "Problems on Delivery # D1\nMore sold and destroyed than was loaded ...\n\n"
                             "Warning! Missing data (2)\n"
                             "Cannot find delivery note # D9")
                  .arg(rows + 1)
                  .arg(rows - 1)
                  .toStdString());
    press(browse, "?Close");
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrSAdv()), rows);
    // The two rows left are linked, waiting for their note.
    ASSERT_TRUE(ACCESS_QzA91().open());
    ACCESS_QzA91().file().set(-1);
    int left = 0;
    while (ACCESS_QzA91().next()) {
        ++left;
        const quint32 crop = A91().CropNumber;
        const int posted = A91().Posted;
        EXPECT_EQ(crop, 1u);
        EXPECT_EQ(posted, 0);
    }
    ACCESS_QzA91().close();
    EXPECT_EQ(left, 2);
}

// Note D1 of agent 5, the default accounts, and `lines` staged payment lines of the note without
// their accounts.
void stagePayments(int lines)
{
    ASSERT_TRUE(ACCESS_MrDelNH().open());
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, "D1");
    DELNH().AgentNumber = 5;
    DELNH().TotalSales = 1000.0 * lines;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    ACCESS_MrDelNH().close();
    writeDefaultAccounts();
    ASSERT_TRUE(ACCESS_QzA93().open());
    QString reason;
    const QString line = QStringLiteral("1,x,\"2021-03-05\",y,1000.00,140.00,800.00,10.00,1.40,0,0,0,0,0,0,0,0,0,0,0,0,0,0,PR01 D1");
    for (int i = 0; i < lines; ++i) {
        ASSERT_TRUE(zrv06::imports::parsePaymentLine(zrv06::imports::MarketService::TechnoFresh, line, &A93(), &reason));
        ASSERT_TRUE(ACCESS_QzA93().file().add());
    }
    ACCESS_QzA93().close();
}

// Another station holds its write lock longer than a batch waits for it: the linking's batch
// waits and tries again, and the pass ends with every row linked and nothing said of a lock.
TEST_F(ImportWindows, ALinkingBatchThatMeetsAnotherStationsLockWaitsAndTriesAgain)
{
    passMeetsALock(
        "Link Imports to Own Data", 2 * zrv06::imports::MappingBatchRows,
        [](int rows) {
            prepareData();
            stageSales(rows, 0);
        },
        [] {
            ASSERT_TRUE(RELATE_QzA91().open());
            ASSERT_TRUE(RELATE_QzA92().open());
            awaitOtherStation();
            UPDATEIMPORTS();
            RELATE_QzA92().close();
            RELATE_QzA91().close();
        },
        []() -> qint64 {
            qint64 linked = 0;
            if (ACCESS_QzA91().open()) {
                ACCESS_QzA91().file().set(-1);
                while (ACCESS_QzA91().next())
                    linked += A91().CropNumber == 1 ? 1 : 0;
                ACCESS_QzA91().close();
            }
            return linked;
        });
}

// The same for the payment Transfer's batches: every line becomes its payment.
TEST_F(ImportWindows, APaymentTransferBatchThatMeetsAnotherStationsLockWaitsAndTriesAgain)
{
    passMeetsALock(
        "Transfer Imported data", 2 * zrv06::imports::PaymentBatchRows,
        [](int rows) {
            stagePayments(rows);
            UPDATEPAYMENTS();
        },
        [] {
            ASSERT_TRUE(RELATE_QzA93().open());
            ASSERT_FALSE(zrv06::imports::paymentTransferFiles().empty());
            awaitOtherStation();
            TRANSFERPAYDATA();
            RELATE_QzA93().close();
        },
        [] { return records(ACCESS_MrPayH()); });
}

// Choosing a file lists its lines as the import reads them, without a buffer of the file's limit
// for each line (which made a long file take minutes); a reader window opened again starts with
// an empty list, not the lines of the file shown before.
TEST_F(ImportWindows, AChosenFileIsListedWithoutABufferOfTheFileLimitPerLineAndNotShownAgain)
{
    const QString path = QDir::current().filePath(QStringLiteral("season_sales"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 3000; ++i)
            f.write(saleLine.toUtf8() + "\r\n");
    }
    start([] {
        prepareData();
        TRANIMPORT();
        TRANIMPORT();
    });
    const QString caption = QStringLiteral("Import TechnoFresh Electronic Sales Data");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(waitFor([] { return fileDialog() != nullptr; }));
        QMetaObject::invokeMethod(fileDialog(), "reject");
        rt::Window *reader = waitWindow(caption);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(waitFor([] { return fileDialog() == nullptr; }));
        settle();
        if (round == 1) {
            EXPECT_EQ(reader->value(3).toString(), QString());
            EXPECT_EQ(reader->rowCount(4), 0);
            press(reader, "?CANCEL");
            break;
        }
        {
            const importtest::AllocationCount allocations;
            reader->setValue(3, path);
            reader->post(rt::Event::Accepted, 3);
            ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) > 0; }));
            settle();
            EXPECT_LT(allocations.largest(), size_t(zrv06::imports::MaxImportFileBytes / 4));
        }
        EXPECT_EQ(reader->displayedRow(4, 1).value(0), saleLine);
        press(reader, "?CANCEL");   // the second window comes up with its file dialog
    }
    ASSERT_TRUE(waitEnded());
}

// The reader window answers while it lists a long file, in Afrikaans: Ctrl+End pressed as its first
// page shows is answered at once, before the last line is listed, and is kept (once every line is
// in, the last one is highlighted); Kanselleer closes the window before the listing ends, and Werk
// by starts the import while the file is still being listed. No clock is read: what each key did
// is seen, on the window's own thread, after the event that carried it. /dev/zero typed as the
// file is refused with the reason and nothing of it is read.
TEST_F(ImportWindows, TheReaderWindowAnswersWhileItListsAndRefusesADevice)
{
    GLO_LANGUAGENO() = 2;
    constexpr int Lines = 500000;
    const QString path = QDir::current().filePath(QStringLiteral("season_sales"));
    const auto line = [](int i) { return QString(saleLine).replace(QStringLiteral("\"1\""), QStringLiteral("\"%1\"").arg(i)); };
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray part;
        for (int i = 1; i <= Lines; ++i) {
            part += line(i).toUtf8() + "\r\n";
            if (part.size() > (1 << 20) || i == Lines) {
                f.write(part);
                part.clear();
            }
        }
    }
    const QString copy = QDir::current().filePath(QStringLiteral("copy_sales"));
    ASSERT_TRUE(QFile::copy(path, copy));
    // The line highlighted after each event of the reader window, as its thread handled it: after
    // each move to the end, and whether the last line of the file was ever highlighted.
    struct Seen
    {
        QMutex mutex;
        QStringList atEnd;
        bool lastHighlighted = false;
    };
    const auto seen = std::make_shared<Seen>();
    const QString last = line(Lines);
    rt::Window::addGlobalAfterEventHook([seen, last](rt::Window &w) {
        if (w.procedureName() != QLatin1String("TranImport"))
            return;
        const QString highlighted = w.displayedRow(4, w.value(4).toInt()).value(0);
        const QMutexLocker lock(&seen->mutex);
        if (w.currentEvent().event == rt::Event::ScrollBottom && w.currentEvent().control == 4)
            seen->atEnd << highlighted;
        seen->lastHighlighted = seen->lastHighlighted || highlighted == last;
    });
    const auto atEnd = [&] {
        const QMutexLocker lock(&seen->mutex);
        return seen->atEnd;
    };
    const auto lastHighlighted = [&] {
        const QMutexLocker lock(&seen->mutex);
        return seen->lastHighlighted;
    };
    mdtest::MessageBoxes boxes;
    start([] {
        prepareData();
        TRANIMPORT();
        TRANIMPORT();
    });
    // The reader window, its file dialog answered with no file.
    const auto openReader = [&] {
        rt::Window *reader = nullptr;
        EXPECT_TRUE(waitFor([] { return fileDialog() != nullptr; }));
        QMetaObject::invokeMethod(fileDialog(), "reject");
        EXPECT_TRUE(waitFor([&] {
            for (const auto &[w, widget] : m_windows)
                if (widget && widget->isVisible() && w->procedureName() == QLatin1String("TranImport"))
                    reader = w;
            return reader != nullptr && fileDialog() == nullptr;
        }));
        settle();   // the dialog's empty answer is in the entry
        return reader;
    };
    rt::Window *reader = openReader();
    ASSERT_TRUE(reader);

    reader->setValue(3, QStringLiteral("/dev/zero"));
    reader->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_TRUE(boxes.shown().constFirst().contains(
        QStringLiteral("/dev/zero is nie 'n lêer wat ingevoer kan word nie (dit is 'n toestel, 'n pyp of 'n vouer): kies 'n lêer.")))
        << boxes.shown().constFirst().toStdString();
    EXPECT_EQ(reader->rowCount(4), 0);

    // Ctrl+End as the first page shows: answered before the last line is in, and kept.
    const auto highlighted = [&] { return reader->displayedRow(4, reader->value(4).toInt()).value(0); };
    reader->setValue(3, path);
    reader->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) > 0; }));
    rt::test::pressIn(reader->controlWidget(4), Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(rt::test::pumpUntil([&] { return atEnd().size() == 1; }, 120000));
    EXPECT_NE(atEnd().constFirst().toStdString(), last.toStdString());
    EXPECT_TRUE(atEnd().constFirst().startsWith(QLatin1Char('"'))) << atEnd().constFirst().toStdString();
    ASSERT_TRUE(rt::test::pumpUntil([&] { return highlighted() == last; }, 120000)) << highlighted().toStdString();
    settle();
    EXPECT_EQ(highlighted(), last);

    // Kanselleer right after Ctrl+End: the window closes before the listing ends (once it ended,
    // the kept move would have highlighted the last line).
    reader->setValue(3, copy);
    reader->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) > 0 && highlighted() == line(1); }));
    {
        const QMutexLocker lock(&seen->mutex);
        seen->lastHighlighted = false;
    }
    const QPointer<QWidget> first = reader->widget();
    rt::test::pressIn(reader->controlWidget(4), Qt::Key_End, Qt::ControlModifier);
    press(reader, "?CANCEL");
    ASSERT_TRUE(waitFor([&] { return first.isNull() || !first->isVisible(); }));
    settle();
    EXPECT_FALSE(lastHighlighted());
    EXPECT_EQ(boxes.count(), 1) << boxes.shown().join("/").toStdString();

    // Werk by pressed as the first page shows: the import starts (its progress window shows)
    // while the file is still being listed; the listing waits for it.
    reader = openReader();
    ASSERT_TRUE(reader);
    reader->setValue(3, path);
    reader->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) > 0; }));
    const auto progress = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<rt::ProgressWindow *>(w); p && p->isVisible())
                return p;
        return static_cast<rt::ProgressWindow *>(nullptr);
    };
    const qsizetype movesBefore = atEnd().size();
    rt::test::pressIn(reader->controlWidget(4), Qt::Key_End, Qt::ControlModifier);
    press(reader, "?UPDATETRAN");
    ASSERT_TRUE(rt::test::pumpUntil([&] { return progress() != nullptr; }, 120000));
    ASSERT_EQ(atEnd().size(), movesBefore + 1);
    EXPECT_NE(atEnd().constLast().toStdString(), last.toStdString());
    EXPECT_NE(highlighted().toStdString(), last.toStdString());
    // The import cancelled, its message answered, the window stays open until Kanselleer.
    const QPointer<QWidget> shown = reader->widget();
    QMetaObject::invokeMethod(progress(), "reject");
    ASSERT_TRUE(rt::test::pumpUntil([&] { return boxes.count() == 2; }, 120000)) << boxes.shown().join("/").toStdString();
    if (shown && shown->isVisible())
        press(reader, "?CANCEL");
    ASSERT_TRUE(waitEnded()) << boxes.shown().join("/").toStdString();
}

// A file chosen again is read again: the list shows what it holds now, not what it held when it
// was shown before, and a file refused once (a pipe then) is listed once it is a file.
TEST_F(ImportWindows, TheSameFileChosenAgainIsReadAgainAlsoAfterItWasRefused)
{
    GLO_LANGUAGENO() = 2;
    const QString path = QDir::current().filePath(QStringLiteral("season_sales"));
    const auto write = [&](int lines, const QString &product) {
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < lines; ++i)
            f.write(QString(saleLine).replace(QStringLiteral("APPLES"), product).toUtf8() + "\r\n");
    };
    mdtest::MessageBoxes boxes;
    start([] {
        prepareData();
        TRANIMPORT();
    });
    const QString caption = QStringLiteral("Import TechnoFresh Electronic Sales Data");
    // The file chosen in the file dialog, as a user chooses it: its name typed and Enter.
    const auto choose = [&] {
        ASSERT_TRUE(waitFor([] { return fileDialog() != nullptr; }));
        auto *name = fileDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        rt::test::typeInto(name, path);
        rt::test::pressIn(name, Qt::Key_Return);
        ASSERT_TRUE(waitFor([] { return fileDialog() == nullptr; }));
    };
    const auto product = [](rt::Window *reader) { return reader->displayedRow(4, 1).value(0).section(QLatin1Char(','), 10, 10); };

    write(3, QStringLiteral("APPLES"));
    choose();
    rt::Window *reader = waitWindow(caption);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) == 3; }));
    EXPECT_EQ(product(reader), "APPLES");

    write(5, QStringLiteral("PEARS"));
    press(reader, "?LOOKUPFILE");
    choose();
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) == 5 && product(reader) == "PEARS"; }))
        << reader->rowCount(4) << " " << product(reader).toStdString();

    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    press(reader, "?LOOKUPFILE");
    choose();
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_TRUE(boxes.shown().constFirst().contains(QStringLiteral("is nie 'n lêer wat ingevoer kan word nie")))
        << boxes.shown().constFirst().toStdString();
    settle();
    EXPECT_EQ(reader->rowCount(4), 0);

    write(2, QStringLiteral("PLUMS"));
    press(reader, "?LOOKUPFILE");
    choose();
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) == 2 && product(reader) == "PLUMS"; }))
        << reader->rowCount(4) << " " << product(reader).toStdString();
    // The name typed into the window's entry again reads it again too.
    write(4, QStringLiteral("FIGS"));
    reader->setValue(3, path);
    reader->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) == 4 && product(reader) == "FIGS"; }))
        << reader->rowCount(4) << " " << product(reader).toStdString();
    press(reader, "?CANCEL");
    ASSERT_TRUE(waitEnded()) << boxes.shown().join("/").toStdString();
}

// A sales file zapped before any of its rows was transferred may be imported again; a file of
// which a row was transferred stays read, zapped or not.
TEST_F(ImportWindows, AFileZappedBeforeAnyOfItsRowsWasTransferredMayBeImportedAgain)
{
    const auto write = [](const char *name, const QStringList &lines) {
        const QString path = QDir::current().filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString &line : lines)
            f.write(line.toUtf8() + "\r\n");
        return path;
    };
    const QString noteless = QString(saleLine).replace(QStringLiteral("PR01 D1"), QStringLiteral("PR01 D9"));
    const QString untouched = write("feb_sales", {noteless, QString(noteless).replace(QStringLiteral("\"1\""), QStringLiteral("\"2\""))});
    const QString transferred = write("mar_sales", {saleLine, noteless});
    // A copy of the file read, under another name.
    const auto importAgain = [](const QString &path) {
        const QString copy = path + QStringLiteral("_again_sales");
        EXPECT_TRUE(QFile::copy(zrv06::imports::historyName(path), copy));
        return zrv06::imports::importReaderFile(
            zrv06::imports::salesReader(zrv06::imports::MarketService::TechnoFresh), copy);
    };
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    for (const QString &path : {untouched, transferred}) {
        m_ended = false;
        start([path, first = path == untouched] {
            if (first)
                prepareData();
            const zrv06::imports::ReaderRun run = zrv06::imports::importReaderFile(
                zrv06::imports::salesReader(zrv06::imports::MarketService::TechnoFresh), path);
            ASSERT_EQ(run.end, zrv06::imports::ReaderEnd::Imported) << run.message.toStdString();
            IMPORTVUVUVAD();
        });
        rt::Window *browse = waitWindow(QStringLiteral("Import TechnoFresh Sales Data"));
        ASSERT_TRUE(browse);
        ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) == 2; }));
        if (path == transferred) {
            press(browse, "?Transfer");   // the row of note D1 goes; the other waits for its note
            ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) == 1; }));
        }
        press(browse, "?Zap");
        ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) == 0; }));
        press(browse, "?Close");
        ASSERT_TRUE(waitEnded());
        const zrv06::imports::ReaderRun again = importAgain(path);
        if (path == untouched) {
            EXPECT_EQ(again.end, zrv06::imports::ReaderEnd::Imported) << again.message.toStdString();
            EXPECT_EQ(again.outcome.staged, 2);
            EXPECT_EQ(records(ACCESS_QzA91()), 2);
            ACCESS_QzA91().file().close();
            ASSERT_TRUE(ACCESS_QzA91().open());
            ASSERT_TRUE(ACCESS_QzA91().file().empty());
            ACCESS_QzA91().close();
        } else {
            EXPECT_EQ(again.end, zrv06::imports::ReaderEnd::NotRead) << again.message.toStdString();
            EXPECT_EQ(again.message, QStringLiteral("This sales file was imported before; it is not imported again."));
            EXPECT_EQ(records(ACCESS_QzA91()), 0);
        }
    }
}

// The payment file's linking and Transfer go a batch of lines to a transaction, with Cancel
// between batches: either pass cancelled while it runs leaves whole batches (every posted line
// has its payment, no line of a batch rolled back has one).
TEST_F(ImportWindows, ThePaymentLinkingAndTransferCancelledLeaveWholeBatches)
{
    constexpr int lines = 3 * zrv06::imports::PaymentBatchRows;
    mdtest::MessageBoxes boxes;
    const auto count = [](bool posted) {
        int n = 0;
        ACCESS_QzA93().file().set(-1);
        while (ACCESS_QzA93().next())
            n += (posted ? A93().Posted != 0 : std::memcmp(A93().OrvaLevyAcc, "ACC1", 4) == 0) ? 1 : 0;
        return n;
    };
    int stampedWhenCancelled = -1, stamped = -1, posted = -1;
    start([&] {
        stagePayments(lines);
        UPDATEPAYMENTS();   // cancelled
        ASSERT_TRUE(ACCESS_QzA93().open());
        stampedWhenCancelled = count(false);
        ACCESS_QzA93().close();
        UPDATEPAYMENTS();
        TRANSFERPAYDATA();   // cancelled
        ASSERT_TRUE(ACCESS_QzA93().open());
        stamped = count(false);
        posted = count(true);
        ACCESS_QzA93().close();
    });
    for (const char *caption : {"Link Imports to Own Data", "Transfer Imported data"}) {
        rt::Window *progress = waitWindow(QString::fromLatin1(caption));
        ASSERT_TRUE(progress) << caption;
        press(progress, "?Cancel");
    }
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().join("/").toStdString();
    EXPECT_GT(stampedWhenCancelled, 0);
    EXPECT_EQ(stampedWhenCancelled % zrv06::imports::PaymentBatchRows, 0);
    EXPECT_EQ(stamped, lines);
    EXPECT_GT(posted, 0);
    EXPECT_EQ(posted % zrv06::imports::PaymentBatchRows, 0);
    EXPECT_EQ(records(ACCESS_MrPayH()), posted);
    EXPECT_EQ(records(ACCESS_MrPayD()), posted);
}

// A season's payment file as the test writes it: line i (from 0) pays note D<i / 25 + 1> a gross
// of its own, R1,000.00 and 37 cents a line after the first, and deducts a levy of R10.00 (VAT
// R1.50) and a commission of R50.00 (VAT R7.50); its nett is the gross less those.
constexpr int PaymentsPerNote = 25;
constexpr qint64 DeductedCents = 1000 + 5000, DeductionsVatCents = 150 + 750;
qint64 seasonGrossCents(int i)
{
    return 100000 + 37 * qint64(i);
}
QString seasonNote(int i)
{
    return QStringLiteral("D%1").arg(i / PaymentsPerNote + 1);
}
QByteArray seasonPaymentLine(int i)
{
    const auto rands = [](qint64 cents) { return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')); };
    const qint64 gross = seasonGrossCents(i);
    return QStringLiteral("%1,x,\"2024-03-05\",EFT,%2,0,%3,10.00,1.50,0,0,50.00,7.50,0,0,0,0,0,0,0,0,0,0,PR01 %4")
        .arg(i + 1)
        .arg(rands(gross), rands(gross - DeductedCents - DeductionsVatCents), seasonNote(i))
        .toLatin1();
}

qint64 inCents(double amount)
{
    return std::llround(amount * 100);
}

// The staged payment lines and the payments of the data set, read afresh on the test's thread.
struct PaymentsOnFile
{
    std::map<qint64, int> postedGross, waitingGross;   // a staged line's gross (cents): lines
    std::map<QString, qint64> postedToNote;             // the gross of a note's posted lines
    qint64 headers = 0;
    struct Payment
    {
        qint64 gross = 0, linesAmount = 0, costs = 0;
        int lines = 0, costRows = 0;
    };
    std::map<qint32, Payment> payments;   // by number
    std::map<QString, qint64> notePaid;   // each note's paid total (cents)

    static PaymentsOnFile read()
    {
        PaymentsOnFile f;
        const auto each = [](rt::FileManager &file, const std::function<void()> &record) {
            EXPECT_TRUE(file.open()) << file.file().label().toStdString();
            file.file().set(-1);
            while (file.next())
                record();
            file.close();
        };
        each(ACCESS_QzA93(), [&f] {
            const qint64 gross = inCents(rt::Decimal::fromPackedBcd(A93().GrossSales, 6, 2).toDouble());
            if (A93().Posted != 0) {
                ++f.postedGross[gross];
                f.postedToNote[text(A93().OrvaDeliveryNo)] += gross;
            } else {
                ++f.waitingGross[gross];
            }
        });
        each(ACCESS_MrPayH(), [&f] {
            ++f.headers;
            f.payments[PAYH().PayAutoNumber].gross = inCents(PAYH().GrossAmount);
        });
        each(ACCESS_MrPayD(), [&f] {
            Payment &p = f.payments[PAYD().PayAutoNumber];
            p.linesAmount += inCents(PAYD().AmountPaid);
            ++p.lines;
        });
        each(ACCESS_MrPayC(), [&f] {
            Payment &p = f.payments[PAYC().PayAutoNumber];
            p.costs += inCents(PAYC().CostAmount);
            ++p.costRows;
        });
        each(ACCESS_MrDelNH(), [&f] { f.notePaid[text(DELNH().DNNumber)] = inCents(DELNH().TotalPaid); });
        return f;
    }
    qint64 posted() const
    {
        qint64 n = 0;
        for (const auto &[gross, lines] : postedGross)
            n += lines;
        return n;
    }
    // Every posted line has one payment of its own, whole (its header's gross its line's amount,
    // its costs the line's deductions), and a line still waiting has none; each note is paid what
    // its posted lines pay.
    void expectWholeAndOnce() const
    {
        EXPECT_EQ(headers, posted());
        EXPECT_EQ(qint64(payments.size()), headers);   // numbers of their own
        std::map<qint64, int> paidGross;
        for (const auto &[number, p] : payments) {
            SCOPED_TRACE(number);
            EXPECT_EQ(p.lines, 1);
            EXPECT_EQ(p.gross, p.linesAmount);
            EXPECT_EQ(p.costRows, 2);
            EXPECT_EQ(p.costs, DeductedCents);
            ++paidGross[p.gross];
        }
        EXPECT_TRUE(paidGross == postedGross) << paidGross.size() << " gross amounts paid, " << postedGross.size() << " posted";
        for (const auto &[gross, lines] : waitingGross)
            EXPECT_FALSE(paidGross.count(gross)) << "a line still waiting was paid: " << gross;
        for (const auto &[note, paid] : notePaid)
            EXPECT_EQ(paid, postedToNote.count(note) ? postedToNote.at(note) : 0) << note.toStdString();
    }
};

// Another station's payment Transfer killed (SIGKILL) while its batches commit leaves whole
// batches: a payment for each posted line, whole, and none for a line still waiting. The next
// Transfer, here, finishes the rest with nothing twice: every line of the file gives one payment
// of its gross, under a number of its own.
TEST_F(ImportWindows, APaymentTransferKilledMidwayLeavesWholeBatchesAndTheNextFinishesIt)
{
    using zrv06::imports::PaymentBatchRows;
    constexpr int lines = 20 * PaymentBatchRows;
    const QString path = QDir::current().filePath(QStringLiteral("season_pay"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < lines; ++i)
            f.write(seasonPaymentLine(i) + "\r\n");
    }
    std::map<qint64, int> fileGross;
    std::map<QString, qint64> noteGross;
    for (int i = 0; i < lines; ++i) {
        ++fileGross[seasonGrossCents(i)];
        noteGross[seasonNote(i)] += seasonGrossCents(i);
    }
    mdtest::MessageBoxes boxes;
    start([path] {
        ASSERT_TRUE(ACCESS_MrDelNH().open());
        for (int i = 0; i < lines; i += PaymentsPerNote) {
            ACCESS_MrDelNH().primeRecord();
            setText(DELNH().DNNumber, seasonNote(i).toLatin1().constData());
            DELNH().AgentNumber = 5;
            DELNH().TotalSales = 1e7;
            ASSERT_TRUE(ACCESS_MrDelNH().insert());
        }
        ACCESS_MrDelNH().close();
        writeDefaultAccounts();
        const zrv06::imports::ReaderRun run = zrv06::imports::importReaderFile(
            zrv06::imports::paymentReader(zrv06::imports::MarketService::TechnoFresh), path);
        ASSERT_EQ(run.end, zrv06::imports::ReaderEnd::Imported) << run.message.toStdString();
        ACCESS_QzA93().file().close();
        UPDATEPAYMENTS();
    });
    ASSERT_TRUE(rt::test::pumpUntil([this] { return m_ended; }, 120000));
    ASSERT_TRUE(ACCESS_QzA93().open());
    const QByteArray database = QFile::encodeName(ACCESS_QzA93().file().databasePath());
    ACCESS_QzA93().close();

    // The other station is killed once a second connection sees more than two batches' lines paid
    // (so a Transfer that committed less than a batch at a time is caught between its commits).
    QProcess station;
    ASSERT_TRUE(importtest::startStation(station, {QStringLiteral("--transfer-payments")}));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(database.constData(), &other), SQLITE_OK);
    const auto payments = [other] {
        sqlite3_stmt *q = nullptr;
        qint64 n = 0;
        if (sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM main.\"MRPAYH\"", -1, &q, nullptr) == SQLITE_OK
            && sqlite3_step(q) == SQLITE_ROW)
            n = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return n;
    };
    const QDeadlineTimer deadline(120000);
    while (payments() <= 2 * PaymentBatchRows && station.state() == QProcess::Running && !deadline.hasExpired())
        station.waitForFinished(5);   // returns at once should the station end
    station.kill();
    ASSERT_TRUE(station.waitForFinished(10000));
    sqlite3_close(other);
    ASSERT_EQ(station.exitStatus(), QProcess::CrashExit)
        << "the Transfer ended before it was killed: " << station.readAllStandardError().toStdString();

    // The data set opened again after the kill.
    const PaymentsOnFile killed = PaymentsOnFile::read();
    {
        SCOPED_TRACE("after the kill");
        EXPECT_GT(killed.posted(), 2 * PaymentBatchRows);
        EXPECT_LT(killed.posted(), lines);
        EXPECT_EQ(killed.posted() % PaymentBatchRows, 0) << killed.posted();
        killed.expectWholeAndOnce();
        std::map<qint64, int> staged = killed.waitingGross;
        for (const auto &[gross, n] : killed.postedGross)
            staged[gross] += n;
        EXPECT_TRUE(staged == fileGross) << "the staged lines are not the file's";
    }

    m_ended = false;
    start([] { TRANSFERPAYDATA(); });
    ASSERT_TRUE(rt::test::pumpUntil([this] { return m_ended; }, 120000));
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().join("/").toStdString();
    const PaymentsOnFile finished = PaymentsOnFile::read();
    SCOPED_TRACE("after the next Transfer");
    EXPECT_TRUE(finished.waitingGross.empty());
    EXPECT_TRUE(finished.postedGross == fileGross);
    EXPECT_EQ(finished.headers, lines);
    finished.expectWholeAndOnce();
    EXPECT_TRUE(finished.notePaid == noteGross);
}

TEST_F(ImportWindows, APaymentFileIsStagedOnceAndItsContentRefusedTheSecondTime)
{
    const QByteArray line = "1,x,\"2021-03-05\",y,1000.00,140.00,800.00,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,PR01 D1\r\n";
    for (const char *name : {"feb_pay", "copy_pay"}) {
        QFile f(QDir::current().filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line);
    }
    mdtest::MessageBoxes boxes;
    start([] {
        writeDefaultAccounts();
        PAYIMPORT();
        PAYIMPORT();
    });
    for (const char *name : {"feb_pay", "copy_pay"}) {
        ASSERT_TRUE(waitFor([] { return fileDialog() != nullptr; })) << name;
        auto *entry = fileDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(entry);
        rt::test::typeInto(entry, QDir::current().filePath(QString::fromLatin1(name)));
        rt::test::pressIn(entry, Qt::Key_Return);
        rt::Window *reader = waitWindow(QStringLiteral("Import TechnoFresh Electronic Payment Data"));
        ASSERT_TRUE(reader);
        ASSERT_TRUE(waitFor([&] { return reader->rowCount(4) == 1; }));
        const int shown = boxes.count();
        press(reader, "?UPDATETRAN");
        ASSERT_TRUE(waitFor([&] { return boxes.count() > shown; }));
        if (QString::fromLatin1(name) == QLatin1String("feb_pay")) {
            // One line is counted in the singular.
            const QString report = boxes.shown().constLast();
            EXPECT_TRUE(report.contains(": 1 line of ") && report.endsWith("feb_pay was imported.")) << report.toStdString();
        }
        if (QString::fromLatin1(name) == QLatin1String("copy_pay")) {
            EXPECT_TRUE(boxes.shown().constLast().contains("imported before")) << boxes.shown().join("/").toStdString();
            press(reader, "?CANCEL");
        }
    }
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_QzA93()), 1);
    EXPECT_TRUE(QFile::exists(QDir::current().filePath("feb.his")) || QFile::exists(QDir::current().filePath("feb_pay.his")));
    EXPECT_TRUE(QFile::exists(QDir::current().filePath("copy_pay")));
}

TEST_F(ImportWindows, ZapAsksBeforeItDeletesAndTheBrowsesShowEachServicesNettSales)
{
    mdtest::MessageBoxes boxes(QStringLiteral("&No"));
    start([] {
        ASSERT_TRUE(ACCESS_QzA93().open());
        QString reason;
        ASSERT_TRUE(zrv06::imports::parsePaymentLine(
            zrv06::imports::MarketService::TechnoFresh,
            QStringLiteral("1,x,\"2021-03-05\",y,1000.00,140.00,800.00,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,PR01 D1"), &A93(), &reason));
        ASSERT_TRUE(ACCESS_QzA93().file().add());
        ACCESS_QzA93().close();
        IMPORTPAYDATA();
        IMPORTAGRITELPAYDATA();
    });
    rt::Window *technoFresh = waitWindow(QStringLiteral("Import TechnoFresh Payment Data"));
    ASSERT_TRUE(technoFresh);
    ASSERT_TRUE(waitFor([&] { return technoFresh->rowCount(1) == 1; }));
    EXPECT_EQ(technoFresh->displayedRow(1, 1).value(4).trimmed(), "860.00");
    press(technoFresh, "?Zap");
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    rt::test::pump();
    EXPECT_EQ(technoFresh->rowCount(1), 1);   // answered No
    press(technoFresh, "?Close");

    rt::Window *agritel = waitWindow(QStringLiteral("Import Agritel Payment Data"));
    ASSERT_TRUE(agritel);
    ASSERT_TRUE(waitFor([&] { return agritel->rowCount(1) == 1; }));
    EXPECT_EQ(agritel->displayedRow(1, 1).value(4).trimmed(), "800.00");
    boxes.setClick(QStringLiteral("&Yes"));
    press(agritel, "?Zap");
    ASSERT_TRUE(waitFor([&] { return agritel->rowCount(1) == 0; }));
    press(agritel, "?Close");
    ASSERT_TRUE(waitEnded());
}

TEST_F(ImportWindows, ThePaymentLineFormFitsASmallScreenAndIsTitledByItsFileInAfrikaans)
{
    GLO_LANGUAGENO() = 2;
    rt::setPictureLanguage(2);   // what the frame sets with the language: files are named in it
    const struct English { ~English() { rt::setPictureLanguage(1); } } english;
    start([] {
        ASSERT_TRUE(ACCESS_QzA93().open());
        QString reason;
        ASSERT_TRUE(zrv06::imports::parsePaymentLine(
            zrv06::imports::MarketService::TechnoFresh,
            QStringLiteral("1,x,\"2021-03-05\",y,1000.00,140.00,800.00,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,PR01 D1"), &A93(), &reason));
        ASSERT_TRUE(ACCESS_QzA93().file().add());
        ACCESS_QzA93().close();
        IMPORTPAYDATA();
    });
    rt::Window *browse = waitWindow(QStringLiteral("Import TechnoFresh Payment Data"));
    ASSERT_TRUE(browse);
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(1) == 1; }));
    press(browse, "?Change");
    // Named by the file's description, not its label.
    rt::Window *form = waitWindow(QStringLiteral("Verander 'n rekord (Die ingevoerde betaaldata)"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->value(2).toString().trimmed(), "D1");
    // Every control, OK and Cancel included, lies within a window that a 1600 x 1000 screen
    // holds below the frame's menu, toolbar and status bar.
    const QSize size = form->widget()->size();
    EXPECT_LE(size.height(), 800);
    EXPECT_LE(size.width(), 1500);
    for (const char *button : {"?OK", "?Cancel"}) {
        const QWidget *b = form->controlWidget(form->number(QString::fromLatin1(button)));
        ASSERT_TRUE(b) << button;
        EXPECT_TRUE(form->widget()->rect().contains(b->geometry())) << button;
    }
    press(form, "?Cancel");
    press(browse, "?Close");
    ASSERT_TRUE(waitEnded());
}

// The codes of two pallets of a pallet file: apples in cartons of grade 1A, whose service code is CL1.
void preparePalletCodes()
{
    ASSERT_TRUE(ACCESS_MrCrop().open());
    ACCESS_MrCrop().primeRecord();
    setText(CROP().CropCode, "AP");
    ASSERT_TRUE(ACCESS_MrCrop().insert());
    const quint32 crop = CROP().CropNumber;
    ACCESS_MrCrop().close();
    ASSERT_TRUE(ACCESS_MrCropV().open());
    ACCESS_MrCropV().primeRecord();
    setText(CROPV().VarietyCode, "GS");
    CROPV().CropNumber = crop;
    ASSERT_TRUE(ACCESS_MrCropV().insert());
    ACCESS_MrCropV().close();
    ASSERT_TRUE(ACCESS_MrGrade().open());
    ACCESS_MrGrade().primeRecord();
    setText(GRADE().GradeCode, "1A");
    setText(GRADE().PallTrackCode, "CL1");
    GRADE().CropNumber = crop;
    ASSERT_TRUE(ACCESS_MrGrade().insert());
    ACCESS_MrGrade().close();
    ASSERT_TRUE(ACCESS_MrPack().open());
    ACCESS_MrPack().primeRecord();
    setText(PACK().CropCode, "AP");
    setText(PACK().PackCode, "CT");
    ASSERT_TRUE(ACCESS_MrPack().insert());
    ACCESS_MrPack().close();
}

QByteArray palletFileLine(const char *pallet, const char *grade, int cartons)
{
    QStringList c;
    for (int i = 0; i < 67; ++i)
        c << QStringLiteral("\"\"");
    c[0] = QStringLiteral("\"PLT%1\"").arg(QString::fromLatin1(pallet));
    c[3] = QStringLiteral("\"D7\"");
    c[4] = QStringLiteral("\"07/11/2023\"");
    c[11] = QStringLiteral("\"AP\"");
    c[12] = QStringLiteral("\"GS\"");
    c[13] = QStringLiteral("\"CT\"");
    c[14] = QStringLiteral("\"%1\"").arg(QString::fromLatin1(grade));
    c[23] = QStringLiteral("\"%1\"").arg(cartons);
    return c.join(QLatin1Char(',')).toLatin1() + "\r\n";
}

TEST_F(ImportWindows, APalletFileIsReadPlacedOnItsNoteAndMovedAsideInAfrikaans)
{
    GLO_LANGUAGENO() = 2;
    {
        QFile f(QDir::current().filePath("pallets.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"PalletId\",\"Pack house\"\r\n" + palletFileLine("P1", "CL1", 40) + palletFileLine("P2", "XX", 30));
    }
    mdtest::MessageBoxes boxes;
    start([] {
        preparePalletCodes();
        PALLTRACKIMPORT();
    });
    ASSERT_TRUE(waitFor([] { return fileDialog() != nullptr; }));
    auto *entry = fileDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(entry);
    rt::test::typeInto(entry, QDir::current().filePath("pallets.csv"));
    rt::test::pressIn(entry, Qt::Key_Return);
    rt::Window *reader = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (const auto &[w, widget] : m_windows)
            if (widget && widget->isVisible() && w->procedureName() == QLatin1String("PallTrackImport"))
                reader = w;
        return reader && reader->rowCount(4) == 3;   // the header line and two pallets
    }));
    press(reader, "?UPDATETRAN");
    ASSERT_TRUE(waitEnded());

    ASSERT_EQ(boxes.count(), 1) << boxes.shown().join("/").toStdString();
    const QString report = boxes.shown().constFirst();
    EXPECT_TRUE(report.contains(QStringLiteral("2 reëls van"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\n2 nuwe pallette.\n"))) << report.toStdString();
    // One pallet is counted in the singular.
    EXPECT_TRUE(report.contains(QStringLiteral("1 palet is op 'n afleweringsbrief geplaas (nuwe afleweringsbriewe: 1, nuwe reëls: 1)")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Palet P2                 het 'n ongeldige Graadkode ..."))) << report.toStdString();
    EXPECT_TRUE(QFile::exists(QDir::current().filePath("pallets.his")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pallets.csv")));

    ASSERT_TRUE(ACCESS_MrPallet().open());
    const struct { const char *number; quint8 mark; } expected[] = {{"P1", 2}, {"P2", 3}};
    for (const auto &e : expected) {
        ACCESS_MrPallet().file().clearBuffer();
        setText(PALL().PalletNumber, e.number);
        ASSERT_TRUE(ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER)) << e.number;
        EXPECT_EQ(rt::test::packed(PALL().MarkRecord), e.mark) << e.number;
    }
    ACCESS_MrPallet().close();
    EXPECT_EQ(records(ACCESS_MrDelNH()), 1);
    EXPECT_EQ(records(ACCESS_MrDelND()), 1);
}

// The user logged in here holds the market-data import's right only. The refusal comes through
// the login layer, which the logged-in user of the tests records; no box, chooser or window comes.
TEST_F(ImportWindows, ThePalletImportNeedsItsRight)
{
    logIn({{"TechnoFreshImports", "1"}});
    mdtest::MessageBoxes boxes;
    start([] { PALLTRACKIMPORT(); });
    ASSERT_TRUE(waitEnded());
    ASSERT_EQ(m_user->ui().messages.size(), 1);
    EXPECT_TRUE(m_user->ui().messages.front().startsWith("Access restricted: You do not have access to"))
        << qPrintable(m_user->ui().messages.front());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.shown().join('\n'));
    EXPECT_EQ(fileDialog(), nullptr);
    EXPECT_EQ(m_opened, 0);
}

} // namespace
