// Windows on procedure threads: two command threads each call a nested form and read their own
// GLOBALRESPONSE whichever form finishes first; a message box or a long loop on one thread
// leaves the other thread's window usable; closing the frame ends every thread cleanly.
#include <map>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QTemporaryDir>
#include <QFont>
#include <QFontMetrics>
#include <QComboBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/core/errorhandler.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/messagelines.h"
#include "runtime/testsupport/windowhelpers.h"

using rt::ControlType;
using rt::Event;
using rt::ProcedureThreads;
using rt::ThreadContext;
using rt::Window;
using rt::test::buttonIn;
using rt::test::pumpUntil;
using rt::test::topLevel;

namespace {

struct Outcome
{
    int requestSeenByForm = -1;   // GLOBALREQUEST as the form found it
    int formThread = 0;           // thread the form ran on
    int answer = 0;               // GLOBALRESPONSE the browse read after the form returned
    int browseResponse = 0;       // GLOBALRESPONSE after the browse itself returned
    bool ended = false;
};

// An update form: OK completes, Cancel cancels; its answer goes to GLOBALRESPONSE.
void storeForm(const QString &caption, Outcome &out)
{
    auto &ctx = ThreadContext::current();
    out.requestSeenByForm = ctx.globalRequest;
    out.formThread = ctx.threadNumber();
    Window f(QStringLiteral("QuickWindow"), caption);
    f.add({.type = ControlType::Prompt, .text = QStringLiteral("&Code:")});
    f.add({.type = ControlType::Entry, .useName = QStringLiteral("?STO:Code"), .picture = QStringLiteral("@s4")});
    const int ok = f.add({.type = ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("OK")});
    const int cancel = f.add({.type = ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel")});
    f.on(Event::Accepted, ok, [&] { f.close(rt::response::Completed); });
    f.on(Event::Accepted, cancel, [&] { f.close(rt::response::Cancelled); });
    ctx.globalRequest = 0;
    ctx.globalResponse = f.ask();
}

// A browse-like window: Insert calls the form with RequestInsert and keeps its answer.
void storesBrowse(const QString &caption, const QString &formCaption, Outcome &out)
{
    auto &ctx = ThreadContext::current();
    Window w(QStringLiteral("QuickWindow"), caption);
    const int list = w.add({.type = ControlType::List, .useName = QStringLiteral("?List"),
                            .format = QStringLiteral("30L(4)|~Store~L(2)@s4@100L(4)|~Description~L(2)@s25@")});
    const int insert = w.add({.type = ControlType::Button, .useName = QStringLiteral("?Insert"), .text = QStringLiteral("&Insert")});
    const int close = w.add({.type = ControlType::Button, .useName = QStringLiteral("?Close"), .text = QStringLiteral("Close")});
    w.setRows(list, {{QStringLiteral("S1"), QStringLiteral("Cold store")}});
    w.on(Event::Accepted, insert, [&] {
        ctx.globalRequest = rt::request::Insert;
        storeForm(formCaption, out);
        out.answer = ctx.globalResponse;
    });
    w.on(Event::Accepted, close, [&] { w.close(rt::response::Completed); });
    ctx.globalResponse = w.ask();
    out.browseResponse = ctx.globalResponse;
    out.ended = true;
}

void click(QWidget *window, const QString &button)
{
    QPushButton *b = buttonIn(window, button);
    ASSERT_TRUE(b) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

using ThreadWindows = rt::test::WindowTest;

} // namespace

TEST_F(ThreadWindows, NestedFormsFinishInEitherOrderAndEachCallerReadsItsOwnResponse)
{
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "form A finishes first" : "form B finishes first");
        Outcome a, b;
        ASSERT_TRUE(ProcedureThreads::start([&] { storesBrowse("Stores A", "Store A", a); }));
        ASSERT_TRUE(ProcedureThreads::start([&] { storesBrowse("Stores B", "Store B", b); }));
        ASSERT_TRUE(pumpUntil([] { return topLevel("Stores A") && topLevel("Stores B"); }));
        QWidget *browseA = topLevel("Stores A");
        QWidget *browseB = topLevel("Stores B");

        click(browseA, "&Insert");
        ASSERT_TRUE(pumpUntil([] { return topLevel("Store A"); }));
        // The nested form disables its own thread's browse only.
        EXPECT_FALSE(browseA->isEnabled());
        EXPECT_TRUE(browseB->isEnabled());
        click(browseB, "&Insert");
        ASSERT_TRUE(pumpUntil([] { return topLevel("Store B"); }));

        QWidget *formA = topLevel("Store A");
        QWidget *formB = topLevel("Store B");
        QTest::keyClicks(formB->findChild<QLineEdit *>(), "CS2");
        // The Completed form and the Cancelled one, in the order of this round.
        auto finishA = [&] { click(formA, "Cancel"); ASSERT_TRUE(pumpUntil([&] { return a.answer != 0; })); };
        auto finishB = [&] { click(formB, "OK"); ASSERT_TRUE(pumpUntil([&] { return b.answer != 0; })); };
        if (aFirst) {
            finishA();
            EXPECT_EQ(b.answer, 0);   // B's form is still open and B still waits
            finishB();
        } else {
            finishB();
            EXPECT_EQ(a.answer, 0);
            finishA();
        }
        EXPECT_EQ(a.answer, rt::response::Cancelled);
        EXPECT_EQ(b.answer, rt::response::Completed);
        EXPECT_EQ(a.requestSeenByForm, rt::request::Insert);
        EXPECT_EQ(b.requestSeenByForm, rt::request::Insert);
        EXPECT_NE(a.formThread, b.formThread);
        EXPECT_TRUE(browseA->isEnabled());

        click(browseA, "Close");
        click(browseB, "Close");
        ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
        EXPECT_EQ(a.browseResponse, rt::response::Completed);
        EXPECT_EQ(b.browseResponse, rt::response::Completed);
        // Nothing leaked into the main program's globals.
        EXPECT_EQ(ThreadContext::mainThread().globalRequest, 0);
        EXPECT_EQ(ThreadContext::mainThread().globalResponse, 0);
    }
}

TEST_F(ThreadWindows, MessageBoxWaitsWithoutBlockingOtherThreads)
{
    int count = 0;
    std::vector<int> answers;
    ASSERT_TRUE(ProcedureThreads::start([&] {
        Window w(QStringLiteral("QuickWindow"), QStringLiteral("Counter"));
        const int more = w.add({.type = ControlType::Button, .text = QStringLiteral("More")});
        w.on(Event::Accepted, more, [&] { ++count; });
        (void)w.ask();
    }));
    ASSERT_TRUE(ProcedureThreads::start([&] {
        answers.push_back(rt::message(QStringLiteral("Delete this store?|Its lines go with it."), QStringLiteral("Confirm"),
                                      rt::MessageIcon::Question, QStringLiteral("Yes|Cascade|No"), 3));
        answers.push_back(rt::message(QStringLiteral("Save the changes?"), QStringLiteral("Save"),
                                      rt::MessageIcon::Question, QStringLiteral("Yes|No|Cancel"), 2));
        answers.push_back(rt::message(QStringLiteral("Done."), QStringLiteral("Note")));
    }));
    ASSERT_TRUE(pumpUntil([] { return topLevel("Counter") && topLevel("Confirm"); }));
    auto *box = qobject_cast<QMessageBox *>(topLevel("Confirm"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Delete this store?\nIts lines go with it.");

    // The other thread's window answers while the box stands open.
    click(topLevel("Counter"), "More");
    ASSERT_TRUE(pumpUntil([&] { return count == 1; }));
    EXPECT_TRUE(answers.empty());

    click(box, "Cascade");
    ASSERT_TRUE(pumpUntil([] { return topLevel("Save") != nullptr; }));
    QTest::keyClick(topLevel("Save"), Qt::Key_Return);   // the default button
    ASSERT_TRUE(pumpUntil([] { return topLevel("Note") != nullptr; }));
    QTest::keyClick(topLevel("Note"), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (std::vector<int>{2, 2, 1}));
}

TEST_F(ThreadWindows, LongLoopYieldsEveryBatchAndCanBeCancelled)
{
    constexpr int Total = 10000000;
    int done = 0;
    bool cancelled = false;
    int count = 0;
    ASSERT_TRUE(ProcedureThreads::start([&] {
        Window p(QStringLiteral("ProgressWindow"), QStringLiteral("Working"));
        const int bar = p.add({.type = ControlType::Progress});
        const int cancel = p.add({.type = ControlType::Button, .text = QStringLiteral("Cancel")});
        p.on(Event::Accepted, cancel, [&] {
            cancelled = true;
            p.close(rt::response::Cancelled);
        });
        if (!p.init())
            return;
        for (done = 0; done < Total; ++done) {
            if (done % 100 == 99) {
                p.setValue(bar, int(qint64(done) * 100 / Total));
                rt::yieldProcedureThread();
                if (!p.handlePending())
                    break;
            }
        }
    }));
    ASSERT_TRUE(ProcedureThreads::start([&] {
        Window w(QStringLiteral("QuickWindow"), QStringLiteral("Counter"));
        const int more = w.add({.type = ControlType::Button, .text = QStringLiteral("More")});
        w.on(Event::Accepted, more, [&] { ++count; });
        (void)w.ask();
    }));
    ASSERT_TRUE(pumpUntil([&] { return topLevel("Counter") && done > 1000; }));
    click(topLevel("Counter"), "More");
    ASSERT_TRUE(pumpUntil([&] { return count == 1; }));
    EXPECT_LT(done, Total);   // the loop is still running

    click(topLevel("Working"), "Cancel");
    ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 1; }));
    EXPECT_TRUE(cancelled);
    EXPECT_LT(done, Total);
    EXPECT_EQ(topLevel("Working"), nullptr);
}

TEST_F(ThreadWindows, ClosingTheFrameEndsOpenThreadsCleanly)
{
    auto frame = std::make_unique<rt::AppFrame>(QStringLiteral("Orva"));
    frame->show();
    Outcome a;
    bool messageReturned = false;
    int stubbornUnwound = 0;
    struct Count { int *n; ~Count() { ++*n; } };
    ASSERT_TRUE(ProcedureThreads::start([&] { storesBrowse("Stores A", "Store A", a); }));
    ASSERT_TRUE(ProcedureThreads::start([&] {
        (void)rt::message(QStringLiteral("Still there?"), QStringLiteral("Question"), rt::MessageIcon::Question,
                          QStringLiteral("Yes|No"));
        messageReturned = true;
    }));
    // A loop that ignores every request to end; only unwinding stops it.
    ASSERT_TRUE(ProcedureThreads::start([&] {
        Count c{&stubbornUnwound};
        for (;;)
            rt::yieldProcedureThread();
    }));
    auto *area = frame->widget()->findChild<QMdiArea *>();
    ASSERT_TRUE(pumpUntil([&] { return area->subWindowList().size() == 1 && topLevel("Question"); }));
    click(area->subWindowList().at(0)->widget(), "&Insert");
    ASSERT_TRUE(pumpUntil([&] { return area->subWindowList().size() == 2; }));

    frame->close();
    EXPECT_EQ(ProcedureThreads::runningCount(), 0);
    EXPECT_TRUE(a.ended);                          // the browse returned after its form
    EXPECT_EQ(a.answer, rt::response::Cancelled);  // the open form ended cancelled
    EXPECT_TRUE(messageReturned);
    EXPECT_EQ(stubbornUnwound, 1);
    EXPECT_EQ(frame->widget(), nullptr);
    EXPECT_EQ(topLevel("Question"), nullptr);
    frame.reset();
}

// Closing the other procedures ends every thread but the caller's and leaves the frame open; a
// thread that does not end in the time given is told as still running, and the caller goes on.
TEST_F(ThreadWindows, ClosingTheOtherProceduresLeavesTheCallerAndTheFrame)
{
    auto frame = std::make_unique<rt::AppFrame>(QStringLiteral("Orva"));
    frame->show();
    Outcome a;
    bool messageReturned = false, stop = false;
    ASSERT_TRUE(ProcedureThreads::start([&] { storesBrowse("Stores A", "Store A", a); }));
    ASSERT_TRUE(ProcedureThreads::start([&] {
        (void)rt::message(QStringLiteral("Still there?"), QStringLiteral("Question"), rt::MessageIcon::Question,
                          QStringLiteral("Yes|No"));
        messageReturned = true;
    }));
    // A loop that ends only when told here.
    ASSERT_TRUE(ProcedureThreads::start([&] {
        while (!stop)
            rt::yieldProcedureThread();
    }));
    auto *area = frame->widget()->findChild<QMdiArea *>();
    ASSERT_TRUE(pumpUntil([&] { return area->subWindowList().size() == 1 && topLevel("Question"); }));

    std::vector<rt::AppFrame::OthersClosed> results;
    bool callerEnded = false;
    ASSERT_TRUE(ProcedureThreads::start([&] {
        results.push_back(rt::AppFrame::instance()->closeOtherProcedures(300));
        stop = true;
        results.push_back(rt::AppFrame::instance()->closeOtherProcedures(300));
        callerEnded = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return callerEnded; }));
    EXPECT_EQ(results, (std::vector{rt::AppFrame::OthersClosed::StillRunning, rt::AppFrame::OthersClosed::Closed}));
    EXPECT_TRUE(a.ended);
    EXPECT_TRUE(messageReturned);
    EXPECT_EQ(topLevel("Question"), nullptr);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(frame->isOpen());
    ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
    frame.reset();
}

TEST_F(ThreadWindows, DialogsWaitByYieldingAndCloseWhenTheirThreadEnds)
{
    std::optional<QFont> font;
    std::optional<QString> file = QStringLiteral("unset");
    bool busyShown = false;
    bool ended = false;
    const int n = ProcedureThreads::start([&] {
        {
            rt::BusyCursor busy;
            busyShown = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        }
        font = rt::fontDialog(QFont(QStringLiteral("Liberation Sans"), 10), QStringLiteral("Font"));
        file = rt::openFileDialog(QStringLiteral("Open a price list"));
        ended = true;
    });
    ASSERT_TRUE(n);
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<QDialog *>(topLevel("Font")) != nullptr; }));
    EXPECT_TRUE(busyShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    qobject_cast<QDialog *>(topLevel("Font"))->accept();
    ASSERT_TRUE(pumpUntil([] { return topLevel("Open a price list") != nullptr; }));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->family(), QFont(QStringLiteral("Liberation Sans"), 10).family());

    // The file dialog is still open when the thread is asked to end: it answers "cancelled".
    ProcedureThreads::requestEnd(n);
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_FALSE(file.has_value());
    EXPECT_EQ(topLevel("Open a price list"), nullptr);
}

// A message box with a short text and a long caption is wide enough for its whole title in bold
// beside the title bar's icon and buttons.
TEST_F(ThreadWindows, AMessageBoxShowsItsWholeCaption)
{
    const QString caption = QStringLiteral("Voer elektroniese TechnoFresh-verkoopsdata in");
    bool ended = false;
    ASSERT_TRUE(ProcedureThreads::start([&] {
        (void)rt::message(QStringLiteral("1 reël is ingevoer."), caption);
        ended = true;
    }));
    QWidget *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = topLevel(caption)) != nullptr && box->isVisible(); }));
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GT(box->width(), QFontMetrics(bold).horizontalAdvance(caption) + 3 * QFontMetrics(bold).height());
    qobject_cast<QMessageBox *>(box)->buttons().constFirst()->click();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
}

// A path in a message (a backup's copy) is drawn whole on one line wherever the box can grow to
// hold it, and breaks after a "/" only where no box on the screen could: a path of 60 % of the
// screen's width stays whole, after words that fill more than a line of a box of its first width;
// one wider than the screen breaks, every line within the box. The box's text stays as given.
TEST_F(ThreadWindows, AMessagesPathIsDrawnWholeWhereTheBoxCanHoldIt)
{
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const auto pathOf = [&](int width) {
        QString path;
        while (metrics.horizontalAdvance(path) < width)
            path += QStringLiteral("/Rugsteun");
        return path + QStringLiteral("/orva-1.zip");
    };
    for (const auto &[width, whole] : {std::pair{screen * 6 / 10, true}, std::pair{screen * 3 / 2, false}}) {
        SCOPED_TRACE(width);
        const QString path = pathOf(width);
        const QString text = QStringLiteral("Die data is suksesvol gerugsteun. Die rugsteun is %1 en sy kopie is %1.").arg(path);
        bool ended = false;
        ASSERT_TRUE(ProcedureThreads::start([&] {
            (void)rt::message(text, QStringLiteral("Backup"));
            ended = true;
        }));
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = qobject_cast<QMessageBox *>(topLevel(QStringLiteral("Backup")))) && box->isVisible(); }));
        EXPECT_EQ(box->text(), text);
        int widest = 0;
        const QStringList lines = rt::test::messageLines(box, &widest);
        EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        EXPECT_EQ(lines.filter(path).size(), whole ? 2 : 0) << lines.join(QStringLiteral(" | ")).toStdString();
        EXPECT_LE(widest, rt::test::messageTextLabel(box)->contentsRect().width());
        EXPECT_LE(box->width(), screen);
        box->buttons().constFirst()->click();
        ASSERT_TRUE(pumpUntil([&] { return ended; }));
    }
}

// In Afrikaans the file dialog's labels and buttons are Afrikaans.
TEST_F(ThreadWindows, AFileDialogSpeaksTheProgramsLanguage)
{
    const rt::test::Restore<qint16> afrikaans(rt::languageNumber(), qint16(2));
    bool ended = false;
    const int n = ProcedureThreads::start([&] {
        (void)rt::openFileDialog(QStringLiteral("Kies die invoer"));
        ended = true;
    });
    ASSERT_TRUE(n);
    ASSERT_TRUE(pumpUntil([] { return topLevel("Kies die invoer") != nullptr; }));
    auto *dialog = qobject_cast<QFileDialog *>(topLevel("Kies die invoer"));
    ASSERT_NE(dialog, nullptr);
    QStringList shown;
    for (const QLabel *l : dialog->findChildren<QLabel *>())
        shown << l->text();
    for (const QPushButton *b : dialog->findChildren<QPushButton *>())
        shown << b->text();
    for (const char *text : {"Kyk in:", "Lêer&naam:", "Lêertipe:", "&Maak oop", "Kanselleer"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << " in " << shown.join(u'|').toStdString();
    // The file list's columns too.
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    QStringList columns;
    for (int c = 0; c < 4; ++c)
        columns << list->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(columns, (QStringList{"Naam", "Grootte", "Tipe", "Datum gewysig"}));
    for (const char *english : {"Look in:", "File &name:", "Files of type:", "&Open", "Cancel"})
        EXPECT_FALSE(shown.contains(QString::fromUtf8(english))) << english;
    // And the side bar's places.
    auto *side = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    ASSERT_NE(side, nullptr);
    QStringList places;
    for (int row = 0; row < side->model()->rowCount(); ++row)
        places << side->model()->index(row, 0).data().toString();
    EXPECT_TRUE(places.contains(QStringLiteral("Rekenaar"))) << places.join(u'|').toStdString();
    EXPECT_FALSE(places.contains(QStringLiteral("Computer"))) << places.join(u'|').toStdString();
    dialog->reject();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
}

// Every word of the program's file and folder choosers is the program's, in Afrikaans as in
// English (Qt's own dialog knows English only): the title a chooser without a caption of its own
// gets (the backup program's Drive button), labels, buttons, tips, menus, the file types and
// the list's headers, sizes, types and dates. The list's columns show their texts whole.
TEST_F(ThreadWindows, TheChoosersAreWhollyInAfrikaansWithTheirColumnsWhole)
{
    const rt::test::Restore<qint16> afrikaans(rt::languageNumber(), qint16(2));
    struct PictureLanguage
    {
        int was = rt::pictureLanguage();
        PictureLanguage() { rt::setPictureLanguage(2); }
        ~PictureLanguage() { rt::setPictureLanguage(was); }
    } pictures;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime changed(QDate(2026, 12, 16), QTime(6, 1));
    for (const auto &[name, bytes] : {std::pair{"Oes 2026.zip", 1536}, std::pair{"bramb.ini", 300}}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("rugsteun")));
    // Each row: name, size, type, date, as a user reads them (1,536 bytes are 1.5 KB).
    const std::map<QString, QStringList> rows = {
        {QStringLiteral("Oes 2026.zip"), {QStringLiteral("1.5 KB"), QStringLiteral("ZIP-lêer"), QStringLiteral("2026-12-16 06:01")}},
        {QStringLiteral("bramb.ini"), {QStringLiteral("300 grepe"), QStringLiteral("INI-lêer"), QStringLiteral("2026-12-16 06:01")}},
    };
    static const QRegularExpression english(QStringLiteral(
        "\\b(Find|Directory|Directories|Folder|File|Files|unknown|bytes|Back|Forward|Parent|Create|New|View|Detail|List|"
        "Rename|Delete|Show|hidden|Choose|Open|Save|Cancel|Look|Computer|Name|Size|Type|Date|Modified|Recent|Places|"
        "Sidebar|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b"));
    const struct
    {
        const char *chooser;
        const char *title;
        std::function<void()> ask;
    } choosers[] = {
        {"folder", "Kies 'n Gids", [&] { (void)rt::directoryDialog(QString(), dir.path()); }},
        {"open", "Maak Oop", [&] { (void)rt::openFileDialog(QString(), dir.path()); }},
        {"save", "Stoor As", [&] { (void)rt::saveFileDialog(QString(), dir.path()); }},
    };
    for (const auto &c : choosers) {
        SCOPED_TRACE(c.chooser);
        bool ended = false;
        ASSERT_TRUE(ProcedureThreads::start([&] {
            c.ask();
            ended = true;
        }));
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QAbstractItemModel *model = list->model();
        const auto shownRows = [&] {
            std::map<QString, QStringList> shown;
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                QStringList cells;
                for (int col = 1; col < model->columnCount(list->rootIndex()); ++col)
                    cells << model->index(r, col, list->rootIndex()).data().toString();
                shown[model->index(r, 0, list->rootIndex()).data().toString()] = cells;
            }
            return shown;
        };
        ASSERT_TRUE(pumpUntil([&] { return shownRows().count(QStringLiteral("rugsteun")) && shownRows().size() >= 2; }));
        rt::test::pump(100);
        const std::map<QString, QStringList> shown = shownRows();
        EXPECT_EQ(shown.at(QStringLiteral("rugsteun")).value(1), QStringLiteral("Gids"));
        if (QString::fromLatin1(c.chooser) != QLatin1String("folder")) {
            for (const auto &[file, cells] : rows)
                EXPECT_EQ(shown.count(file) ? shown.at(file) : QStringList(), cells) << file.toStdString();
        }

        QStringList words{dialog->windowTitle()};
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
        for (const QLabel *l : dialog->findChildren<QLabel *>())
            words << l->text();
        for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            words << b->text() << b->toolTip() << b->accessibleName();
        for (const QAction *a : dialog->findChildren<QAction *>())
            words << a->text() << a->toolTip();
        for (const QComboBox *box : dialog->findChildren<QComboBox *>())
            if (box->objectName() != QLatin1String("lookInCombo") && box->objectName() != QLatin1String("fileNameEdit"))
                for (int i = 0; i < box->count(); ++i)
                    words << box->itemText(i);
        for (const QWidget *w : dialog->findChildren<QWidget *>())
            words << w->toolTip() << w->accessibleName();
        for (int col = 0; col < model->columnCount(list->rootIndex()); ++col)
            words << model->headerData(col, Qt::Horizontal).toString();
        for (const auto &[file, cells] : shown)
            words << cells;
        for (const QString &w : words)
            EXPECT_FALSE(english.match(w).hasMatch()) << "English: " << w.toStdString();

        // Whole columns: each header and each cell's text within its column's width.
        const QHeaderView *header = list->header();
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int col = 1; col < header->count(); ++col) {
            const QString head = model->headerData(col, Qt::Horizontal).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(head)
                          + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header),
                      header->sectionSize(col))
                << head.toStdString();
            for (const auto &[file, cells] : shown)
                EXPECT_LE(list->fontMetrics().horizontalAdvance(cells.value(col - 1)) + 2 * margin, header->sectionSize(col))
                    << cells.value(col - 1).toStdString();
        }
        // And the side bar's places.
        auto *side = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        ASSERT_NE(side, nullptr);
        EXPECT_GE(side->viewport()->width(), side->sizeHintForColumn(0));
        dialog->reject();
        ASSERT_TRUE(pumpUntil([&] { return ended; }));
    }
}

// The POSIX locks this process holds on a file, as the kernel lists them.
static int locksHeldOn(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pid = ' ' + QByteArray::number(::getpid()) + ' ';
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
    int n = 0;
    for (const QByteArray &line : list.readAll().split('\n'))
        if (line.contains(pid) && line.contains(inode))
            ++n;
    return n;
}

TEST_F(ThreadWindows, AFileDialogInADataSetsFolderLeavesTheDatabaseLocksAlone)
{
    // A database in WAL mode, open as a data set's is: its connection holds a shared lock on the
    // database and on its -shm file for as long as it is open.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString database = dir.filePath(QStringLiteral("orva.vrx"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QFile pay(dir.filePath(QStringLiteral("market.pay")));
    ASSERT_TRUE(pay.open(QIODevice::WriteOnly));
    pay.write("1,2,3\n");
    pay.close();
    ASSERT_GT(locksHeldOn(database), 0);
    ASSERT_GT(locksHeldOn(database + QStringLiteral("-shm")), 0);

    bool ended = false;
    const int n = ProcedureThreads::start([&] {
        (void)rt::openFileDialog(QStringLiteral("Select the Import file"), dir.path(), QStringLiteral("All Files (*)"));   // every file listed, whatever the filter hides
        ended = true;
    });
    ASSERT_TRUE(n);
    ASSERT_TRUE(pumpUntil([] { return topLevel("Select the Import file") != nullptr; }));
    // Wait until the dialog knows every entry of the folder, the database's files included.
    auto *model = topLevel("Select the Import file")->findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        for (const char *name : {"orva.vrx", "orva.vrx-wal", "orva.vrx-shm", "market.pay"}) {
            const QModelIndex entry = model->index(dir.filePath(QString::fromLatin1(name)));
            (void)model->data(entry, Qt::DecorationRole);   // asks for the entry's icon and type
            if (!entry.isValid() || model->type(entry).isEmpty())
                return false;
        }
        return true;
    }, 20000));
    QTest::qWait(200);

    EXPECT_GT(locksHeldOn(database), 0);
    EXPECT_GT(locksHeldOn(database + QStringLiteral("-shm")), 0);
    ProcedureThreads::requestEnd(n);
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    sqlite3_close(db);
}

TEST_F(ThreadWindows, AProcedureThreadCanCloseTheFrame)
{
    auto frame = std::make_unique<rt::AppFrame>(QStringLiteral("Orva"));
    frame->show();
    bool hookRan = false;
    frame->setCloseHook([&] { hookRan = true; });
    Outcome other;
    ASSERT_TRUE(ProcedureThreads::start([&] { storesBrowse("Stores A", "Store A", other); }));
    ASSERT_TRUE(ProcedureThreads::start([] {
        // File > Exit handled on a command's own thread.
        rt::AppFrame::instance()->close();
        Window w(QStringLiteral("QuickWindow"), QStringLiteral("Late"));
        (void)w.ask();
    }));
    ASSERT_TRUE(pumpUntil([&] { return frame->widget() == nullptr; }));
    EXPECT_TRUE(hookRan);
    EXPECT_TRUE(other.ended);
    EXPECT_EQ(ProcedureThreads::runningCount(), 0);
}

// A value the error handler puts in its message (a file's path, the driver's error text naming
// one) keeps its "|" as itself in the box, while the message's own "|" still starts a new line.
TEST_F(ThreadWindows, AValuesBarShowsAsItselfInTheErrorHandlersMessage)
{
    rt::installErrorMessageBoxes();
    struct Case { rt::ErrorId id; rt::ErrorArgs args; const char *text; };
    const Case cases[] = {
        {rt::ErrorId::FileAccess, {.file = QStringLiteral("/data/Plaas|1/orva.vrx"), .errorText = QStringLiteral("disk I/O error")},
         "File /data/Plaas|1/orva.vrx could not be opened.  Error: disk I/O error."},
        {rt::ErrorId::RecordInsert, {.file = QStringLiteral("MrLand"), .errorText = QStringLiteral("/data/Plaas|1 is full")},
         "An error was experienced during the creation of a record.\nFile: MrLand\nError: /data/Plaas|1 is full."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(ProcedureThreads::start([&c] { (void)rt::ErrorHandler().report(c.id, c.args); }));
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = qobject_cast<QMessageBox *>(topLevel(rt::errorTitle(c.id)))) != nullptr; }));
        EXPECT_EQ(box->text().toStdString(), c.text);
        QTest::keyClick(box, Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
    }
    rt::ErrorHandler::setDefaultSink(nullptr);
}

// The error handler asks its questions through a message box whose buttons speak the user's
// language: a numbering error in English, and in Afrikaans a write that met another writer's lock
// asking in standard message 17's words whether to try again.
TEST_F(ThreadWindows, ErrorHandlerAsksThroughAMessageBox)
{
    rt::installErrorMessageBoxes();
    struct Case { qint16 language; rt::ErrorId id; bool asked; const char *text; const char *yes; const char *no; };
    const Case cases[] = {
        {1, rt::ErrorId::AutoIncrement, false,
         "Attempts to automatically number this record have failed.\nFile: MrLand\nKey: \nError: .\nTry Again?", "&Yes", "&No"},
        {2, rt::ErrorId::SavingElsewhere, true, "'n Ander venster of gebruiker is besig om te stoor. Probeer weer.", "&Ja",
         "&Nee"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        const rt::test::Restore<qint16> language(rt::languageNumber(), c.language);
        rt::setPictureLanguage(c.language);   // the standard messages' language
        rt::ErrorAnswer answer = rt::ErrorAnswer::Ok;
        int errorCode = 0;
        ASSERT_TRUE(ProcedureThreads::start([&] {
            rt::ErrorHandler handler;
            const rt::ErrorArgs args{.file = QStringLiteral("MrLand")};
            answer = c.asked ? handler.ask(c.id, args) : handler.report(c.id, args);
            errorCode = ThreadContext::current().errorCode();
        }));
        const QString title = rt::errorTitle(c.id);
        ASSERT_TRUE(pumpUntil([&] { return topLevel(title) != nullptr; }));
        auto *box = qobject_cast<QMessageBox *>(topLevel(title));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
        QStringList buttons;
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        QStringList expected{QString::fromUtf8(c.yes), QString::fromUtf8(c.no)};
        buttons.sort();
        expected.sort();
        EXPECT_EQ(buttons, expected);
        if (buttonIn(box, QString::fromUtf8(c.yes)))
            click(box, QString::fromUtf8(c.yes));
        else
            QTest::keyClick(box, Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
        EXPECT_EQ(answer, rt::ErrorAnswer::Yes);
        EXPECT_NE(errorCode, 0);
    }
    rt::setPictureLanguage(1);
    rt::ErrorHandler::setDefaultSink(nullptr);
    EXPECT_EQ(ThreadContext::mainThread().errorCode(), 0);
}
