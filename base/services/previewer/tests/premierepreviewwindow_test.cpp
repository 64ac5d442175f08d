// The "Report Preview" window driven offscreen on procedure threads: its first screen, the
// layout menu, selection by check boxes and saving through the question and writer windows, the
// messages for an empty selection and a failed automatic write, hidden mode, two previews open at
// once, the frame's menus shut while the question is asked, and the window services' place for
// each window and its registration for translation.
#include "base/services/previewer/premierepreviewwindow.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include "base/dictionary/globals.h"
#include "base/services/previewer/premiereprocedures.h"
#include "base/services/previewer/premierewriters.h"
#include "base/services/previewer/previewertexts.h"
#include "base/services/protaalclass.h"
#include "base/services/structureregistry.h"
#include "base/services/windowplacement.h"
#include "previewerfixture.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/inifile.h"
#include "runtime/core/threadcontext.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/filesizelimit.h"
#include "runtime/testsupport/printers.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/testsupport/zipentries.h"
#include "runtime/ui/accesskeys.h"
#include "runtime/ui/appframe.h"

namespace {

using namespace zrv01;
using namespace zrv01::previewwindow;
using rt::test::buttonIn;
using rt::test::pump;
using rt::test::pumpUntil;
using rt::test::topLevel;
using zrv01::test::runTool;
namespace desktop = rt::test::desktop;

// A preview on its own procedure thread; the test reads its window through `window`.
struct RunningPreview
{
    QPointer<QWidget> widget;
    PreviewWindow *window = nullptr;
    bool ended = false;
    qint32 result = -1;
};

class PreviewWindowTest : public rt::test::WindowTest
{
protected:
    void SetUp() override
    {
        cwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        pages = zrv01::test::writeThreePageReport(dir.path());
        options = PREMIEREPREVIEWEROPTIONS::forReport(QStringLiteral("PrintCropDeliveries"), nullptr);
    }
    void TearDown() override
    {
        rt::test::WindowTest::TearDown();
        if (languageBefore) {
            PROTAALCLASS().KILL();
            GLO_LANGUAGENO() = *languageBefore;
        }
        ASSERT_TRUE(QDir::setCurrent(cwd));
    }

    // Windows translated from the shipped language file into `language` (1 English, 2
    // Afrikaans) from now on in this test; the language before comes back after it.
    void speak(qint16 language)
    {
        if (!languageBefore) {
            languageBefore = GLO_LANGUAGENO();
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx"),
                                    dir.file(QStringLiteral("ZRVlan.vrx"))));
        }
        PROTAALCLASS().KILL();
        PROTAALCLASS().INIT(QStringLiteral("ZRV"), dir.path(), PROTAALCLASS::ModeTranslate, language, 0, 0);
        GLO_LANGUAGENO() = language;
        installWindowTranslation();
    }

    // Starts a preview like PREMIERE does, with its printer writing `printedPdf` when given.
    void start(RunningPreview &run, const QString &printedPdf = QString())
    {
        const int thread = rt::ProcedureThreads::start([this, &run, printedPdf] {
            PreviewWindow w(pages, nullptr);
            if (!printedPdf.isEmpty()) {
                w.printer().setOutputFormat(QPrinter::PdfFormat);
                w.printer().setOutputFileName(printedPdf);
            }
            run.window = &w;
            if (w.open(options)) {
                run.widget = w.widget();
                w.ask();
            }
            run.window = nullptr;
            run.result = w.RETURNVALUE;
            run.ended = true;
        });
        ASSERT_NE(thread, 0);
    }

    // The frame's Afrikaans menus whose letters meet the preview's own (Redigeer's R is Stoo&r As').
    static void addAfrikaansMenus(rt::AppFrame &frame)
    {
        for (const char *menu : {"&Lêer", "&Redigeer", "&Onderhoud", "&Transaksies"})
            frame.addMenuItem(frame.addMenu(QString::fromUtf8(menu)), QStringLiteral("&Item"), [] {});
    }

    // `key` pressed as the user presses it; true once the program has read it (on a real X server
    // it comes a moment later), so that what it did not set off can be told.
    static bool keyRead(QKeyCombination key)
    {
        const bool read = desktop::keyRead(key);
        pump();
        return read;
    }

    // Alt+R where the keys are asks for the file name ("Stoo&r As") and opens no menu of the
    // frame; the question is cancelled by its button and the preview has the keys back.
    static void saveAsByItsLetter(rt::AppFrame &frame, const RunningPreview &run)
    {
        desktop::key(Qt::Key_R, Qt::AltModifier);
        QPointer<QMdiSubWindow> get;
        ASSERT_TRUE(pumpUntil([&] {
            for (QMdiSubWindow *sub : frame.widget()->findChild<QMdiArea *>()->subWindowList())
                if (sub->isVisible() && sub->windowTitle().startsWith(QStringLiteral("Kry ")))
                    get = sub;
            return get != nullptr || QApplication::activePopupWidget() != nullptr;
        }));
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu of the frame opened";
        desktop::click(buttonIn(get->widget(), QStringLiteral("Kanselleer")));
        ASSERT_TRUE(pumpUntil([&] { return (!get || !get->isVisible()) && run.widget->isEnabled(); }));
    }

    static QWidget *visibleWithTitle(const QString &title)
    {
        QWidget *found = nullptr;
        pumpUntil([&] { return (found = topLevel(title)) != nullptr; });
        return found;
    }

    static void choosePopup(const QString &item)
    {
        QMenu *menu = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible() && m->objectName() == QLatin1String("orvaPopup"))
                    menu = m;
            return menu != nullptr;
        }));
        QAction *chosen = rt::test::menuItem(menu, item);
        if (!chosen)
            menu->hide();
        ASSERT_NE(chosen, nullptr) << item.toStdString();
        chosen->trigger();
        menu->hide();
    }

    // Presses Save As (its format PDF) in the preview `window`, types `name` as the file name and
    // presses OK.
    static void saveAsTyped(QWidget *window, const QString &name)
    {
        buttonIn(window, QStringLiteral("SaveAs (PDF)"))->click();
        QWidget *get = visibleWithTitle(QStringLiteral("Get Filename"));
        ASSERT_NE(get, nullptr);
        for (QLineEdit *e : get->findChildren<QLineEdit *>())
            if (e->text().endsWith(QLatin1String(".pdf")))
                e->setText(name);
        buttonIn(get, QStringLiteral("OK"))->click();
    }

    // The text of the message box that is up now; it is answered with OK, and `behind` is
    // usable again before this returns.
    static QString answerMessage(QWidget *behind = nullptr)
    {
        QMessageBox *box = nullptr;
        pumpUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
            return box != nullptr;
        });
        if (!box)
            return QString();
        const QString text = box->text();
        buttonIn(box, QStringLiteral("OK"))->click();
        pumpUntil([&] { return !box || !box->isVisible(); });
        if (behind)
            pumpUntil([&] { return behind->isEnabled(); });
        return text;
    }

    // Whether a message box is open now.
    static bool messageOpen()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                return true;
        return false;
    }

    static bool labelShows(QWidget *window, const QString &text)
    {
        for (QLabel *l : window->findChildren<QLabel *>())
            if (l->text() == text)
                return true;
        return false;
    }

    rt::test::TempDir dir;
    QString cwd;
    PRINTPREVIEWFILEQUEUE pages;
    PREMIEREPREVIEWEROPTIONS options;
    std::optional<qint16> languageBefore;   // set once the test speaks a language of its own
};

TEST_F(PreviewWindowTest, OpensOnTheFirstPageWithEveryPageSelected)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    PreviewWindow &w = *run.window;
    EXPECT_EQ(w.lastControl(), SaveAsPdfButton);
    EXPECT_EQ(w.useName(PageNumber), QStringLiteral("?PR:PAGENUMBER"));
    EXPECT_EQ(w.text(CloseButton), QStringLiteral("Cl&ose"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(w.controlWidget(PageNumber))->text(), QStringLiteral("1"));
    EXPECT_EQ(w.text(OutOf), QStringLiteral("/ 3"));
    EXPECT_TRUE(w.slotImage(1)->isVisible());
    EXPECT_FALSE(w.slotImage(2)->isVisible());
    EXPECT_TRUE(w.slotCheckBox(1)->isChecked());
    EXPECT_EQ(w.drawnPage(1), 1);
    EXPECT_EQ(w.highlightedSlot(), 1);
    EXPECT_FALSE(w.isEnabled(PreviousPage));
    EXPECT_TRUE(w.isEnabled(NextPage));
    EXPECT_TRUE(w.isHidden(EmailButton));
    EXPECT_FALSE(w.isEnabled(EmailButton));

    // Page area placement: slot 1 fills the group below its check box.
    const QRect group = w.controlWidget(ImagesGroup)->geometry();
    EXPECT_EQ(w.slotImage(1)->geometry().x(), group.x() + 1);

    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    EXPECT_EQ(run.result, 0);
    // The window keeps its place under its own section of the settings file.
    EXPECT_GT(rt::IniFile(QStringLiteral("orva.INI")).intValue(u"Premiere", u"Width", 0), 0);
}

TEST_F(PreviewWindowTest, NavigationAndTheScrollListMoveThroughThePages)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    PreviewWindow &w = *run.window;
    qobject_cast<QPushButton *>(w.controlWidget(LastPage))->click();
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 3; }));
    EXPECT_FALSE(w.isEnabled(NextPage));
    EXPECT_EQ(w.thumbScrollBar()->value(), 66);
    w.thumbScrollBar()->setValue(40);   // 40 x 3 / 100 + 1: page 2
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 2; }));
    auto *number = qobject_cast<QLineEdit *>(w.controlWidget(PageNumber));
    number->setText(QStringLiteral("99"));
    w.post(rt::Event::Accepted, PageNumber);
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 3; }));
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

TEST_F(PreviewWindowTest, EnterSearchesFromTheCurrentPageAndTheButtonSearchesOn)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    PreviewWindow &w = *run.window;
    auto *search = qobject_cast<QLineEdit *>(w.controlWidget(Search));
    QTest::keyClicks(search, QStringLiteral("crop deliveries"));
    QTest::keyClick(search, Qt::Key_Return);
    pump();
    EXPECT_EQ(w.drawnPage(1), 1);   // every page has it: a new search stays on page 1
    QPushButton *button = buttonIn(window, QStringLiteral("Search"));
    button->click();
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 2; }));
    QTest::keyClick(search, Qt::Key_Return);   // unchanged text: searches on
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 3; }));

    search->clear();
    QTest::keyClicks(search, QStringLiteral("Laetitia"));
    QTest::keyClick(search, Qt::Key_Return);
    pump();
    EXPECT_EQ(w.drawnPage(1), 3);
    button->click();                            // only on this page: found again after the others
    pump();
    EXPECT_EQ(w.drawnPage(1), 3);
    search->clear();
    QTest::keyClicks(search, QStringLiteral("Bananas"));
    QTest::keyClick(search, Qt::Key_Return);
    pump();
    EXPECT_EQ(w.drawnPage(1), 3);
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

TEST_F(PreviewWindowTest, ReopensWithTheSizeItClosedWith)
{
    QSize closedWith;
    for (int round = 0; round < 2; ++round) {
        RunningPreview run;
        start(run);
        QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
        ASSERT_NE(window, nullptr);
        if (round == 0) {
            window->resize(window->size() + QSize(120, 60));
            closedWith = window->size();
        } else {
            ASSERT_TRUE(pumpUntil([&] { return window->size() == closedWith; }));
            // The page area follows the stored size as it does a resize.
            const QRect group = run.window->controlWidget(ImagesGroup)->geometry();
            EXPECT_EQ(run.window->slotImage(1)->width(), group.width() - 2);
        }
        buttonIn(window, QStringLiteral("Close"))->click();
        ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    }
}

// The window services put a window's stored size back as it opens, before the preview has laid
// out its page area: the controls still keep to the edges they are anchored to.
TEST_F(PreviewWindowTest, AStoredSizePutBackAsTheWindowOpensKeepsTheDesignedAnchors)
{
    QSize designed;
    QRect group, close, zoom, search;
    {
        RunningPreview run;
        start(run);
        QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
        ASSERT_NE(window, nullptr);
        designed = window->size();
        group = run.window->controlWidget(ImagesGroup)->geometry();
        close = run.window->controlWidget(CloseButton)->geometry();
        zoom = run.window->controlWidget(ZoomIn)->geometry();
        search = run.window->controlWidget(SearchButton)->geometry();
        buttonIn(window, QStringLiteral("Close"))->click();
        ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    }
    rt::IniFile ini(QStringLiteral("orva.INI"));
    ASSERT_TRUE(ini.setValue(u"Premiere", u"Width", qint64(designed.width() + 200)));
    ASSERT_TRUE(ini.setValue(u"Premiere", u"Height", qint64(designed.height() + 100)));
    rt::Window::addGlobalAfterOpenHook([](rt::Window &w) { WindowPlacement::restore(w, w.procedureName()); });

    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    PreviewWindow &w = *run.window;
    ASSERT_TRUE(pumpUntil([&] { return w.controlWidget(CloseButton)->geometry() == close.translated(200, 100); }));
    EXPECT_EQ(window->size(), designed + QSize(200, 100));
    EXPECT_EQ(w.controlWidget(ImagesGroup)->geometry(), group.adjusted(0, 0, 200, 100));
    EXPECT_EQ(w.controlWidget(ZoomIn)->geometry(), zoom);
    EXPECT_EQ(w.controlWidget(SearchButton)->geometry(), search.translated(200, 0));
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// Every window of the previewer opens under the names it is registered with for translation, and
// keeps its place under its own section.
TEST_F(PreviewWindowTest, EveryPreviewerWindowIsRegisteredUnderItsNames)
{
    QSet<QString> opened;
    rt::Window::addGlobalAfterOpenHook([&opened](rt::Window &w) {
        opened.insert(w.procedureName() + QLatin1Char(' ') + w.structureName());
        EXPECT_EQ(StructureRegistry::libraryKey(w.procedureName(), w.structureName()), QStringLiteral("zrv01"))
            << w.procedureName().toStdString();
    });
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    buttonIn(window, QStringLiteral("Select No Pages"))->click();
    const struct
    {
        int button;
        const char *writer;
    } formats[] = {{SaveAsPdfButton, "Save As PDF File"}, {SaveAsExcelButton, "Save As Excel File"},
                   {SaveAsWordButton, "Save As Word File"}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.writer);
        run.window->post(rt::Event::Accepted, f.button);
        QWidget *get = visibleWithTitle(QStringLiteral("Get Filename"));
        ASSERT_NE(get, nullptr);
        buttonIn(get, QStringLiteral("OK"))->click();
        QWidget *writer = visibleWithTitle(QString::fromLatin1(f.writer));
        ASSERT_NE(writer, nullptr);
        // Nothing selected: said in the writer, and in no second window.
        ASSERT_TRUE(pumpUntil([&] { return writer->isEnabled() && labelShows(writer, QStringLiteral("Error Creating File")); }));
        EXPECT_FALSE(messageOpen());
        buttonIn(writer, QStringLiteral("Close"))->click();
        ASSERT_TRUE(pumpUntil([&] { return !topLevel(QString::fromLatin1(f.writer)); }));
    }
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));

    const QStringList names = {QStringLiteral("Premiere"), QStringLiteral("PremiereGetData"),
                               QStringLiteral("PremiereCreatePDFFromQueue"), QStringLiteral("PremiereCreateExcelFromQueue"),
                               QStringLiteral("PremiereCreateWordFromQueue")};
    EXPECT_EQ(opened, QSet<QString>({names[0] + QStringLiteral(" PreviewWindow"), names[1] + QStringLiteral(" Window"),
                                     names[2] + QStringLiteral(" Window"), names[3] + QStringLiteral(" Window"),
                                     names[4] + QStringLiteral(" Window")}));
    const rt::IniFile ini(QStringLiteral("orva.INI"));
    for (const QString &section : names)
        EXPECT_GT(ini.intValue(section, u"Width", 0), 0) << section.toStdString();
}

TEST_F(PreviewWindowTest, ZoomAndPageKeysWorkThroughTheirShortcuts)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    PreviewWindow &w = *run.window;
    QWidget *page = w.slotImage(1)->widget();
    const int atPageWidth = page->width();
    buttonIn(window, QStringLiteral("Zoom In"))->click();
    ASSERT_TRUE(pumpUntil([&] { return page->width() == qRound(atPageWidth * 1.25) || page->width() == atPageWidth * 5 / 4; }));
    w.slotImage(1)->setFocus();
    QTest::keyClick(w.slotImage(1), Qt::Key_Minus, Qt::KeypadModifier);
    ASSERT_TRUE(pumpUntil([&] { return page->width() == atPageWidth; }));
    EXPECT_DOUBLE_EQ(w.VIEW.zoom(), 1.0);

    QTest::keyClick(w.slotImage(1), Qt::Key_End);
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 3; }));
    QTest::keyClick(w.slotImage(1), Qt::Key_PageUp);
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 2; }));
    QTest::keyClick(w.slotImage(1), Qt::Key_Home);
    ASSERT_TRUE(pumpUntil([&] { return w.drawnPage(1) == 1; }));
    QTest::keyClick(w.slotImage(1), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !w.isSelected(1) && !w.isSelected(3); }));
    QTest::keyClick(w.slotImage(1), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return w.isSelected(1) && w.isSelected(2) && w.isSelected(3); }));
    QTest::keyClick(w.slotImage(1), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

TEST_F(PreviewWindowTest, TickedPagesAreSavedAsAPasswordedPdf)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    PreviewWindow &w = *run.window;

    // Three pages offer the layouts up to three pages.
    buttonIn(window, QStringLiteral("Layout"))->click();
    choosePopup(QStringLiteral("3 Pages"));
    ASSERT_TRUE(pumpUntil([&] { return w.slotImage(3)->isVisible(); }));
    EXPECT_FALSE(w.slotImage(4)->isVisible());

    buttonIn(window, QStringLiteral("Select No Pages"))->click();
    ASSERT_TRUE(pumpUntil([&] { return !w.slotCheckBox(1)->isChecked(); }));
    w.slotCheckBox(1)->click();
    w.slotCheckBox(3)->click();
    pumpUntil([&] { return w.isSelected(3) && w.isSelected(1); });
    EXPECT_FALSE(w.isSelected(2));

    QWidget *saveAs = buttonIn(window, QStringLiteral("SaveAs (PDF)"));
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == window; }));
    QTest::mouseClick(saveAs, Qt::LeftButton);
    QWidget *get = visibleWithTitle(QStringLiteral("Get Filename"));
    ASSERT_NE(get, nullptr);
    // It opens just below the button that asked for it, across from it as far as the screen allows.
    const QPoint below = saveAs->mapToGlobal(QPoint(0, saveAs->height()));
    const QRect placed = get->geometry();
    EXPECT_GE(placed.top(), below.y());
    EXPECT_LT(placed.top(), below.y() + 10);
    EXPECT_LE(placed.left(), below.x() + saveAs->width());
    EXPECT_GE(placed.right(), below.x());
    const auto edits = get->findChildren<QLineEdit *>();
    QLineEdit *name = nullptr, *password = nullptr;
    for (QLineEdit *e : edits) {
        if (e->text().endsWith(QLatin1String(".pdf")))
            name = e;
        else
            password = e;
    }
    ASSERT_TRUE(name && password);
    EXPECT_EQ(name->text(), dir.path() + QStringLiteral("/PrintCropDeliveries.pdf"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Typed as a user does: the name, one Tab, the password, Enter.
    QApplication::setActiveWindow(get);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == name; }));
    rt::test::typeInto(name, QStringLiteral("Selected"));
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == password; }));
    QTest::keyClicks(password, QStringLiteral("Oes-2026"));
    QTest::keyClick(password, Qt::Key_Return);

    QWidget *writer = visibleWithTitle(QStringLiteral("Save As PDF File"));
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return labelShows(writer, QStringLiteral("File Created")); }));
    const QString file = dir.file(QStringLiteral("Selected.pdf"));
    EXPECT_TRUE(labelShows(writer, file));
    // Enter closes it.
    QApplication::setActiveWindow(writer);
    ASSERT_TRUE(pumpUntil([&] { return writer->isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !topLevel(QStringLiteral("Save As PDF File")); }));
    // The name written is proposed next time.
    EXPECT_EQ(w.PREVIEWPARMS.PDFFILENAME, file);
    EXPECT_EQ(options.PDFFILENAME, QStringLiteral("PrintCropDeliveries.pdf"));

    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), file}), 0);
    QByteArray text;
    EXPECT_EQ(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), QStringLiteral("Oes-2026"), file, QStringLiteral("-")},
                      &text), 0);
    EXPECT_TRUE(text.contains("Apples Golden"));
    EXPECT_TRUE(text.contains("Plums Laetitia"));
    EXPECT_FALSE(text.contains("Pears"));

    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// A file is of the format its name says: after Excel was chosen from the menu beside Save As,
// "x.pdf" typed under Save As is written as a PDF that a reader opens, not as a workbook. The
// button names the format it writes all along.
TEST_F(PreviewWindowTest, SaveAsWritesTheFormatItsNameSaysAndNamesIt)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    auto *saveAs = qobject_cast<QPushButton *>(run.window->controlWidget(SaveAsButton));
    ASSERT_NE(saveAs, nullptr);
    const auto shown = [saveAs] { return QString(saveAs->text()).remove(QLatin1Char('&')); };
    EXPECT_EQ(shown(), QStringLiteral("SaveAs (PDF)"));
    const auto save = [&](const QString &typed, const QString &writerTitle) {
        QWidget *get = visibleWithTitle(QStringLiteral("Get Filename"));
        ASSERT_NE(get, nullptr);
        if (!typed.isEmpty())
            for (QLineEdit *e : get->findChildren<QLineEdit *>())
                if (e->echoMode() == QLineEdit::Normal)
                    e->setText(typed);
        buttonIn(get, QStringLiteral("OK"))->click();
        QWidget *writer = visibleWithTitle(writerTitle);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return labelShows(writer, QStringLiteral("File Created")); }));
        buttonIn(writer, QStringLiteral("Close"))->click();
        ASSERT_TRUE(pumpUntil([&] { return !topLevel(writerTitle); }));
    };

    qobject_cast<QPushButton *>(run.window->controlWidget(SaveAsAdvanced))->click();
    choosePopup(QStringLiteral("Excel"));
    save(QString(), QStringLiteral("Save As Excel File"));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("PrintCropDeliveries.xlsx"))));
    EXPECT_EQ(shown(), QStringLiteral("SaveAs (Excel)"));

    saveAs->click();
    save(QStringLiteral("x.pdf"), QStringLiteral("Save As PDF File"));
    EXPECT_EQ(shown(), QStringLiteral("SaveAs (PDF)"));
    const QString pdf = dir.file(QStringLiteral("x.pdf"));
    EXPECT_EQ(run.window->PREVIEWPARMS.PDFFILENAME, pdf);
    EXPECT_EQ(run.window->PREVIEWPARMS.EXCELFILENAME, dir.file(QStringLiteral("PrintCropDeliveries.xlsx")));
    QByteArray text;
    EXPECT_EQ(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
    EXPECT_TRUE(text.contains("Apples Golden"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("x.*")}, QDir::Files), QStringList{QStringLiteral("x.pdf")});

    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

TEST_F(PreviewWindowTest, AWriterThatWroteNothingSaysSoAndKeepsTheName)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    buttonIn(window, QStringLiteral("Select No Pages"))->click();
    run.window->post(rt::Event::Accepted, SaveAsWordButton);
    QWidget *get = visibleWithTitle(QStringLiteral("Get Filename"));
    ASSERT_NE(get, nullptr);
    buttonIn(get, QStringLiteral("OK"))->click();
    QWidget *writer = visibleWithTitle(QStringLiteral("Save As Word File"));
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return writer->isEnabled() && labelShows(writer, QStringLiteral("Error Creating File")); }));
    EXPECT_TRUE(labelShows(writer, QStringLiteral("No pages are selected, so no file was written.")));
    EXPECT_FALSE(messageOpen());
    buttonIn(writer, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return !topLevel(QStringLiteral("Save As Word File")); }));
    EXPECT_EQ(run.window->PREVIEWPARMS.WORDFILENAME, dir.file(QStringLiteral("PrintCropDeliveries.docx")));
    EXPECT_FALSE(QFile::exists(run.window->PREVIEWPARMS.WORDFILENAME));
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// A PDF that cannot be saved is said in the writer window, which stays open to be read; a reason
// that fits the window's line is said there alone, one wider than the line (a long path) in a
// message as well, where it shows whole. No file is left, and ending the threads with the writer
// still open ends them. Both targets lie in the test's own folder: a folder named as the file
// (replacing it is agreed to, and fails with a reason short enough for any temporary folder's
// name) and a folder that is not there, whose name is wider than the line.
TEST_F(PreviewWindowTest, AFailedPdfSaveIsShownAndTheThreadsStillEnd)
{
    const struct
    {
        const char *name;
        bool fits;
    } cases[] = {
        {"R.pdf", true},
        {"a-folder-that-is-not-there-and-whose-name-is-wider-than-the-writers-line/R.pdf", false},
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("R.pdf/kept")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.file(QString::fromLatin1(c.name));
        RunningPreview run;
        start(run);
        QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
        ASSERT_NE(window, nullptr);
        saveAsTyped(window, target);
        if (c.fits) {
            QMessageBox *replace = nullptr;
            ASSERT_TRUE(pumpUntil([&] { return (replace = rt::test::messageBox()) != nullptr; }));
            ASSERT_TRUE(replace->text().contains(QStringLiteral("already exists"))) << replace->text().toStdString();
            const QPointer<QMessageBox> asked = replace;
            buttonIn(replace, QStringLiteral("Yes"))->click();
            ASSERT_TRUE(pumpUntil([&] { return !asked || !asked->isVisible(); }));
        }
        // The writer window, not a message under its caption.
        QWidget *writer = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !qobject_cast<QMessageBox *>(w) && w->windowTitle() == QLatin1String("Save As PDF File"))
                    writer = w;
            return writer != nullptr;
        }));
        ASSERT_TRUE(pumpUntil([&] { return labelShows(writer, QStringLiteral("Error Creating File")); }));
        const QList<QLabel *> labels = writer->findChildren<QLabel *>();
        const auto reason = std::find_if(labels.begin(), labels.end(), [&](const QLabel *l) { return l->text().contains(target); });
        ASSERT_NE(reason, labels.end());
        // Measured as the window measures it; the targets were chosen so that each lies on its side.
        ASSERT_EQ((*reason)->fontMetrics().horizontalAdvance((*reason)->text()) <= (*reason)->width(), c.fits)
            << (*reason)->fontMetrics().horizontalAdvance((*reason)->text()) << " of " << (*reason)->width();
        if (c.fits) {
            pump(100);
            EXPECT_FALSE(messageOpen());
        } else {
            // A long path may break after each "/" in a message (an invisible break).
            EXPECT_TRUE(answerMessage().remove(QChar(0x200B)).contains(target));
        }
        EXPECT_TRUE(writer->isVisible());
        EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("R.pdf/kept"))).isDir());
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QDir(dir.file(QStringLiteral("R.pdf"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The writer stays open for the user to read; the program ends meanwhile.
        rt::test::endProcedureThreads();
        EXPECT_TRUE(run.ended);
    }
}

// In hidden mode a file that was not written ends the run there, with the writer's message:
// nothing after it is carried out as if it had been written, printing included.
TEST_F(PreviewWindowTest, HiddenModeStopsAtAFileItCouldNotWrite)
{
    options.HIDEWINDOW = 1;
    options.DESTINATION = QStringLiteral("XP");
    options.EXCELEDITPASSWORD = QStringLiteral("Wysig");
    RunningPreview run;
    const QString printed = dir.file(QStringLiteral("printed.pdf"));
    start(run, printed);
    const QString shown = answerMessage();
    EXPECT_TRUE(shown.contains(QStringLiteral("was not written"))) << shown.toStdString();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    pump(200);
    EXPECT_FALSE(QFile::exists(printed));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("PrintCropDeliveries.xlsx"))));
}

// A disk that fills up while a hidden run writes its document: the run says so and leaves no
// document, whole or in part.
TEST_F(PreviewWindowTest, HiddenModeOnAFullDiskSaysSoAndLeavesNoFile)
{
    options.HIDEWINDOW = 1;
    options.DESTINATION = QStringLiteral("W");
    RunningPreview run;
    rt::test::FileSizeLimit disk;
    disk.set(100);
    start(run);
    const QString shown = answerMessage();
    disk.lift();
    EXPECT_TRUE(shown.contains(dir.file(QStringLiteral("PrintCropDeliveries.docx")))) << shown.toStdString();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.docx*"), QStringLiteral(".*docx*")},
                                           QDir::Files | QDir::Hidden).isEmpty());
}

// The page number reads "Page 1 / 3": the word stands once, not once more outside its box.
TEST_F(PreviewWindowTest, PageStandsOnceBesideTheNumber)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    int shown = 0;
    for (QLabel *l : window->findChildren<QLabel *>())
        shown += l->isVisible() && l->text() == QLatin1String("Page");
    EXPECT_EQ(shown, 1);
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// A preview kept open while the language changes takes the new words whole: Save As names its
// format and the page count stands beside the number, also after another format is chosen.
TEST_F(PreviewWindowTest, ALanguageChangeWhileOpenKeepsSaveAsFormatAndPageCount)
{
    RunningPreview run;
    start(run);
    ASSERT_NE(visibleWithTitle(QStringLiteral("Report Preview")), nullptr);
    auto *saveAs = qobject_cast<QPushButton *>(run.window->controlWidget(SaveAsButton));
    ASSERT_NE(saveAs, nullptr);
    const auto shown = [saveAs] { return QString(saveAs->text()).remove(QLatin1Char('&')); };
    EXPECT_EQ(shown(), QStringLiteral("SaveAs (PDF)"));
    EXPECT_EQ(run.window->text(OutOf), QStringLiteral("/ 3"));

    speak(2);
    zrv01::retranslateOpenWindows();
    EXPECT_EQ(shown(), QStringLiteral("Stoor As (PDF)"));
    EXPECT_EQ(run.window->text(OutOf), QStringLiteral("/ 3"));
    qobject_cast<QPushButton *>(run.window->controlWidget(SaveAsAdvanced))->click();
    choosePopup(QStringLiteral("Excel"));
    QWidget *get = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Kry ")))
                get = w;
        return get != nullptr;
    }));
    EXPECT_EQ(shown(), QStringLiteral("Stoor As (Excel)"));
    buttonIn(get, QStringLiteral("Kanselleer"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.widget->isEnabled(); }));

    speak(1);
    zrv01::retranslateOpenWindows();
    EXPECT_EQ(shown(), QStringLiteral("SaveAs (Excel)"));
    run.window->post(rt::Event::Accepted, CloseButton);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// In the frame, with the preview maximized, the question window opens at its own size in front
// of it, and the preview stays maximized behind it.
TEST_F(PreviewWindowTest, TheQuestionOpensAtItsSizeInFrontOfAMaximizedPreview)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.widget()->resize(1200, 900);
    frame.show();
    RunningPreview run;
    start(run);
    ASSERT_TRUE(pumpUntil([&] { return run.widget != nullptr; }));
    auto *preview = qobject_cast<QMdiSubWindow *>(run.widget->parentWidget());
    ASSERT_NE(preview, nullptr);
    preview->showMaximized();
    pump(50);
    run.window->post(rt::Event::Accepted, SaveAsButton);
    QPointer<QMdiSubWindow> get;
    ASSERT_TRUE(pumpUntil([&] {
        for (QMdiSubWindow *sub : preview->mdiArea()->subWindowList())
            if (sub->isVisible() && sub->windowTitle() == QLatin1String("Get Filename"))
                get = sub;
        return get != nullptr;
    }));
    pump(50);
    EXPECT_FALSE(get->isMaximized());
    EXPECT_TRUE(preview->isMaximized());
    EXPECT_LT(get->width(), preview->mdiArea()->viewport()->width());
    EXPECT_LT(get->height(), preview->mdiArea()->viewport()->height() / 2);
    buttonIn(get->widget(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(pumpUntil([&] { return !get || !get->isVisible(); }));
    EXPECT_TRUE(preview->isMaximized());
    run.window->post(rt::Event::Accepted, CloseButton);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// While the question is asked (Save As clicked), Alt with a letter of the frame's menus opens
// none of them, nor does a click on the menu bar; the question's own letters still work, and once
// it has gone the preview, where the keys are again, reaches the menus.
TEST_F(PreviewWindowTest, NoMenuOfTheFrameOpensWhileTheQuestionIsAsked)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    int chosen = 0;
    frame.addMenuItem(frame.addMenu(QStringLiteral("&Window")), QStringLiteral("&Cascade"), [&] { ++chosen; });
    frame.show();
    QMenuBar *bar = frame.widget()->menuBar();
    RunningPreview run;
    start(run);
    ASSERT_TRUE(pumpUntil([&] { return run.widget != nullptr; }));
    QWidget *saveAs = run.window->controlWidget(SaveAsButton);
    desktop::click(saveAs);
    QPointer<QMdiSubWindow> get;
    ASSERT_TRUE(pumpUntil([&] {
        for (QMdiSubWindow *sub : frame.widget()->findChild<QMdiArea *>()->subWindowList())
            if (sub->isVisible() && sub->windowTitle() == QLatin1String("Get Filename"))
                get = sub;
        return get != nullptr;
    }));
    auto *name = qobject_cast<QLineEdit *>(get->findChildren<QLineEdit *>().value(0));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return name->hasFocus() && desktop::hasKeys(name); }));
    const QString asked = name->text();

    ASSERT_TRUE(keyRead(QKeyCombination(Qt::AltModifier, Qt::Key_W)));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(name->hasFocus());
    if (QApplication::activePopupWidget())
        desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    desktop::click(bar, bar->actionGeometry(bar->actions().value(0)).center());
    pump(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    if (QApplication::activePopupWidget())
        desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(name->text(), asked);

    ASSERT_TRUE(pumpUntil([&] { return name->hasFocus() && desktop::hasKeys(name); }));
    desktop::key(Qt::Key_C, Qt::AltModifier);   // the question's Cancel
    ASSERT_TRUE(pumpUntil([&] { return (!get || !get->isVisible()) && run.widget->isEnabled(); }));
    ASSERT_TRUE(pumpUntil([&] { return saveAs->hasFocus() && desktop::hasKeys(saveAs); }));
    desktop::key(Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    run.window->post(rt::Event::Accepted, CloseButton);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// In Afrikaans every letter of "Stoor As" is another button's or a menu's of the frame; it takes
// the least used menu's (Redigeer), so Alt+T from the preview still opens Transaksies while Alt+R
// asks for the file name.
TEST_F(PreviewWindowTest, InAfrikaansSaveAsLeavesTheTransactionsMenuItsLetter)
{
    speak(2);
    rt::AppFrame frame(QStringLiteral("Orva"));
    for (const char *menu : {"&Lêer", "&Redigeer", "&Onderhoud", "&Transaksies", "Ta&belle", "&Verslae", "V&enster",
                             "&Hulp", "T&aal"})
        frame.addMenuItem(frame.addMenu(QString::fromUtf8(menu)), QStringLiteral("&Item"), [] {});
    frame.show();
    RunningPreview run;
    start(run);
    ASSERT_TRUE(pumpUntil([&] { return run.widget != nullptr; }));
    QWidget *close = run.window->controlWidget(CloseButton);
    close->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return close->hasFocus(); }));

    QTest::keyClick(close, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->title(), QStringLiteral("&Transaksies"));
    opened->close();
    close->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() == nullptr && close->hasFocus(); }));

    QTest::keyClick(close, Qt::Key_R, Qt::AltModifier);
    QPointer<QMdiSubWindow> get;
    ASSERT_TRUE(pumpUntil([&] {
        for (QMdiSubWindow *sub : frame.widget()->findChild<QMdiArea *>()->subWindowList())
            if (sub->isVisible() && sub->windowTitle().startsWith(QStringLiteral("Kry ")))
                get = sub;
        return get != nullptr;
    }));
    buttonIn(get->widget(), QStringLiteral("Kanselleer"))->click();
    ASSERT_TRUE(pumpUntil([&] { return (!get || !get->isVisible()) && run.widget->isEnabled(); }));
    run.window->post(rt::Event::Accepted, CloseButton);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// The window's own letters answer from every control of it: from each stop of its Tab order
// (the page image and its check box among them), reached by Tab after Esc out of the layout menu
// (opened by a click), Alt+R asks for the file name ("Stoo&r As") and opens no menu of the frame
// (Redigeer).
TEST_F(PreviewWindowTest, InAfrikaansSaveAsAnswersItsLetterFromEveryControl)
{
    speak(2);
    rt::AppFrame frame(QStringLiteral("Orva"));
    addAfrikaansMenus(frame);
    frame.show();
    RunningPreview run;
    start(run);
    ASSERT_TRUE(pumpUntil([&] { return run.widget != nullptr; }));
    QWidget *layout = run.window->controlWidget(PagesButton);
    desktop::click(layout);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activePopupWidget() && run.widget->isEnabled(); }));
    ASSERT_TRUE(pumpUntil([&] { return layout->hasFocus() && desktop::hasKeys(layout); }));
    QSet<QWidget *> stops;
    for (int tabs = 0; tabs < 30; ++tabs) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (stops.contains(focus))
            break;   // round the window once
        stops.insert(focus);
        SCOPED_TRACE(focus->metaObject()->className());
        ASSERT_NO_FATAL_FAILURE(saveAsByItsLetter(frame, run));
        // The letter pressed Save As, which keeps the keys: Tab round to this stop, then on.
        ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(run.widget); }));
        for (int back = 0; back < 30 && QApplication::focusWidget() != focus; ++back)
            ASSERT_TRUE(keyRead(QKeyCombination(Qt::Key_Tab)));
        ASSERT_EQ(QApplication::focusWidget(), focus) << "Tab never came back to it";
        ASSERT_TRUE(keyRead(QKeyCombination(Qt::Key_Tab)));
    }
    EXPECT_GE(stops.size(), 15);
    run.window->post(rt::Event::Accepted, CloseButton);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// Esc out of a menu of the frame (opened by its letter, Transaksies) leaves the keyboard in the
// frame's menu bar, which draws nothing to say so while the preview still looks active. Tab goes
// back to the preview's controls, and the preview's own letter answers there too: Alt+R asks for
// the file name ("Stoo&r As") and opens no Redigeer, however often it is done. Alt alone and then
// the letter still opens the menu.
TEST_F(PreviewWindowTest, AfterEscOutOfAFrameMenuTheKeysAreThePreviewsAgain)
{
    speak(2);
    rt::AppFrame frame(QStringLiteral("Orva"));
    QMenuBar *bar = frame.widget()->menuBar();
    addAfrikaansMenus(frame);
    frame.show();
    RunningPreview run;
    start(run);
    ASSERT_TRUE(pumpUntil([&] { return run.widget != nullptr; }));
    QWidget *zoom = run.window->controlWidget(ZoomIn);
    desktop::click(zoom);
    ASSERT_TRUE(pumpUntil([&] { return zoom->hasFocus() && desktop::hasKeys(zoom); }));
    const auto escOutOfTransactions = [&] {
        desktop::key(Qt::Key_T, Qt::AltModifier);
        QMenu *opened = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (opened = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        ASSERT_EQ(opened->title(), QStringLiteral("&Transaksies"));
        desktop::key(Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([&] { return !QApplication::activePopupWidget() && bar->hasFocus(); }));
    };

    ASSERT_NO_FATAL_FAILURE(escOutOfTransactions());
    for (int tab = 0; tab < 12; ++tab)
        ASSERT_TRUE(keyRead(QKeyCombination(Qt::Key_Tab)));
    EXPECT_TRUE(run.widget->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(QApplication::focusWidget(), zoom) << "Tab went nowhere";
    ASSERT_NO_FATAL_FAILURE(saveAsByItsLetter(frame, run));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(escOutOfTransactions());
        ASSERT_NO_FATAL_FAILURE(saveAsByItsLetter(frame, run));
    }

    desktop::key(Qt::Key_Alt);
    ASSERT_TRUE(pumpUntil([&] { return bar->hasFocus(); }));
    desktop::key(Qt::Key_R);
    QMenu *opened = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (opened = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    EXPECT_EQ(opened->title(), QStringLiteral("&Redigeer"));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    run.window->post(rt::Event::Accepted, CloseButton);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

// The question's name, password and look-up button answer letters of their own, in both
// languages: Alt with the prompt's letter goes to its entry, the button's opens the file chooser.
TEST_F(PreviewWindowTest, TheQuestionsNamePasswordAndBrowseButtonAnswerTheirLetters)
{
    const struct
    {
        qint16 language;
        const char *title;
        Qt::Key name, password, browse;
        const char *chooser;
    } cases[] = {
        {1, "Get Filename", Qt::Key_F, Qt::Key_P, Qt::Key_B, "Select File to Save As"},
        {2, "Kry Lêernaam", Qt::Key_L, Qt::Key_W, Qt::Key_B, "Kies die lêer om as te stoor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        speak(c.language);
        RunningPreview run;
        start(run);
        ASSERT_TRUE(pumpUntil([&] { return run.widget != nullptr; }));
        run.window->post(rt::Event::Accepted, SaveAsButton);
        QWidget *get = visibleWithTitle(QString::fromUtf8(c.title));
        ASSERT_NE(get, nullptr);
        EXPECT_TRUE(rt::accessKeyClashes(get).isEmpty()) << rt::accessKeyClashes(get).join(u'\n').toStdString();
        QLineEdit *name = nullptr, *password = nullptr;
        for (QLineEdit *e : get->findChildren<QLineEdit *>())
            (e->echoMode() == QLineEdit::Password ? password : name) = e;
        ASSERT_TRUE(name && password);
        ASSERT_TRUE(pumpUntil([&] { return name->hasFocus(); }));
        QTest::keyClick(name, c.password, Qt::AltModifier);
        EXPECT_TRUE(pumpUntil([&] { return password->hasFocus(); }));
        QTest::keyClick(password, c.name, Qt::AltModifier);
        EXPECT_TRUE(pumpUntil([&] { return name->hasFocus(); }));
        QTest::keyClick(name, c.browse, Qt::AltModifier);
        QFileDialog *chooser = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    chooser = d;
            return chooser != nullptr;
        }));
        if (chooser) {
            EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8(c.chooser));
            chooser->reject();
        }
        ASSERT_TRUE(pumpUntil([&] { return get->isEnabled() && !QApplication::activeModalWidget(); }));
        rt::test::pump();
        buttonIn(get, c.language == 2 ? QStringLiteral("Kanselleer") : QStringLiteral("Cancel"))->click();
        ASSERT_TRUE(pumpUntil([&] { return run.widget && run.widget->isEnabled(); }));
        run.window->post(rt::Event::Accepted, CloseButton);
        ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    }
}

// The prompts, menu items and writer states the previewer builds come from the language file.
TEST(PreviewerTexts, ComeInTheUsersLanguage)
{
    rt::test::TempDir dir;
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx"),
                            dir.file(QStringLiteral("ZRVlan.vrx"))));
    PROTAALCLASS().INIT(QStringLiteral("ZRV"), dir.path(), PROTAALCLASS::ModeTranslate, 2, 0, 0);
    const struct
    {
        const char *english;
        const char *afrikaans;
    } cases[] = {{"Filename", "Lêernaam"},
                 {"Password", "Wagwoord"},
                 {"Copies", "Kopieë"},
                 {"Print Multiple Copies", "Druk Meer Kopieë"},
                 {"1 Page (full page)", "1 Bladsy (volle bladsy)"},
                 {"Error Creating File", "Fout met Skep van Lêer"}};
    for (const auto &c : cases)
        EXPECT_EQ(previewerText(QString::fromUtf8(c.english)), QString::fromUtf8(c.afrikaans)) << c.english;
    PROTAALCLASS().KILL();
    EXPECT_EQ(previewerText(QStringLiteral("Filename")), QStringLiteral("Filename"));
}

TEST_F(PreviewWindowTest, GrowingTheWindowGrowsThePageAreaAndKeepsTheButtonsAtTheirEdges)
{
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    PreviewWindow &w = *run.window;
    const QRect group = w.controlWidget(ImagesGroup)->geometry();
    const QRect close = w.controlWidget(CloseButton)->geometry();
    const QRect zoom = w.controlWidget(ZoomIn)->geometry();
    const QRect search = w.controlWidget(SearchButton)->geometry();
    const QRect first = w.controlWidget(FirstPage)->geometry();
    window->resize(window->size() + QSize(200, 100));
    ASSERT_TRUE(pumpUntil([&] { return w.controlWidget(ImagesGroup)->geometry().width() == group.width() + 200; }));
    EXPECT_EQ(w.controlWidget(ImagesGroup)->geometry(), group.adjusted(0, 0, 200, 100));
    EXPECT_EQ(w.controlWidget(CloseButton)->geometry(), close.translated(200, 100));
    EXPECT_EQ(w.controlWidget(ZoomIn)->geometry(), zoom);
    EXPECT_EQ(w.controlWidget(SearchButton)->geometry(), search.translated(200, 0));
    EXPECT_EQ(w.controlWidget(FirstPage)->geometry(), first.translated(0, 100));
    EXPECT_EQ(w.slotImage(1)->geometry().width(), group.width() + 200 - 2);
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

TEST_F(PreviewWindowTest, PrintingNothingSelectedSaysSo)
{
    RunningPreview run;
    const QString printed = dir.file(QStringLiteral("printed.pdf"));
    start(run, printed);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    buttonIn(window, QStringLiteral("Select No Pages"))->click();
    buttonIn(window, QStringLiteral("Print"))->click();
    EXPECT_EQ(answerMessage(window), QStringLiteral("No pages are selected, so nothing was printed."));
    EXPECT_FALSE(QFile::exists(printed));

    buttonIn(window, QStringLiteral("Select All Pages"))->click();
    buttonIn(window, QStringLiteral("Print"))->click();
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(printed); }));
    QByteArray count;
    pumpUntil([&] {
        return runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), printed}, &count) == 0;
    });
    EXPECT_EQ(count.trimmed(), "3");
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

TEST_F(PreviewWindowTest, HiddenModeSavesAnExcelWorkbookPrintsAndCloses)
{
    options.HIDEWINDOW = 1;
    options.DESTINATION = QStringLiteral("XP");
    RunningPreview run;
    const QString printed = dir.file(QStringLiteral("printed.pdf"));
    start(run, printed);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    EXPECT_EQ(run.result, 0);
    const auto zip = rt::test::zipFileEntries(dir.file(QStringLiteral("PrintCropDeliveries.xlsx")));
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->at(QStringLiteral("xl/sharedStrings.xml")).contains("Pears Forelle"));
    EXPECT_TRUE(QFile::exists(printed));
}

// Hidden mode asks nothing, so it never replaces a file: an existing workbook stays as it was
// and the new one is written beside it under a name of its own.
TEST_F(PreviewWindowTest, HiddenModeWritesBesideAnExistingFile)
{
    const QString existing = dir.file(QStringLiteral("PrintCropDeliveries.xlsx"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    options.HIDEWINDOW = 1;
    options.DESTINATION = QStringLiteral("X");
    RunningPreview run;
    start(run);
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "kept");
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("PrintCropDeliveries-*.xlsx")});
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(rt::test::zipFileEntries(dir.file(written.front())));
}

// A name typed in the preview resolves in the data set's directory; the set's own files there
// (its settings, its database) are never replaced: a name, typed or given by a report, is written
// with its format's extension.
TEST_F(PreviewWindowTest, SavingOverTheDataSetsOwnFilesIsRefused)
{
    GLO_DATADIR() = dir.path();
    const QString settings = dir.file(QStringLiteral("Bramb.Ini"));
    QFile ini(settings);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SPECS]\r\n");
    ini.close();
    RunningPreview run;
    start(run);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    saveAsTyped(window, QStringLiteral("bramb.ini"));
    QWidget *writer = visibleWithTitle(QStringLiteral("Save As PDF File"));
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return labelShows(writer, QStringLiteral("File Created")); }));
    EXPECT_TRUE(labelShows(writer, dir.file(QStringLiteral("bramb.ini.pdf"))));
    buttonIn(writer, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return !topLevel(QStringLiteral("Save As PDF File")); }));
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));

    // A report that writes straight to a workbook named as the settings file.
    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        PREMIEREPREVIEWEROPTIONS direct = options;
        direct.EXCELFILENAME = QStringLiteral("bramb.ini");
        direct.AUTOMATIC = 1;
        (void)PremiereCreateExcelFromQueue(pages, direct);
        ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_FALSE(messageOpen());
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("bramb.ini.xlsx"))));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), "[SPECS]\r\n");
    GLO_DATADIR().clear();
}

TEST_F(PreviewWindowTest, AFailedAutomaticWriteIsShownNotSwallowed)
{
    options.HIDEWINDOW = 1;
    options.DESTINATION = QStringLiteral("X");
    options.EXCELEDITPASSWORD = QStringLiteral("Wysig");
    RunningPreview run;
    start(run);
    const QString shown = answerMessage();
    EXPECT_TRUE(shown.contains(QStringLiteral("password to change it cannot be applied"))) << shown.toStdString();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("PrintCropDeliveries.xlsx"))));
}

TEST_F(PreviewWindowTest, TwoPreviewsOpenAtOnceCloseInEitherOrder)
{
    for (const bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst);
        RunningPreview a, b;
        start(a);
        ASSERT_TRUE(pumpUntil([&] { return a.widget != nullptr; }));
        start(b);
        ASSERT_TRUE(pumpUntil([&] { return b.widget != nullptr; }));
        // Both are usable: each moves to its own page.
        qobject_cast<QPushButton *>(b.window->controlWidget(NextPage))->click();
        qobject_cast<QPushButton *>(a.window->controlWidget(LastPage))->click();
        ASSERT_TRUE(pumpUntil([&] { return a.window->drawnPage(1) == 3 && b.window->drawnPage(1) == 2; }));

        RunningPreview &first = firstClosesFirst ? a : b;
        RunningPreview &second = firstClosesFirst ? b : a;
        buttonIn(first.widget, QStringLiteral("Close"))->click();
        ASSERT_TRUE(pumpUntil([&] { return first.ended; }));
        EXPECT_FALSE(second.ended);
        qobject_cast<QPushButton *>(second.window->controlWidget(PreviousPage))->click();
        buttonIn(second.widget, QStringLiteral("Close"))->click();
        ASSERT_TRUE(pumpUntil([&] { return second.ended; }));
        EXPECT_EQ(first.result, 0);
        EXPECT_EQ(second.result, 0);
    }
}

TEST_F(PreviewWindowTest, CopiesAreAskedWithoutLookupOrSecondFieldAndRefusedOutOfRange)
{
    RunningPreview run;
    const QString printed = dir.file(QStringLiteral("printed.pdf"));
    start(run, printed);
    QWidget *window = visibleWithTitle(QStringLiteral("Report Preview"));
    ASSERT_NE(window, nullptr);
    auto *arrow = qobject_cast<QPushButton *>(run.window->controlWidget(PrintAdvanced));
    for (const char *typed : {"0", "2000"}) {
        SCOPED_TRACE(typed);
        arrow->click();
        choosePopup(QStringLiteral("Print Multiple Copies"));
        QWidget *get = visibleWithTitle(QStringLiteral("Get Copies"));
        ASSERT_NE(get, nullptr);
        int visibleEdits = 0;
        for (QLineEdit *e : get->findChildren<QLineEdit *>())
            visibleEdits += e->isVisible() ? 1 : 0;
        EXPECT_EQ(visibleEdits, 1);
        for (QPushButton *b : get->findChildren<QPushButton *>())
            EXPECT_TRUE(!b->isVisible() || !b->text().isEmpty()) << "the look-up button shows";
        QLineEdit *copies = get->findChildren<QLineEdit *>().first();
        EXPECT_EQ(copies->text(), QStringLiteral("0"));
        copies->setText(QString::fromLatin1(typed));
        buttonIn(get, QStringLiteral("OK"))->click();
        EXPECT_EQ(answerMessage(window),
                  QStringLiteral("The number of copies must be from 1 to 1000, so %1 copies were not printed.").arg(typed));
        EXPECT_FALSE(QFile::exists(printed));
    }
    // Cancelling the question prints nothing either.
    arrow->click();
    choosePopup(QStringLiteral("Print Multiple Copies"));
    QWidget *get = visibleWithTitle(QStringLiteral("Get Copies"));
    ASSERT_NE(get, nullptr);
    buttonIn(get, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(pumpUntil([&] { return !topLevel(QStringLiteral("Get Copies")); }));
    EXPECT_FALSE(QFile::exists(printed));
    buttonIn(window, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return run.ended; }));
}

TEST_F(PreviewWindowTest, SendEmailIsNotDefinedHere)
{
    rt::RecordingErrorSink recorded;
    rt::ErrorHandler::setDefaultSink(recorded.sink());
    rt::ThreadContext::current().globalResponse = 0;
    SENDEMAIL();
    rt::ErrorHandler::setDefaultSink(nullptr);
    ASSERT_EQ(recorded.messages().size(), 1u);
    EXPECT_EQ(recorded.messages()[0].id, rt::ErrorId::ProcedureNotDefined);
    EXPECT_EQ(recorded.messages()[0].text, QStringLiteral("The Procedure SendEmail has not been defined."));
    EXPECT_EQ(rt::ThreadContext::current().globalResponse, rt::response::Cancelled);
}

TEST_F(PreviewWindowTest, DeletingThePageFilesSkipsThoseAlreadyGone)
{
    QFile::remove(pages.at(1));
    PREMIEREDELETEFILESINPRINTPREVIEWQUEUE(pages);
    for (const QString &f : pages.fileNames())
        EXPECT_FALSE(QFile::exists(f));
    EXPECT_EQ(pages.count(), 3);
}

} // namespace
