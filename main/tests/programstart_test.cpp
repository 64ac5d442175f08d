// The start-up and shut-down of the program: the language read from and written back to the
// shared settings file, the order of the libraries' entries and a failed login.
#include "main/programstart.h"

#include <sys/stat.h>

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QMenuBar>
#include <QToolBar>

#include "base/dictionary/systemfiles.h"
#include "base/services/languagesetup.h"
#include "base/services/protaalclass.h"
#include "main/datasetchoice.h"
#include "main/mainframe.h"
#include "main/tests/mainfixture.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/report/progresswindow.h"
#include "runtime/testsupport/smallfilesystem.h"
#include "runtime/testsupport/hang.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/window.h"

namespace maintest {
namespace {

using ProgramStartTest = MainTest;

TEST_F(ProgramStartTest, WithoutSettingsStartsInEnglishAndWritesThePerUserKeyAtExit)
{
    orva::ProgramStart &p = start();
    EXPECT_EQ(GLO_LANGUAGENO(), 1);
    EXPECT_EQ(GLO_LANGUAGEMODE(), 1);
    EXPECT_EQ(p.translation().GETTAALMODE(), PROTAALCLASS::ModeTranslate);
    EXPECT_EQ(GLO_INIFILE(), shared());
    EXPECT_EQ(QDir::currentPath(), home.path());
    p.shutDown();
    EXPECT_EQ(rt::IniFile(shared()).value(u"Language", u"No_PC1_jan"), QStringLiteral("1"));
}

TEST_F(ProgramStartTest, NoTwoStartsInAfrikaansAndKeepsItPerUser)
{
    setShared(QStringLiteral("Language"), QStringLiteral("No"), QStringLiteral("2"));
    start();
    EXPECT_EQ(GLO_LANGUAGENO(), 2);
    // The windows before the frame speak it as well, the log-in window's title too.
    ASSERT_TRUE(program->openFrame());
    EXPECT_EQ(ui.windowLanguages, (QList<int>{2, 2}));
    EXPECT_EQ(ui.lastTitle, QStringLiteral("Orva v6 | Hoof"));
    program->frame()->close();
    program->shutDown();
    EXPECT_EQ(rt::IniFile(shared()).value(u"Language", u"No_PC1_jan"), QStringLiteral("2"));
}

TEST_F(ProgramStartTest, ModeSaveRecordsTextsInEnglish)
{
    setShared(QStringLiteral("Language"), QStringLiteral("No"), QStringLiteral("2"));
    setShared(QStringLiteral("Language"), QStringLiteral("Mode"), QStringLiteral("save"));
    orva::ProgramStart &p = start();
    EXPECT_EQ(GLO_LANGUAGEMODE(), 2);
    EXPECT_EQ(GLO_LANGUAGENO(), 1);
    EXPECT_EQ(p.translation().GETTAALMODE(), PROTAALCLASS::ModeSaveTexts);
}

TEST_F(ProgramStartTest, UnknownUserNameLeavesTheKeyEndingInAnUnderscore)
{
    env.userName = [] { return std::optional<QString>(); };
    start().shutDown();
    EXPECT_EQ(rt::IniFile(shared()).value(u"Language", u"No_PC1_"), QStringLiteral("1"));
}

TEST_F(ProgramStartTest, FailedLoginEndsWithoutAFrameAndStillWritesTheLanguage)
{
    ui.cancelFirstSupervisor = true;
    orva::ProgramStart &p = start();
    EXPECT_FALSE(p.openFrame());
    EXPECT_EQ(p.frame(), nullptr);
    EXPECT_EQ(rt::AppFrame::instance(), nullptr);
    EXPECT_EQ(ui.firstSupervisorAsked, 1);
    EXPECT_EQ(AppNumQueue().AppNum, 0);
    p.shutDown();
    EXPECT_EQ(rt::IniFile(shared()).value(u"Language", u"No_PC1_jan"), QStringLiteral("1"));
    EXPECT_EQ(calls().filter(QStringLiteral("KILL")).size(), 6);
}

TEST_F(ProgramStartTest, LibrariesStartAndStopInTheSameOrderOnceEach)
{
    orva::ProgramStart &p = start();
    const QStringList inits = {QStringLiteral("INIT ZRV01"), QStringLiteral("INIT ZRV04"), QStringLiteral("INIT ZRV05"),
                               QStringLiteral("INIT ZRV06"), QStringLiteral("INIT ZRV02"), QStringLiteral("INIT ZRV03")};
    EXPECT_EQ(calls(), inits);
    ASSERT_TRUE(p.openFrame());
    EXPECT_EQ(calls(), inits) << "nothing is shut down while the frame runs";
    p.frame()->close();
    p.shutDown();
    p.shutDown();
    QStringList expected = inits;
    for (const QString &init : inits)
        expected << QString(init).replace(QStringLiteral("INIT"), QStringLiteral("KILL"));
    EXPECT_EQ(calls(), expected);
}

// The first start asks for the supervisor, logs in, then shows the frame with its menus and
// toolbar, as scripts/run does on a screen.
TEST_F(ProgramStartTest, FirstStartAsksForTheSupervisorThenShowsTheFrame)
{
    orva::ProgramStart &p = start();
    ASSERT_TRUE(p.openFrame());
    EXPECT_EQ(ui.firstSupervisorAsked, 1);
    EXPECT_EQ(ui.lastTitle, QStringLiteral("Orva v6 | Main"));
    QMainWindow *window = p.frame()->frame()->widget();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    QStringList menus;
    for (QAction *a : window->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus.mid(0, 8), (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Maintenance"),
                                           QStringLiteral("&Transactions"), QStringLiteral("T&ables"), QStringLiteral("&Reports"),
                                           QStringLiteral("&Window"), QStringLiteral("&Help")}));
    int buttons = 0;
    for (QAction *a : window->findChild<QToolBar *>()->actions())
        buttons += a->isVisible() && !a->isSeparator();
    EXPECT_EQ(buttons, 13);
    EXPECT_EQ(GLO_PROGRAMDIR(), home.path());
    EXPECT_EQ(rt::IniFile(shared()).value(u"USER", u"Prog"), QStringLiteral("ZRV"));

    // Exit closes the frame from inside its own menu: logged out, position kept, window gone.
    QPointer<QMainWindow> gone(window);
    EXPECT_TRUE(p.frame()->accept(-19));
    EXPECT_EQ(p.frame(), nullptr);
    EXPECT_EQ(AppNumQueue().AppNum, 0);
    EXPECT_TRUE(pumpUntil([&] { return gone.isNull(); }));
    EXPECT_TRUE(rt::IniFile(home.file(QStringLiteral("orva.INI"))).find(u"Main", u"Width").has_value());
}

// File > Exit ends the running program also while a window of its own stays on the screen and
// will not close when asked: a report's progress window only passes the request on to its run.
TEST_F(ProgramStartTest, ExitEndsTheRunningProgramWhileAWindowRefusesToClose)
{
    orva::ProgramStart &p = start();
    rt::ProgressWindow progress;
    bool stuck = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(p.frame());
        progress.show();
        EXPECT_TRUE(p.frame()->accept(-19));
    });
    // What the program would otherwise never do: leave its event loop with the frame gone.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(rt::test::HangMs);
    EXPECT_EQ(p.run(), 0);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(p.frame(), nullptr);
    EXPECT_EQ(AppNumQueue().AppNum, 0);
}

// The frame open and its window watched, and the frame seen to go for good: window deleted and
// the user logged out.
class ProgramExitTest : public ProgramStartTest
{
protected:
    orva::MainFrame *openFrame()
    {
        orva::ProgramStart &p = start();
        EXPECT_TRUE(p.openFrame());
        window = p.frame() ? p.frame()->frame()->widget() : nullptr;
        return p.frame();
    }
    void expectFrameGone()
    {
        EXPECT_TRUE(pumpUntil([&] { return window.isNull(); }));
        EXPECT_EQ(program->frame(), nullptr);
        EXPECT_EQ(AppNumQueue().AppNum, 0);
    }

    QPointer<QMainWindow> window;
};

// A procedure may end the program too (its Exit runs on the procedure's own thread): the frame
// stays on the screen until it can close for good, and then it goes, logged out.
TEST_F(ProgramExitTest, ExitFromAProcedureThreadClosesTheFrameForGood)
{
    orva::MainFrame *frame = openFrame();
    ASSERT_TRUE(frame);
    bool visibleAfterExit = false;
    ASSERT_NE(rt::ProcedureThreads::start(
                  [&] {
                      EXPECT_TRUE(frame->accept(-19));
                      visibleAfterExit = window && window->isVisible();
                  },
                  QStringLiteral("Ending")),
              0);
    expectFrameGone();
    EXPECT_TRUE(visibleAfterExit);
}

// While the frame closes, its procedures get time to end and the frame still answers: Exit chosen
// once more then is the same Exit, and the frame closes once and goes.
TEST_F(ProgramExitTest, ExitChosenAgainWhileTheFrameClosesClosesItOnce)
{
    orva::MainFrame *frame = openFrame();
    ASSERT_TRUE(frame);
    bool again = false;
    ASSERT_NE(rt::ProcedureThreads::start(
                  [&] {
                      while (!rt::ProcedureThreads::endRequested())
                          rt::ProcedureThreads::wait();
                      // A procedure slow to end, and a user who does not wait for it.
                      QTimer::singleShot(0, [&] {
                          again = true;
                          (void)frame->accept(-19);
                      });
                      QElapsedTimer slow;
                      slow.start();
                      while (!again || slow.elapsed() < 100)
                          rt::ProcedureThreads::yield();
                  },
                  QStringLiteral("Slow")),
              0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->accept(-19));
    EXPECT_TRUE(again);
    expectFrameGone();
    EXPECT_EQ(rt::ProcedureThreads::runningCount(), 0);
}

// Exit over a form the user changed asks what Esc on the form asks: No keeps the program, the
// user and the form as they were; Yes ends the program.
TEST_F(ProgramExitTest, ExitOverAChangedFormAsksFirstAndNoKeepsTheProgram)
{
    orva::MainFrame *frame = openFrame();
    ASSERT_TRUE(frame);
    rt::Window *form = nullptr;
    bool marked = false;
    ASSERT_NE(rt::ProcedureThreads::start(
                  [&] {
                      rt::Window w(QStringLiteral("QuickWindow"), QStringLiteral("Edit Note"));
                      w.add({.type = rt::ControlType::Entry, .picture = QStringLiteral("@s20")});
                      w.add({.type = rt::ControlType::Button, .text = QStringLiteral("OK")});
                      w.on(rt::Event::OpenWindow, 0, [&] {
                          w.markUnchanged();
                          marked = true;
                      });
                      form = &w;
                      w.ask();
                      form = nullptr;
                  },
                  QStringLiteral("Form")),
              0);
    ASSERT_TRUE(pumpUntil([&] { return marked; }));
    auto *entry = qobject_cast<QLineEdit *>(form->controlWidget(1));
    ASSERT_NE(entry, nullptr);
    entry->setText(QStringLiteral("D12"));

    // Each answer given from the question's own event loop; the text it showed kept.
    QString asked;
    const auto answer = [&](const char *button) {
        QTimer::singleShot(0, [&asked, button] {
            ASSERT_TRUE(pumpUntil([] { return rt::test::messageBox() != nullptr; }));
            asked = rt::test::messageBox()->text();
            rt::test::buttonIn(rt::test::messageBox(), QString::fromLatin1(button))->click();
        });
    };
    answer("No");
    (void)frame->accept(-19);
    EXPECT_EQ(asked, QStringLiteral("You have changed this form. Discard your changes and close?"));
    rt::test::pump();
    EXPECT_EQ(program->frame(), frame);
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_NE(AppNumQueue().AppNum, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("D12"));

    asked.clear();
    answer("Yes");
    (void)frame->accept(-19);
    EXPECT_FALSE(asked.isEmpty());
    expectFrameGone();
    EXPECT_EQ(form, nullptr);
}

// A window left open on the set in use would go on reading and writing that farm's records
// while the frame names another. Choosing another set closes the windows first, a changed form
// asking as Exit asks: No keeps the set in use, the form and what was typed; Yes closes every
// window, and only then is the other set current. Choosing the set in use again closes nothing.
TEST_F(ProgramExitTest, ChoosingAnotherSetClosesTheWindowsOfTheSetInUseFirst)
{
    int conversions = 0;
    orva::setConversionRun([&conversions] {
        ++conversions;
        orva::CompanionResult r;
        r.ok = true;
        return r;
    });
    const rt::test::OnExit noStandIn([] { orva::setConversionRun({}); });
    orva::MainFrame *frame = openFrame();
    ASSERT_TRUE(frame);
    const QString a = home.file(QStringLiteral("DATA001")), b = home.file(QStringLiteral("DATA002"));
    // Chooses set `number` in `directory` on a thread of its own; each question it asks is
    // answered with `button`, and its text kept in `asked`.
    QStringList asked;
    const auto choose = [&](int number, const QString &directory, const char *button = "No") {
        // Outlives this call when the thread does not end in time.
        const auto chosen = std::make_shared<int>(-1);
        EXPECT_NE(rt::ProcedureThreads::start(
                      [chosen, number, directory] {
                          std::memset(&S90(), ' ', sizeof(QzS90Record));
                          S90().DataSetNumber = quint16(number);
                          S90().Removed = 0;
                          rt::toStringField(directory, S90().DataSetDirectory, int(sizeof S90().DataSetDirectory));
                          *chosen = orva::chooseDataSet() ? 1 : 0;
                      },
                      QStringLiteral("Choose")),
                  0);
        QPointer<QMessageBox> answered;
        EXPECT_TRUE(pumpUntil([&] {
            if (QMessageBox *box = rt::test::messageBox(); box && box != answered) {
                answered = box;
                asked << box->text();
                rt::test::buttonIn(box, QString::fromLatin1(button))->click();
            }
            return *chosen >= 0;
        }, 15000));
        return *chosen == 1;
    };
    ASSERT_TRUE(choose(1, a));
    ASSERT_EQ(GLO_DATADIR(), a);

    rt::Window *form = nullptr;
    bool marked = false;
    ASSERT_NE(rt::ProcedureThreads::start(
                  [&] {
                      rt::Window w(QStringLiteral("QuickWindow"), QStringLiteral("Edit Note"));
                      w.add({.type = rt::ControlType::Entry, .picture = QStringLiteral("@s20")});
                      w.add({.type = rt::ControlType::Button, .text = QStringLiteral("OK")});
                      w.on(rt::Event::OpenWindow, 0, [&] {
                          w.markUnchanged();
                          marked = true;
                      });
                      form = &w;
                      w.ask();
                      form = nullptr;
                  },
                  QStringLiteral("Form")),
              0);
    ASSERT_TRUE(pumpUntil([&] { return marked; }));
    auto *entry = qobject_cast<QLineEdit *>(form->controlWidget(1));
    ASSERT_NE(entry, nullptr);
    entry->setText(QStringLiteral("D12"));

    // The set in use chosen again: nothing asks, nothing closes.
    EXPECT_TRUE(choose(1, a));
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_NE(form, nullptr);

    EXPECT_FALSE(choose(2, b, "No"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("You have changed this form. Discard your changes and close?")});
    EXPECT_EQ(GLO_DATADIR(), a);
    EXPECT_EQ(QDir::currentPath(), a);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("D12"));

    asked.clear();
    EXPECT_TRUE(choose(2, b, "Yes"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(GLO_DATADIR(), b);
    EXPECT_EQ(QDir::currentPath(), b);
    EXPECT_EQ(rt::ProcedureThreads::runningCount(), 0);
    EXPECT_EQ(program->frame(), frame);
    EXPECT_TRUE(window && window->isVisible());
}

// The first start copies the shipped language file and keeps the shipped file beside the copy,
// with its stamp, so that the next update can tell the user's translations from the shipped ones;
// the first window is not kept waiting for that, but the shut-down is.
TEST_F(ProgramStartTest, FirstStartKeepsTheShippedLanguageFileForTheNextUpdate)
{
    const QString shipped = zrv01::languagesetup::shippedFile();
    ASSERT_FALSE(shipped.isEmpty());
    QFile source(shipped);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    ui.cancelFirstSupervisor = true;
    orva::ProgramStart &p = start();
    EXPECT_FALSE(p.openFrame());
    p.shutDown();
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("ZRVlan.vrx"))));
    QFile kept(home.file(QStringLiteral("ZRVlan.vrx.lastshipped")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.size(), bytes.size());
    EXPECT_TRUE(kept.readAll() == bytes);
    EXPECT_GT(QFileInfo(home.file(QStringLiteral("ZRVlan.vrx.shipped"))).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("ZRVlan.vrx.lastshipped.part"))));
}

// A language file that cannot be read is told to the user once, naming it, and Orva carries on
// in English; a sound one says nothing.
TEST_F(ProgramStartTest, DamagedLanguageFileIsToldOnceByName)
{
    QStringList shown;
    env.showMessage = [&shown](const QString &caption, const QString &text) { shown << caption + QLatin1Char('|') + text; };
    setShared(QStringLiteral("Language"), QStringLiteral("No"), QStringLiteral("2"));
    QFile damaged(home.file(QStringLiteral("ZRVlan.vrx")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();

    orva::ProgramStart &p = start();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("The language file %1 is damaged").arg(home.file(QStringLiteral("ZRVlan.vrx")))))
        << shown[0].toStdString();
    ASSERT_TRUE(p.openFrame());
    EXPECT_EQ(shown.size(), 1) << "once";
    p.shutDown();

    shown.clear();
    program.reset();
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("ZRVlan.vrx"))));
    languageFileWith(2);
    start();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

// The first start makes the program directory and every file in it without access for other
// accounts (the user database holds the password hashes).
TEST_F(ProgramStartTest, FirstStartLeavesNothingForOtherAccounts)
{
    const QString dir = home.file(QStringLiteral("new/orva"));
    qputenv("ORVA_HOME", dir.toLocal8Bit());
    orva::ProgramStart &p = start();
    ASSERT_TRUE(p.openFrame());
    p.frame()->close();
    p.shutDown();

    QStringList paths{dir};
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    EXPECT_GT(paths.size(), 3);
    EXPECT_TRUE(paths.contains(dir + QStringLiteral("/orva.vrx")));
    for (const QString &path : paths) {
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_mode & S_IRWXO, 0u) << path.toStdString() << " " << std::oct << st.st_mode;
    }
}

// A program directory that lists data sets is not new: without users its user database is
// damaged, and nobody is offered the first supervisor.
TEST_F(ProgramStartTest, DataSetsListedButNoUsersStopsWithoutAFirstSupervisor)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(home.file(QStringLiteral("orva.vrx")).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE QzS90(DataSetNumber INTEGER, DataSetName TEXT);"
                               "INSERT INTO QzS90 VALUES(1, 'Plaas');", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    orva::ProgramStart &p = start();
    EXPECT_FALSE(p.openFrame());
    EXPECT_EQ(ui.firstSupervisorAsked, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(home.file(QStringLiteral("orva.vrx")))) << ui.messages[0].toStdString();
}

} // namespace
} // namespace maintest

namespace maintest {
namespace {

QStringList filesIn(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(dir.size() + 1);
    out.sort();
    return out;
}

// A first start on a disk without room says the disk is full, in both languages, instead of
// calling the language file damaged, and leaves no empty or half-copied file behind; the next
// start, with room, sets everything up.
TEST_F(ProgramStartTest, AFirstStartOnAFullDiskSaysSoAndLeavesNothingHalfMade)
{
    // The language file, and then the pages of its shared-memory index and of the stamp beside
    // it: a disk of that size takes them and has no room left for the user database.
    const int languageKilobytes = int(QFileInfo(zrv01::languagesetup::shippedFile()).size() / 1024) + 1;
    const struct
    {
        const char *what;
        int kilobytes;
        bool filled;
    } cases[] = {
        {"nothing fits", 1024, true},
        {"the language file does not fit", 4096, false},
        {"the user database does not fit", languageKilobytes + 36, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rt::test::SmallFileSystem disk(c.kilobytes);
        if (!disk.isMounted())
            GTEST_SKIP() << "a small file system cannot be mounted here";
        const QString dir = disk.file(QStringLiteral("orva"));
        qputenv("ORVA_HOME", dir.toLocal8Bit());
        if (c.filled)
            disk.fill();
        const QStringList before = filesIn(disk.path());
        QStringList shown;
        env.showMessage = [&shown](const QString &caption, const QString &text) { shown << caption + QLatin1Char('|') + text; };
        ui.messages.clear();

        orva::ProgramStart &p = start();
        EXPECT_FALSE(p.openFrame());
        p.shutDown();
        program.reset();
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("The disk that holds %1 is full").arg(dir))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("Die skyf waarop %1 is, is vol").arg(dir)));
        EXPECT_FALSE(shown[0].contains(QStringLiteral("damaged")));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(filesIn(disk.path()), before);

        // With room again the next start sets up the language file and the user database.
        if (c.filled) {
            ASSERT_TRUE(QFile::remove(disk.file(QStringLiteral("filler"))));
        }
        ASSERT_TRUE(disk.grow(languageKilobytes + 8192));
        shown.clear();
        orva::ProgramStart &again = start();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(again.openFrame());
        again.shutDown();
        program.reset();
        EXPECT_GT(QFileInfo(dir + QStringLiteral("/ZRVlan.vrx")).size(), 0);
        EXPECT_GT(QFileInfo(dir + QStringLiteral("/orva.vrx")).size(), 0);
        rt::ds_CloseTables();
        QDir::setCurrent(QDir::tempPath());
    }
}

} // namespace
} // namespace maintest

namespace maintest {
namespace {

// The program's own start-up (every library's INIT entry included) in a process of its own,
// with `programDir` as its program directory, until its first dialog: the line the probe wrote
// ("shown <class> <caption>"), empty when it showed none.
QString firstDialogOfAStartIn(const QString &programDir, const std::function<void()> &beforeStart = {})
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVA_HOME"), programDir);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    if (beforeStart)
        probe.setChildProcessModifier(beforeStart);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orva_start_probe"), QStringList());
    if (!probe.waitForFinished(rt::test::HangMs)) {
        probe.kill();
        probe.waitForFinished();
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

// A user database that another program made, or whose tables only share names with Orva's, is
// refused at every start and left byte for byte as it was: no account types, no journal.
TEST(ProgramStartProcess, AForeignUserDatabaseIsRefusedAndLeftAsItWas)
{
    const struct
    {
        const char *what;
        const char *sql;
    } cases[] = {
        {"tables named like Orva's, with other columns", "CREATE TABLE SecUsers(x); CREATE TABLE QzS90(y);"},
        {"another program's tables only", "CREATE TABLE notes(a, b); INSERT INTO notes VALUES(1, 'keep');"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rt::test::TempDir home;
        const QString database = home.file(QStringLiteral("orva.vrx"));
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const QString before = md5Of(database);

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            EXPECT_EQ(firstDialogOfAStartIn(home.path()), QStringLiteral("shown QMessageBox Login security"));
            EXPECT_EQ(md5Of(database), before);
            for (const char *suffix : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(QFileInfo::exists(database + QLatin1String(suffix))) << suffix;
        }
    }
}

// What a run killed while it replaced one of the program directory's files left (its hidden
// temporary) goes at the next start, as a data set's goes when the set is opened; a user's own
// copies beside the settings file stay, also one named as an older version named its temporaries.
TEST_F(ProgramStartTest, TheNextStartSweepsWhatAKilledRunLeftInTheProgramDirectory)
{
    const QString left = home.file(QStringLiteral(".Bramb.Ini.orvatmp-no20Q1"));
    const QStringList own{home.file(QStringLiteral("Bramb.Ini.no20Q1")), home.file(QStringLiteral("Bramb.Ini.backup")),
                          home.file(QStringLiteral(".Bramb.Ini"))};
    const QStringList written = QStringList(own) << left;
    for (const QString &path : written) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[USER]\r\nProg=ZRV\r\n");
    }
    orva::ProgramStart &p = start();
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString &path : own)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    p.shutDown();
}

// A program directory on a full disk, or one the user may not write in, is told as what it is at
// every start, by name, and Orva stops there: no word of a damaged language file or user
// database, and nothing in the directory changes.
TEST_F(ProgramStartTest, AFullOrUnwritableProgramDirectoryIsToldAtEveryStart)
{
    {
        orva::ProgramStart &p = start();   // an earlier start set the directory up
        ASSERT_TRUE(p.openFrame());
        p.frame()->close();
        p.shutDown();
        program.reset();
        rt::ds_CloseTables();
    }
    const QStringList before = filesIn(home.path());
    QStringList shown;
    env.showMessage = [&shown](const QString &caption, const QString &text) { shown << caption + QLatin1Char('|') + text; };

    const struct
    {
        const char *what;
        bool full;
        QString says;
    } cases[] = {
        {"a full disk", true, QStringLiteral("The disk that holds %1 is full, so Orva cannot keep its users, settings and language there.").arg(home.path())},
        {"no write access", false, QStringLiteral("You have no write access to %1 (Permission denied)").arg(home.path())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.full) {
            env.bytesFree = [](const QString &) { return qint64(200 * 1024); };
        } else {
            env.bytesFree = {};
            ASSERT_TRUE(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner));
            if (QFile probe(home.file(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                ASSERT_TRUE(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
                continue;   // this account may write anywhere (root): nothing to show here
            }
        }
        for (int again = 0; again < 2; ++again) {
            shown.clear();
            ui.messages.clear();
            orva::ProgramStart &p = start();
            EXPECT_FALSE(p.openFrame());
            p.shutDown();
            program.reset();
            ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(shown[0].contains(c.says)) << shown[0].toStdString();
            EXPECT_FALSE(shown[0].contains(QStringLiteral("damaged")));
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
            QDir::setCurrent(QDir::tempPath());
        }
        ASSERT_TRUE(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_EQ(filesIn(home.path()), before);
    }
}

} // namespace
} // namespace maintest
