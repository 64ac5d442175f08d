/*
 * Runs a browse as a procedure thread while the test pumps events and works its windows from
 * outside. A hook on opening windows notes the first window of a run, the latest one and a running
 * count, and the waits, list helpers and open() rely on these. The usual order is logIn, start,
 * waitOpen, the input, a Close and waitEnded; a second run in one test has to clear m_ended first.
 * Message boxes are answered from a timer, because the code that shows one waits for its answer.
 * SetUp changes process-wide state such as the current directory and the error sink, and TearDown
 * undoes it.
 */
#include "masterdatafixture.h"

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/windowhelpers.h"
#include "base/dictionary/globals.h"
#include "base/services/protaalclass.h"
#include "base/services/structureregistry.h"

namespace mdtest {

using rt::test::pumpUntil;

// Looks through the top-level widgets on every tick instead of hooking the code that shows a box,
// so it works for whichever procedure raises one. The timer is a member, so the lambda's use of
// this ends with the object.
MessageBoxes::MessageBoxes(const QString &click)
    : m_click(click)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            // A box can stay visible over several ticks: it is counted and reported once, but
            // answered again on each tick until it closes.
            if (!m_counted.contains(box)) {
                m_counted << box;
                m_shown << box->windowTitle() + QStringLiteral(": ") + box->text();
                if (m_onShown)
                    m_onShown(m_shown.last());
            }
            if (!m_answering)
                continue;
            // The text must match exactly, mnemonic included, as in "&No". Without a matching
            // button the box gets Return, which takes its default.
            QAbstractButton *target = nullptr;
            for (QAbstractButton *b : box->buttons())
                if (!m_click.isEmpty() && b->text() == m_click)
                    target = b;
            if (target)
                target->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
        }
    });
    m_timer.start(5);
}

void MasterTest::SetUp()
{
    m_previousDir = QDir::currentPath();
    m_previousLanguage = GLO_LANGUAGENO();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    rt::ErrorHandler::setDefaultSink(m_errors.sink());
    // The first window of a run is taken as the browse under test; forms opened from it only move
    // m_last and the count. start() clears m_window, so the next run can claim it again.
    rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
        if (!m_window)
            m_window = &w;
        m_last = &w;
        ++m_opened;
    });
}

void MasterTest::TearDown()
{
    // Procedures stop first, since their bodies and the window hook write into this fixture. The
    // events still queued are then handled while the error sink is in place.
    rt::ProcedureThreads::shutdown(500);
    rt::ProcedureThreads::reset();
    rt::Window::clearGlobalHooks();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    rt::ErrorHandler::setDefaultSink({});
    m_user.reset();
    QDir::setCurrent(m_previousDir);
    GLO_LANGUAGENO() = m_previousLanguage;
    if (m_translating) {
        PROTAALCLASS().KILL();
        rt::setPictureLanguage(1);
        m_translating = false;
    }
}

// Language 1 needs no translation file. Any other works on a copy of the file beside the program,
// placed in the test's own directory.
void MasterTest::showIn(qint16 language)
{
    GLO_LANGUAGENO() = language;
    rt::setPictureLanguage(language);
    if (language == 1) {
        PROTAALCLASS().KILL();
        return;
    }
    const QString copy = m_dir.file(QStringLiteral("ZRVlan.vrx"));
    // QFile::copy does not overwrite, so a second call in one test would fail with the earlier
    // copy still there.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx"), copy));
    // Set before INIT, so TearDown also cleans up when INIT fails the assertion below.
    m_translating = true;
    zrv01::installWindowTranslation();
    ASSERT_FALSE(PROTAALCLASS().INIT(QStringLiteral("ZRV"), m_dir.path(), PROTAALCLASS::ModeTranslate, language, 0, 0)
                     .isEmpty());
}

void MasterTest::logIn(const std::vector<std::pair<QString, QString>> &rights)
{
    // The user lives in tables of its own; whatever the layer had open is closed first.
    rt::ds_CloseTables();
    // A user logged in before goes first: its leaving would otherwise take the new one with it.
    m_user.reset();
    m_user = std::make_unique<rt::test::LoggedInUser>(rights);
}

// A body that captures a test's locals by reference needs them alive until waitEnded. The end is
// flagged last, when m_window is already cleared.
void MasterTest::start(std::function<void()> body)
{
    ASSERT_TRUE(rt::ProcedureThreads::start([this, body] {
        body();
        m_window = nullptr;
        m_ended = true;
    }));
}

// A negative count accepts any number of rows. Otherwise the rows are awaited too, as an open
// window need not have filled its list yet.
bool MasterTest::waitOpen(int rows)
{
    return pumpUntil([&] {
        return m_window && m_window->isOpen() && (rows < 0 || m_window->rowCount(listControl()) == rows);
    });
}

bool MasterTest::waitFor(const std::function<bool()> &done)
{
    return pumpUntil(done);
}

bool MasterTest::waitEnded()
{
    return pumpUntil([&] { return m_ended; });
}

// A fixed number of passes with no condition, for checks that something did not happen. Where a
// result can be seen, waitFor is the surer choice.
void MasterTest::settle()
{
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
}

void MasterTest::expectOkRefusedIn(rt::Window *form, const MessageBoxes &boxes, qint16 language, const char *told)
{
    GLO_LANGUAGENO() = language;
    const int shown = boxes.count();
    form->post(rt::Event::Accepted, form->number("?OK"));
    const bool refused = waitFor([&] { return boxes.count() == shown + 1; });
    // Put back before the first assertion, so a failure does not leave the language switched for
    // what follows.
    GLO_LANGUAGENO() = 1;
    // Saved instead, the form is gone.
    ASSERT_TRUE(refused) << "saved";
    // Handling all that is still queued lets a second message or a late close show before the last
    // two checks.
    ASSERT_TRUE(drain(form));
    EXPECT_TRUE(boxes.shown().back().endsWith(QString::fromUtf8(told))) << qPrintable(boxes.shown().back());
    EXPECT_EQ(boxes.count(), shown + 1);
    EXPECT_TRUE(form->isOpen());
}

// The same form serves both languages, 1 for English and 2 for Afrikaans, because a refused OK
// leaves it open. One watcher spans both, so each refusal is counted from the boxes before it.
void MasterTest::expectOkRefusedInEachLanguage(rt::Window *form, const char *english, const char *afrikaans,
                                               const std::function<void()> &nothingWritten)
{
    MessageBoxes boxes;
    const std::pair<qint16, const char *> told[] = {{1, english}, {2, afrikaans}};
    for (const auto &[language, text] : told) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(expectOkRefusedIn(form, boxes, language, text));
        nothingWritten();
    }
}

bool MasterTest::drain(rt::Window *window)
{
    // A mark queued behind them: the window reaches it once it handled them all.
    static int marks = 0;
    // Each call gets its own number, -1001 for the first and -1002 for the next. The filters of
    // earlier calls ignore it, and it cannot be mistaken for a real control.
    const int mark = -1000 - ++marks;
    // Shared with the filter, which stays on the window after this call returns, even when the
    // wait gave up.
    auto reached = std::make_shared<bool>(false);
    window->addEventFilter([mark, reached](rt::Window &, const rt::WindowEvent &e) {
        if (e.event != rt::Event::Timer || e.control != mark)
            return true;
        *reached = true;
        return false;
    });
    window->post(rt::WindowEvent{rt::Event::Timer, mark, 0, false});
    return waitFor([&] { return *reached; });
}

rt::Window *MasterTest::open(rt::Window *window, int control)
{
    // Read before the post, so a window that opens quickly still counts as new. Null is returned
    // when none opens in time.
    const int before = m_opened;
    window->post(rt::Event::Accepted, control);
    if (!waitFor([&] { return m_opened > before && m_last->isOpen() && m_last != window; }))
        return nullptr;
    return m_last;
}

void MasterTest::enter(rt::Window *window, int control, const QVariant &value)
{
    // Setting the value alone does not tell the window; the Accepted event makes it act as if the
    // user had completed the entry.
    window->setValue(control, value);
    window->post(rt::Event::Accepted, control);
    settle();
}

bool MasterTest::back(rt::Window *window)
{
    return waitFor([&] { return window->widget() && window->widget()->isEnabled(); });
}

void MasterTest::typeOver(rt::Window *window, QLineEdit *entry, const QString &text)
{
    namespace desktop = rt::test::desktop;
    ASSERT_TRUE(entry) << "no entry to type " << text.toStdString() << " into";
    desktop::click(entry);
    ASSERT_TRUE(waitFor([&] { return desktop::hasKeys(entry) && entry->hasFocus(); }));
    // The window must have dealt with gaining the focus before keys arrive, or that handling could
    // disturb the text being typed.
    ASSERT_TRUE(drain(window));
    desktop::key(Qt::Key_End);
    // The length is read once, before the first key: for "Piet" that is End and 4 Backspaces. The
    // field is then awaited empty, so old and new text cannot mix.
    for (qsizetype i = entry->text().size(); i > 0; --i)
        desktop::key(Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return entry->text().isEmpty(); })) << entry->text().toStdString();
    desktop::type(text);
    ASSERT_TRUE(waitFor([&] { return entry->text() == text; })) << entry->text().toStdString();
}

void MasterTest::typeOver(rt::Window *window, int control, const QString &text)
{
    // A control that is not a line edit gives null here, which the other overload reports with the
    // text it was to type.
    typeOver(window, qobject_cast<QLineEdit *>(window->controlWidget(control)), text);
}

void MasterTest::pressKey(rt::Window *window, QKeyCombination key)
{
    ASSERT_TRUE(rt::test::desktop::keyRead(key)) << "the key never reached the program";
    ASSERT_TRUE(drain(window));
}

// Takes the first list in control order, and falls back to 1 when there is no window or no list.
int MasterTest::listControl() const
{
    if (m_window)
        for (int c = 1; c <= m_window->lastControl(); ++c)
            if (m_window->type(c) == rt::ControlType::List)
                return c;
    return 1;
}

QTreeWidget *MasterTest::list() const
{
    return m_window ? qobject_cast<QTreeWidget *>(m_window->controlWidget(listControl())) : nullptr;
}

int MasterTest::highlightedRow() const
{
    return m_window ? m_window->value(listControl()).toInt() : 0;
}

QLineEdit *MasterTest::editor(int column) const
{
    QTreeWidget *tree = list();
    const int row = highlightedRow();
    if (!tree || row < 1)
        return nullptr;
    // The entry is a widget laid over the cell, so null means the row is not being edited in that
    // column. Rows count from 1 and tree items from 0: highlighted row 2 is item 1.
    return qobject_cast<QLineEdit *>(tree->itemWidget(tree->topLevelItem(row - 1), column));
}

void MasterTest::type(int column, const QString &keys) const
{
    rt::test::typeInto(editor(column), keys);
}

void MasterTest::press(int column, Qt::Key key)
{
    QLineEdit *e = editor(column);
    ASSERT_TRUE(e) << "no entry in column " << column;
    QTest::keyClick(e, key);
    settle();
}

QStringList MasterTest::shownRow(int row) const
{
    return m_window ? m_window->displayedRow(listControl(), row) : QStringList();
}

// Opens and closes the file itself, so it also works after the browse has ended. A failed open
// gives -1, which cannot be taken for an empty file's 0.
qint64 MasterTest::records(rt::FileManager &file)
{
    if (!file.open())
        return -1;
    const qint64 n = file.file().records();
    file.close();
    return n;
}

} // namespace mdtest
