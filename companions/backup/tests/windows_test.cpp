// The backup program's two windows offscreen, driven as a user drives them.
#include <atomic>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/okabacktexts.h"
#include "companions/backup/okabackwindows.h"
#include "base/dictionary/globals.h"
#include "base/services/protaalclass.h"
#include "base/services/windowplacement.h"
#include "companions/backup/tests/datasetfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/picture.h"
#include "runtime/core/yield.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/messagelines.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/procedurethreads.h"

namespace {

using namespace okaback;
namespace desktop = rt::test::desktop;
using rt::test::buttonIn;
using rt::test::messageBox;
using rt::test::pumpUntil;
using rt::test::topLevel;

class BackupWindows : public okabacktest::DataSetFixture
{
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        settings() = {dataSet(), QStringLiteral("ZRV"), dataSet()};
    }
    void TearDown() override
    {
        rt::test::endProcedureThreads();
        DataSetFixture::TearDown();
    }
    // Answers the message box showing `text` with its only button; its whole text comes back.
    static QString acknowledge(const QString &text)
    {
        QMessageBox *box = nullptr;
        if (!pumpUntil([&] { return (box = messageBox()) != nullptr; })) {
            ADD_FAILURE() << "no message " << text.toStdString();
            return QString();
        }
        const QString shown = box->text();
        EXPECT_TRUE(shown.startsWith(text)) << shown.toStdString();
        box->buttons().first()->click();
        pumpUntil([&] { return messageBox() == nullptr; });
        return shown;
    }
    // The same box answered as the user answers it: Enter, once it has the keys.
    static QString answer(const QString &text)
    {
        QPointer<QMessageBox> box;
        if (!pumpUntil([&] { return (box = messageBox()) != nullptr && desktop::hasKeys(box); })) {
            ADD_FAILURE() << "no message with the keys " << text.toStdString();
            return QString();
        }
        const QString shown = box->text();
        EXPECT_TRUE(shown.startsWith(text)) << shown.toStdString();
        desktop::key(Qt::Key_Return);
        pumpUntil([&] { return !box || !box->isVisible(); });
        return shown;
    }
};

TEST_F(BackupWindows, MakeABackupNeedsAFolderThenRotatesAndRecordsTheNotes)
{
    ASSERT_NE(rt::ProcedureThreads::start([] { MakeBackups(); }), 0);
    QWidget *window = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Make a Backup"))) != nullptr; }));
    const QList<QLineEdit *> entries = window->findChildren<QLineEdit *>();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text().trimmed(), dataSet());

    // No folder: the focus goes to Drive and nothing is written.
    buttonIn(window, QStringLiteral("&Backup"))->click();
    rt::test::pump(50);
    EXPECT_EQ(topLevel(QStringLiteral("Make a Backup")), window);
    EXPECT_EQ(QApplication::focusWidget(), buttonIn(window, QStringLiteral("Drive")));
    EXPECT_FALSE(QFileInfo::exists(generation(1)));

    rt::test::typeInto(entries[1], drive());
    rt::test::pressIn(entries[1], Qt::Key_Tab);
    buttonIn(window, QStringLiteral("&Backup"))->click();
    acknowledge(QStringLiteral("If not internal drive, insert disk/CD in drive ") + drive());
    // The word of success says where the backup and its copy are.
    const QString done = acknowledge(QStringLiteral("Data backup was successful"));
    EXPECT_TRUE(done.contains(generation(1))) << done.toStdString();
    EXPECT_TRUE(done.contains(driveCopyPath(drive(), QStringLiteral("ZRV")))) << done.toStdString();
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Make a Backup")) == nullptr; }));
    EXPECT_TRUE(QFileInfo::exists(generation(1)));
    EXPECT_TRUE(QFileInfo::exists(driveCopyPath(drive(), QStringLiteral("ZRV"))));
    rt::FileManager &spes = ACCESS_MrSpes();
    ASSERT_TRUE(spes.open());
    spes.file().set(-1);
    ASSERT_TRUE(spes.file().next());
    EXPECT_EQ(rt::test::packed(SPES().LastBackup), 2);
    spes.close();
}

// A "|" in the chosen folder shows as itself in every message that names it, never as a new
// line: the word to insert the disk, the failure (a folder that is not there) with its reason,
// and the word of success with the backup's copy in it.
TEST_F(BackupWindows, AFoldersBarShowsAsItselfInTheBackupsMessages)
{
    const QString missing = m_dir.file(QStringLiteral("stick|gone"));
    const QString present = m_dir.file(QStringLiteral("stick|2"));
    ASSERT_TRUE(QDir().mkpath(present));
    for (const QString &folder : {missing, present}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_NE(rt::ProcedureThreads::start([] { MakeBackups(); }), 0);
        QWidget *window = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Make a Backup"))) != nullptr; }));
        QLineEdit *entry = window->findChildren<QLineEdit *>().value(1);
        ASSERT_NE(entry, nullptr);
        rt::test::typeInto(entry, folder);
        rt::test::pressIn(entry, Qt::Key_Tab);
        buttonIn(window, QStringLiteral("&Backup"))->click();
        acknowledge(QStringLiteral("If not internal drive, insert disk/CD in drive ") + folder);
        if (folder == missing) {
            const QString failed = acknowledge(QStringLiteral("Error with ZIP file on disk ") + folder + QLatin1Char('\n'));
            // The reason names the copy it could not write, in the same folder.
            EXPECT_TRUE(failed.section(QLatin1Char('\n'), 1).contains(folder)) << failed.toStdString();
        } else {
            const QString done = acknowledge(QStringLiteral("Data backup was successful.\n"));
            EXPECT_TRUE(done.contains(QDir::toNativeSeparators(driveCopyPath(folder, QStringLiteral("ZRV")))))
                << done.toStdString();
        }
        ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Make a Backup")) == nullptr; }));
    }
}

// Started from a folder that holds no data set (a home folder) where its own settings file
// already stands, the backup program makes no backup: it says the folder holds no data set, and
// leaves no archive, no copy and no database behind.
TEST_F(BackupWindows, AFolderWithOnlyTheProgramsSettingsIsNoDataSetAndGetsNoBackup)
{
    const QString home = m_dir.file(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    okabacktest::writeFile(QDir(home).filePath(QStringLiteral("OkaBack.INI")), "[Main]\r\nXPos=10\r\n");
    ASSERT_TRUE(QDir::setCurrent(home));
    settings() = {QStringLiteral("1"), QStringLiteral("QzSys"), home};
    zrv01::WindowPlacement::setSettingsFile(QStringLiteral("OkaBack.INI"));

    ASSERT_NE(rt::ProcedureThreads::start([] { MakeBackups(); }), 0);
    QWidget *window = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Make a Backup"))) != nullptr; }));
    QLineEdit *entry = window->findChildren<QLineEdit *>().value(1);
    ASSERT_NE(entry, nullptr);
    rt::test::typeInto(entry, drive());
    rt::test::pressIn(entry, Qt::Key_Tab);
    buttonIn(window, QStringLiteral("&Backup"))->click();
    // Told at once, as what it is: no disk is asked for and no zip file is blamed.
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Backup"));
    EXPECT_EQ(box->text(),
              QStringLiteral("The folder %1 holds no data set (no orva.vrx in it): nothing was backed up.").arg(home));
    box->buttons().first()->click();
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Make a Backup")) == nullptr; }));
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("OkaBack.INI")});
    EXPECT_TRUE(QDir(drive()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Nor does recording the count of notes make a database there.
    EXPECT_FALSE(recordLastBackup());
    EXPECT_FALSE(QFileInfo::exists(QDir(home).filePath(QStringLiteral("orva.vrx"))));
}

// The word of success names the backup and its copy, each whole on one line of the box as drawn,
// the box growing to hold them: a long folder of generations, with a space and hyphens in it.
TEST_F(BackupWindows, TheSuccessBoxDrawsEachPathWholeOnOneLine)
{
    const QString generations = m_dir.file(QStringLiteral("Rugsteune-van-die-plaas vir-baie-jare-gehou"));
    ASSERT_TRUE(QDir().mkpath(generations));
    settings().dataDir = generations;
    ASSERT_NE(rt::ProcedureThreads::start([] { MakeBackups(); }), 0);
    QWidget *window = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Make a Backup"))) != nullptr; }));
    QLineEdit *entry = window->findChildren<QLineEdit *>().value(1);
    rt::test::typeInto(entry, drive());
    rt::test::pressIn(entry, Qt::Key_Tab);
    buttonIn(window, QStringLiteral("&Backup"))->click();
    acknowledge(QStringLiteral("If not internal drive, insert disk/CD in drive ") + drive());
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr && box->text().startsWith(QStringLiteral("Data backup")); }));
    ASSERT_TRUE(pumpUntil([&] { return box->isVisible(); }));
    const QString backup = generationPath(generations, QStringLiteral("ZRV"), 1);
    const QString copy = driveCopyPath(drive(), QStringLiteral("ZRV"));
    // Wider than the box is at first: a box that does not grow must break it.
    const QFontMetrics metrics(rt::test::messageTextLabel(box)->font());
    ASSERT_GT(metrics.horizontalAdvance(backup), QGuiApplication::primaryScreen()->availableGeometry().width() / 2);
    const QStringList lines = rt::test::messageLines(box);
    for (const QString &path : {backup, copy}) {
        bool whole = false;
        for (const QString &line : lines)
            whole = whole || line.contains(path);
        EXPECT_TRUE(whole) << path.toStdString() << " in " << lines.join(QStringLiteral(" / ")).toStdString();
    }
    box->buttons().first()->click();
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Make a Backup")) == nullptr; }));
}

// "Backup To ?" holds 50 characters. A folder typed longer is cut by the entry: the user is told
// when leaving the entry and again at Backup, before anything is tried (no disk asked for, nothing
// written), and the entry has the focus to mend it.
TEST_F(BackupWindows, AFolderTypedLongerThanTheFieldIsToldBeforeAnythingIsTried)
{
    QString folder = m_dir.file(QStringLiteral("a"));
    folder += QString(63 - folder.size(), QLatin1Char('b'));
    ASSERT_EQ(folder.size(), 63);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NE(rt::ProcedureThreads::start([] { MakeBackups(); }), 0);
    QWidget *window = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Make a Backup"))) != nullptr; }));
    QLineEdit *entry = window->findChildren<QLineEdit *>().value(1);
    const QString told = QStringLiteral("The folder typed is longer than the 50 characters this field holds: only %1 was "
                                        "taken.\nChoose the folder with Drive, or use a folder with a shorter name, and try again.")
                             .arg(folder.left(50));
    rt::test::typeInto(entry, folder);
    rt::test::pressIn(entry, Qt::Key_Tab);
    EXPECT_EQ(acknowledge(QStringLiteral("The folder typed")), told);
    EXPECT_TRUE(pumpUntil([&] { return window->isEnabled() && window->focusWidget() == entry; }));
    QTest::mouseClick(buttonIn(window, QStringLiteral("&Backup")), Qt::LeftButton);
    EXPECT_EQ(acknowledge(QStringLiteral("The folder typed")), told);
    EXPECT_TRUE(pumpUntil([&] { return window->isEnabled() && window->focusWidget() == entry; }));
    EXPECT_EQ(topLevel(QStringLiteral("Make a Backup")), window);
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(generation(1)));
    EXPECT_TRUE(QDir(drive()).isEmpty());
    buttonIn(window, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Make a Backup")) == nullptr; }));
}

// Backup and Restore pressed by their letter from a folder cut by its entry: the focus leaves the
// entry, then the button is pressed, and the user is told once (a later press tells again, as
// the test above shows), also when the window's thread takes both only after the button went
// down (it was busy a while, as on a loaded machine). Cancel, pressed next, closes the window with
// no second word before it.
TEST_F(BackupWindows, AFolderTooLongIsToldOnceWhenTheButtonIsPressedByItsLetter)
{
    QString folder = m_dir.file(QStringLiteral("a"));
    folder += QString(63 - folder.size(), QLatin1Char('b'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        void (*procedure)();
        const char *title;
        const char *button;
        Qt::Key letter;
    } windows[] = {
        {MakeBackups, "Make a Backup", "&Backup", Qt::Key_B},
        {RestoreBackups, "Restore a Backup", "&Restore", Qt::Key_R},
    };
    // Whether the user sees the widget at its middle: on a real X server, a window going (a box,
    // the window before) stands over it until the window manager has taken it away.
    const auto seen = [](QWidget *widget) {
        return !desktop::real() || QApplication::widgetAt(widget->mapToGlobal(widget->rect().center())) == widget;
    };
    for (const auto &c : windows) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(rt::ProcedureThreads::start([p = c.procedure] { p(); }), 0);
        QWidget *window = nullptr;
        const QString title = QString::fromLatin1(c.title);
        ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(title)) != nullptr; }));
        QLineEdit *entry = window->findChildren<QLineEdit *>().back();
        QPushButton *button = buttonIn(window, QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        // The window before it gone as the user sees it.
        ASSERT_TRUE(pumpUntil([&] { return seen(entry); }));
        desktop::click(entry);
        ASSERT_TRUE(pumpUntil([&] { return entry->hasFocus() && desktop::hasKeys(window); }));
        ASSERT_TRUE(entry->text().trimmed().isEmpty()) << entry->text().toStdString();
        desktop::type(folder);
        ASSERT_TRUE(pumpUntil([&] { return entry->text() == folder.left(50); })) << entry->text().toStdString();
        rt::Window *procedure = nullptr;
        for (rt::Window *w : rt::Window::openWindows())
            if (w->widget() == window)
                procedure = w;
        ASSERT_NE(procedure, nullptr);
        // The window's thread is busy until the button has gone down (as on a loaded machine):
        // it takes the entry's end and the press only then, both at once.
        auto pressed = std::make_shared<bool>(false);
        QObject::connect(button, &QAbstractButton::clicked, button, [pressed] { *pressed = true; });
        procedure->on(rt::Event::Timer, 0, [pressed] {
            while (!*pressed && !rt::ProcedureThreads::endRequested())
                rt::yieldProcedureThread();
        });
        procedure->post(rt::Event::Timer);
        desktop::key(c.letter, Qt::AltModifier);
        answer(QStringLiteral("The folder typed"));
        ASSERT_TRUE(pumpUntil([&] { return messageBox() != nullptr || (window->isEnabled() && window->focusWidget() == entry); }));
        // The box gone as the user sees it, or a second one up.
        QPushButton *cancel = buttonIn(window, QStringLiteral("Cancel"));
        ASSERT_TRUE(pumpUntil([&] { return messageBox() != nullptr || seen(cancel); }));
        desktop::click(cancel);
        ASSERT_TRUE(pumpUntil([&] { return messageBox() != nullptr || topLevel(title) == nullptr; }));
        EXPECT_EQ(messageBox(), nullptr) << "told twice";
        while (messageBox() || topLevel(title)) {
            if (messageBox()) {
                answer(QString());
            } else {
                ASSERT_TRUE(pumpUntil([&] { return seen(cancel); }));
                desktop::click(cancel);
                ASSERT_TRUE(pumpUntil([&] { return messageBox() != nullptr || topLevel(title) == nullptr; }));
            }
        }
        EXPECT_FALSE(QFileInfo::exists(generation(1)));
    }
}

// In the restore window Tab from the list reaches the folder's entry, and a folder typed there
// is the "Ext drive" row's; "Ext drive" without a folder says how to give one.
TEST_F(BackupWindows, RestoreTakesTheFolderTypedAfterTabFromTheListAndAsksForOneWhenEmpty)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    ASSERT_NE(rt::ProcedureThreads::start([] { RestoreBackups(); }), 0);
    QWidget *window = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Restore a Backup"))) != nullptr; }));
    auto *list = window->findChild<QTreeWidget *>();
    QLineEdit *entry = window->findChild<QLineEdit *>();
    ASSERT_TRUE(list && entry);
    ASSERT_EQ(list->topLevelItemCount(), 2);

    // "Ext drive" highlighted, no folder: told, and the focus goes to Drive.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    QPushButton *driveButton = buttonIn(window, QStringLiteral("Drive"));
    ASSERT_TRUE(pumpUntil([&] { return driveButton->isEnabled(); }));
    QTest::mouseClick(buttonIn(window, QStringLiteral("&Restore")), Qt::LeftButton);
    acknowledge(QStringLiteral("\"Ext drive\" restores the backup of a drive or folder: choose it with Drive, or type it"));
    EXPECT_TRUE(pumpUntil([&] { return window->isEnabled() && window->focusWidget() == driveButton; }));

    // From a zip row, Tab lands on the entry, and the folder typed highlights "Ext drive".
    window->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }));
    list->setCurrentItem(list->topLevelItem(0));
    ASSERT_TRUE(pumpUntil([&] { return !driveButton->isEnabled(); }));
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        list->setCurrentItem(list->topLevelItem(row));
        list->setFocus();
        // Drive is enabled on the "Ext drive" row only: Tab passes over it on a zip row anyway.
        ASSERT_TRUE(pumpUntil([&] { return driveButton->isEnabled() == (row == 1); }));
        rt::test::pressIn(list, Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), entry);
    }
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();
    rt::test::pressIn(list, Qt::Key_Tab);
    QTest::keyClicks(window->focusWidget(), drive());
    EXPECT_EQ(entry->text().trimmed(), drive());
    rt::test::pressIn(entry, Qt::Key_Tab);
    EXPECT_TRUE(pumpUntil([&] { return list->currentItem() == list->topLevelItem(1) && driveButton->isEnabled(); }));
    QTest::mouseClick(buttonIn(window, QStringLiteral("&Restore")), Qt::LeftButton);
    acknowledge(QStringLiteral("If not internal drive, insert disk/CD in drive ") + drive());
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
    buttonIn(box, QStringLiteral("&No"))->click();
    rt::test::pump(50);
    buttonIn(window, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Restore a Backup")) == nullptr; }));
}

// Started in a folder that holds no data set yet, the backup program restores into it, the
// current folder, only after a question that says so, No the default.
TEST_F(BackupWindows, RestoringIntoAFolderWithoutASetSaysSoInItsQuestion)
{
    const QString home = m_dir.file(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(home));
    QString error;
    ASSERT_TRUE(packDataSet(dataSet(), QDir(home).filePath(QStringLiteral("ZRV01.Zip")), &error)) << error.toStdString();
    ASSERT_TRUE(QDir::setCurrent(home));
    settings() = {QStringLiteral("1"), QStringLiteral("QzSys"), home};
    for (const QString &answer : {QStringLiteral("&No"), QStringLiteral("&Yes")}) {
        ASSERT_NE(rt::ProcedureThreads::start([] { RestoreBackups(); }), 0);
        QWidget *window = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Restore a Backup"))) != nullptr; }));
        buttonIn(window, QStringLiteral("&Restore"))->click();
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("The folder %1 holds no data set yet.\nRestore the backup of ").arg(home)))
            << box->text().toStdString();
        EXPECT_TRUE(box->text().endsWith(QStringLiteral(" into it as a new data set?"))) << box->text().toStdString();
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&No"));
        buttonIn(box, answer)->click();
        if (answer == QStringLiteral("&No")) {
            rt::test::pump(50);
            EXPECT_FALSE(QFileInfo::exists(QDir(home).filePath(QStringLiteral("orva.vrx"))));
            buttonIn(window, QStringLiteral("Cancel"))->click();
        } else {
            acknowledge(QStringLiteral("Restore was successful"));
        }
        ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Restore a Backup")) == nullptr; }));
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(home).filePath(QStringLiteral("orva.vrx"))));
    EXPECT_EQ(okabacktest::readAll(QDir(home).filePath(QStringLiteral("Bramb.Ini"))), "[SPECS]\r\nVersion=6.0c\r\n");
}

TEST_F(BackupWindows, RestoreListsEveryZipThenExtDriveAndRestoresTheHighlightedOne)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    okabacktest::writeFile(QDir(dataSet()).filePath(QStringLiteral("a long archive name of many characters.zip")), "not a zip");
    deleteDeliveryNote("DN2");

    ASSERT_NE(rt::ProcedureThreads::start([] { RestoreBackups(); }), 0);
    QWidget *window = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Restore a Backup"))) != nullptr; }));
    auto *list = window->findChild<QTreeWidget *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(list->topLevelItem(0)->text(1).trimmed(), QStringLiteral("a long archive name of many characters.zip"));
    EXPECT_EQ(list->topLevelItem(1)->text(1).trimmed(), QStringLiteral("ZRV01.Zip"));
    EXPECT_EQ(list->topLevelItem(2)->text(0).trimmed(), QStringLiteral("3"));
    EXPECT_EQ(list->topLevelItem(2)->text(1).trimmed(), QStringLiteral("Ext drive"));
    EXPECT_TRUE(list->topLevelItem(2)->text(2).trimmed().isEmpty());   // no date on "Ext drive"

    QPushButton *drive = buttonIn(window, QStringLiteral("Drive"));
    EXPECT_FALSE(drive->isEnabled());
    list->setCurrentItem(list->topLevelItem(2));
    ASSERT_TRUE(pumpUntil([&] { return drive->isEnabled(); }));
    // "Ext drive" without a folder: told how to give one, and the focus goes to Drive.
    buttonIn(window, QStringLiteral("&Restore"))->click();
    acknowledge(QStringLiteral("\"Ext drive\" restores the backup of a drive or folder"));
    EXPECT_TRUE(pumpUntil([&] { return window->isEnabled() && window->focusWidget() == drive; }));
    EXPECT_EQ(deliveryNotes(), QStringList{QStringLiteral("DN1")});

    list->setCurrentItem(list->topLevelItem(1));
    ASSERT_TRUE(pumpUntil([&] { return !drive->isEnabled(); }));
    // Restoring asks first, naming the data set and the backup's date and time; No, the
    // default, changes nothing and leaves the window open.
    const QDateTime made = QFileInfo(generation(1)).lastModified();
    const QString date = rt::Picture::parse(u"@d17")->format(rt::dayNumber(made.date().year(), made.date().month(), made.date().day())).trimmed();
    const QString time = made.time().toString(QStringLiteral("HH:mm"));
    for (const QString &answer : {QStringLiteral("&No"), QStringLiteral("&Yes")}) {
        buttonIn(window, QStringLiteral("&Restore"))->click();
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Restore"));
        EXPECT_TRUE(box->text().contains(dataSet())) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(date + QStringLiteral(" at ") + time)) << box->text().toStdString();
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&No"));
        buttonIn(box, answer)->click();
        if (answer == QStringLiteral("&No")) {
            rt::test::pump(50);
            EXPECT_EQ(topLevel(QStringLiteral("Restore a Backup")), window);
            EXPECT_EQ(deliveryNotes(), QStringList{QStringLiteral("DN1")});
        }
    }
    acknowledge(QStringLiteral("Restore was successful"));
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Restore a Backup")) == nullptr; }));
    EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
}

// The bytes of the data set's files, to show that a refused restore changed none of them.
QByteArray dataSetDigest(const QString &dir)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (const char *name : {"orva.vrx", "Bramb.Ini", "orva.INI"}) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::ReadOnly))
            md5.addData(&f);
    }
    return md5.result().toHex();
}

// Restoring, as the window runs it, a backup of a newer version of the program or one whose
// database is only zeros: refused before anything of it is unpacked, saying why (both versions
// named), and the data set is left byte for byte as it was.
TEST_F(BackupWindows, RestoreRefusesANewerOrUnreadableBackupBeforeUnpackingAndLeavesTheSet)
{
    QString error;
    const QString copy = m_dir.file(QStringLiteral("copy.vrx"));
    ASSERT_TRUE(rt::snapshotDatabase(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), copy, &error)) << error.toStdString();
    const struct
    {
        const char *archive;
        QByteArray database;
        const char *version;
        QString says;
    } cases[] = {
        {"NEWER.zip", okabacktest::readAll(copy), "9.9z",
         QStringLiteral("The backup %1 was made by Orva version 9.9z, which is newer than this program (version 6.0c):")
             .arg(QDir(dataSet()).filePath(QStringLiteral("NEWER.zip")))},
        {"ZEROS.zip", QByteArray(16 << 20, '\0'), "6.0c", QStringLiteral("holds no data set of this program: it is no database")},
    };
    for (const auto &c : cases)
        okabacktest::writeZip(QDir(dataSet()).filePath(QString::fromLatin1(c.archive)),
                              {{"orva.vrx", c.database, 0}, {"Bramb.Ini", QByteArray("[SPECS]\r\nVersion=") + c.version + "\r\n", 0}});
    // The windows keep their places in the program's own settings file, as the program runs them.
    const QString previous = zrv01::WindowPlacement::settingsFile();
    const rt::test::OnExit back([previous] { zrv01::WindowPlacement::setSettingsFile(previous); });
    zrv01::WindowPlacement::setSettingsFile(QStringLiteral("OkaBack.INI"));
    const QByteArray before = dataSetDigest(dataSet());
    bool unpacked = false;
    setStepHook([&unpacked](const char *step) { unpacked = unpacked || std::strcmp(step, "restore-unpacking") == 0; });
    const rt::test::OnExit unhook([] { setStepHook({}); });

    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(cases[row].archive);
        ASSERT_NE(rt::ProcedureThreads::start([] { RestoreBackups(); }), 0);
        QWidget *window = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Restore a Backup"))) != nullptr; }));
        auto *list = window->findChild<QTreeWidget *>();
        ASSERT_EQ(list->topLevelItem(row)->text(1).trimmed(), QString::fromLatin1(cases[row].archive));
        list->setCurrentItem(list->topLevelItem(row));
        buttonIn(window, QStringLiteral("&Restore"))->click();
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
        buttonIn(box, QStringLiteral("&Yes"))->click();
        const QString told = acknowledge(QStringLiteral("Error - Restore was unsuccessful"));
        EXPECT_TRUE(told.contains(cases[row].says)) << told.toStdString();
        ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Restore a Backup")) == nullptr; }));
    }
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(dataSetDigest(dataSet()), before);
    EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
    EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Closing the frame while a backup works, by its close box or by Exit, waits for the work: the
// user is told, the frame stays until the work has ended and then closes by itself.
TEST_F(BackupWindows, ClosingTheFrameWhileABackupWorksWaitsForItWithAWord)
{
    for (const bool byExit : {false, true}) {
        SCOPED_TRACE(byExit ? "Exit" : "close box");
        std::atomic<bool> release{false};
        std::atomic<bool> ended{false};
        const rt::test::OnExit releaseAnyway([&release] { release = true; });
        int result = -1;
        {
            rt::AppFrame frame(QStringLiteral("Bramblecode Backup / Restore"));
            (void)declareFrame(frame);
            keepOpenWhileWorking(frame);
            frame.show();
            ASSERT_NE(rt::ProcedureThreads::start([&] {
                result = fcBackupRestore([&] {
                    while (!release)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    ended = true;
                    return 0;
                });
            }), 0);
            ASSERT_TRUE(pumpUntil([] {
                for (QWidget *w : QApplication::allWidgets())
                    if (auto *label = qobject_cast<QLabel *>(w);
                        label && label->isVisible() && label->text() == QLatin1String("System busy ...... please wait"))
                        return true;
                return false;
            }));
            if (byExit)
                ASSERT_TRUE(frame.triggerMenuItem(-5));   // File > Exit
            else
                frame.widget()->close();
            // Longer than the time a closing frame gives its threads before it unwinds them.
            (void)pumpUntil([] { return false; }, 2500);
            EXPECT_TRUE(frame.isOpen());
            EXPECT_FALSE(ended);
            QMessageBox *box = messageBox();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->text().startsWith(QStringLiteral("A backup or restore is still running"))) << box->text().toStdString();
            release = true;
            ASSERT_TRUE(pumpUntil([&] { return !frame.isOpen(); }));
            EXPECT_TRUE(ended);
            EXPECT_EQ(result, 0);
        }
        rt::ProcedureThreads::reset();
    }
}

// In Afrikaans every window, the frame and the messages of the program come from the language
// file in the program directory, in the language the main program passes on.
TEST_F(BackupWindows, InAfrikaansTheWindowsFrameAndMessagesComeFromTheLanguageFile)
{
    const QString program = m_dir.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx"),
                            program + QStringLiteral("/ZRVlan.vrx")));
    const rt::test::EnvRestore language("ORVA_LANGUAGE", QByteArray("2"));
    const rt::test::Restore languageNumber(GLO_LANGUAGENO());
    const rt::test::OnExit english([] {
        PROTAALCLASS().KILL();
        rt::setPictureLanguage(1);
    });
    startTranslation(program);

    ASSERT_NE(rt::ProcedureThreads::start([] { MakeBackups(); }), 0);
    QWidget *window = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Maak 'n Rugsteun"))) != nullptr; }));
    EXPECT_NE(buttonIn(window, QStringLiteral("&Rugsteun")), nullptr);
    EXPECT_NE(buttonIn(window, QStringLiteral("Kanselleer")), nullptr);
    // A backup that fails says why in Afrikaans, the system's reason too, and what to do.
    const QString missing = m_dir.file(QStringLiteral("weg"));
    QLineEdit *entry = window->findChildren<QLineEdit *>().value(1);
    rt::test::typeInto(entry, missing);
    rt::test::pressIn(entry, Qt::Key_Tab);
    buttonIn(window, QStringLiteral("&Rugsteun"))->click();
    acknowledge(QStringLiteral("Indien nie 'n interne skyf nie, plaas die skyf/CD in ") + missing);
    EXPECT_EQ(acknowledge(QStringLiteral("Fout met die ZIP-lêer op skyf")),
              QStringLiteral("Fout met die ZIP-lêer op skyf %1\nDie kopie %2 kon nie geskryf word nie (lêer of gids bestaan "
                             "nie)\nDie vorige rugsteune is soos hulle was. Sorg dat die skyf in sy aandrywer is en dat die "
                             "gids %1 bestaan, daarin geskryf kan word en plek het, en maak dan die rugsteun weer.")
                  .arg(missing, driveCopyPath(missing, QStringLiteral("ZRV"))));
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Maak 'n Rugsteun")) == nullptr; }));
    EXPECT_FALSE(QFileInfo::exists(generation(1)));

    ASSERT_NE(rt::ProcedureThreads::start([] { RestoreBackups(); }), 0);
    ASSERT_TRUE(pumpUntil([&] { return (window = topLevel(QStringLiteral("Herstel 'n Rugsteun"))) != nullptr; }));
    EXPECT_NE(buttonIn(window, QStringLiteral("&Herstel")), nullptr);
    auto *list = window->findChild<QTreeWidget *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Rugsteunlêer"));
    EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->text(1).trimmed(), QStringLiteral("Eksterne skyf"));
    buttonIn(window, QStringLiteral("Kanselleer"))->click();
    ASSERT_TRUE(pumpUntil([] { return topLevel(QStringLiteral("Herstel 'n Rugsteun")) == nullptr; }));

    EXPECT_EQ(programText(Text::BackupDone).arg(QStringLiteral("/d/ZRV01.Zip"), QStringLiteral("/stick/ZRV.Zip")),
              QStringLiteral("Die data is suksesvol gerugsteun.|Die rugsteun is /d/ZRV01.Zip en sy kopie is /stick/ZRV.Zip."));
    EXPECT_EQ(programText(Text::YesNo), QStringLiteral("&Ja|&Nee"));
    {
        rt::AppFrame frame(QStringLiteral("Bramblecode Backup / Restore"));
        translateFrame(frame, declareFrame(frame));
        EXPECT_EQ(frame.menuText(-1), QStringLiteral("&Lêer"));
        EXPECT_EQ(frame.menuText(-2), QStringLiteral("&Rugsteun"));
        EXPECT_EQ(frame.menuText(-3), QStringLiteral("&Herstel"));
    }
    rt::ProcedureThreads::reset();
}

// The frame opens whole on the screen whatever place and size were kept, or none.
TEST_F(BackupWindows, TheFrameOpensInsideTheScreen)
{
    const QString previous = zrv01::WindowPlacement::settingsFile();
    const rt::test::OnExit back([previous] { zrv01::WindowPlacement::setSettingsFile(previous); });
    zrv01::WindowPlacement::setSettingsFile(QDir(dataSet()).filePath(QStringLiteral("OkaBack.INI")));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *kept;   // section "Main" of the settings file; empty: nothing kept
        QSize size;         // the frame's own size before it is placed
        bool keptPlace;     // it opens exactly where it was kept
    } cases[] = {
        {"", QSize(3000, 2500), false},
        {"", QSize(400, 300), false},
        {"[Main]\r\nXPos=10\r\nYPos=5000\r\nWidth=400\r\nHeight=300\r\n", QSize(400, 300), false},
        {"[Main]\r\nXPos=10\r\nYPos=20\r\nWidth=9000\r\nHeight=9000\r\n", QSize(400, 300), false},
        {"[Main]\r\nXPos=10\r\nYPos=20\r\nWidth=300\r\nHeight=200\r\n", QSize(400, 300), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kept);
        okabacktest::writeFile(QDir(dataSet()).filePath(QStringLiteral("OkaBack.INI")), c.kept);
        QMainWindow frame;
        frame.resize(c.size);
        placeFrame(&frame);
        const QRect placed(frame.pos(), frame.size());
        EXPECT_TRUE(free.contains(placed.adjusted(0, 0, 10, 40))) << placed.x() << "," << placed.y() << " "
                                                                  << placed.width() << "x" << placed.height();
        if (c.keptPlace) {
            EXPECT_EQ(placed, QRect(10, 20, 300, 200));
        }
    }
}

} // namespace
