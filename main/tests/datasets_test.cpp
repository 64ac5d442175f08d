// The data sets: closing the selection without a choice, the version check and the conversion,
// the data-sets file's earlier layouts, the checks of the data-set form, removal, bank details
// per set, and the separation of two sets' business files.
#include "main/datasets.h"

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/systemfiles.h"
#include "companions/backup/backupfiles.h"
#include "main/datasetchoice.h"
#include "main/datasetsfile.h"
#include "main/editbankdetail.h"
#include "main/editdatasets.h"
#include "main/settingsfiles.h"
#include "main/tests/mainfixture.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/records/filemanager.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/smallfilesystem.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

namespace maintest {
namespace {

// One message box as onThread saw it. Caption and text are copied before the box is answered, so a
// test can check them after the box has gone.
struct Box
{
    QString caption;
    QString text;
};

// A file that is missing or cannot be opened gives the same empty result as an empty file, so a
// comparison of before and after treats these three alike.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a fixed-width record field without its trailing padding, so that it compares equal to a
// plain string. The pointer carries no length: `width` must be the field's own size, such as 25
// for DataSetName and 64 for DataSetDirectory.
QString text(const char *field, int width)
{
    return rt::clipString(rt::fromStringField(field, width));
}

// The way back from text(): fills a record field from a string. As there, `width` has to be the
// size of the field, or its neighbours in the record would be touched.
void put(const QString &value, char *field, int width)
{
    rt::toStringField(value, field, width);
}

// Gives null while no visible window has exactly this title. The callbacks that run on every turn
// of a wait rely on that to see whether the window of their next step is there yet.
QWidget *visibleWindow(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

// The callers use the result without a null check, so the caption must belong to a button of this
// window.
QPushButton *button(QWidget *window, const QString &caption)
{
    return rt::test::buttonIn(window, caption);
}

// Each test starts with a supervisor logged in, an empty program directory in `home` and no set in
// use. Windows run on procedure threads through onThread, which plays the user from the test's own
// thread, and the conversion program is replaced by a function that counts its runs.
class DataSetsTest : public MainTest
{
protected:
    // The order matters: the base class comes first, then the security path before its file is
    // made, the login after that, and the program directory before the control files are set from
    // it.
    void SetUp() override
    {
        MainTest::SetUp();
        // The data-set windows ask for their rights: a supervisor is allowed them all.
        rt::ds_SetPath(home.path());
        ASSERT_TRUE(rt::ds_CreSec());
        // The login has to succeed, for without rights the data-set window does not open at all
        // and the tests would wait for it in vain.
        ASSERT_NE(rt::ds_LoginText(5, QStringLiteral("Orva | Main")), 0);
        GLO_PROGRAMDIR() = home.path();
        // The data directory and the title belong to the whole process, so what an earlier test
        // chose is cleared here.
        GLO_DATADIR().clear();
        GLO_LANGUAGENO() = 1;
        orva::dataSetTitle().clear();
        // Goes with the program directory set above: a test that moves GLO_PROGRAMDIR to a folder
        // of its own calls this again afterwards.
        ASSERT_TRUE(SETCONTROLFILES());
        QDir::setCurrent(home.path());
        // Replaces the run of the conversion program. It changes no file, so a version that has
        // moved on to 6.0c after a run was written by the code that chose the set. The result is
        // decided by conversionSucceeds at the time of the run, so a test may change it between
        // cases.
        orva::setConversionRun([this] {
            ++conversions;
            orva::CompanionResult r;
            r.ok = conversionSucceeds;
            r.exitCode = conversionSucceeds ? 0 : 3;
            r.message = conversionSucceeds ? QString() : QStringLiteral("The program orvaconv ended with an error (exit code 3).");
            return r;
        });
    }

    // Undoes SetUp before the base class takes its part down.
    void TearDown() override
    {
        // The function installed by SetUp holds a pointer to this fixture and must not be left
        // behind when the fixture is destroyed.
        orva::setConversionRun({});
        GLO_PROGRAMDIR().clear();
        GLO_DATADIR().clear();
        MainTest::TearDown();
    }

    // Runs `work` on a procedure thread of its own and waits for it. Each message box that opens
    // is recorded and answered with the next of `answers` (a button's caption), else its first
    // button; `during` runs on every turn of the wait (to press buttons of windows).
    std::vector<Box> onThread(const std::function<void()> &work, QStringList answers = {},
                              const std::function<void()> &during = {})
    {
        // Filled on the test's thread while `work` runs on the other one. In a callback given as
        // `during`, the caller's own variable for the boxes is not set yet, which is why
        // boxesShown exists.
        std::vector<Box> boxes;
        bool done = false;
        EXPECT_NE(rt::ProcedureThreads::start([&] { work(); done = true; }, QStringLiteral("test")), 0);
        EXPECT_TRUE(pumpUntil([&] {
            // A message box goes before `during`: while one is open the callback is not run, so a
            // test's steps never press a button of the window behind it.
            if (QMessageBox *box = messageBox()) {
                // Copied before the click below, which may end the box.
                boxes.push_back({box->windowTitle(), box->text()});
                ++boxesShown;
                // The first button is the answer when none was given or when no button has the
                // caption asked for.
                QAbstractButton *answer = box->buttons().first();
                if (!answers.isEmpty())
                    for (QAbstractButton *b : box->buttons())
                        if (b->text() == answers.first())
                            answer = b;
                // One answer is used up by each box, whether or not its caption was found, so
                // answers match boxes by position: with "&Yes", "&Yes" the second is kept for the
                // second box.
                if (!answers.isEmpty())
                    answers.removeFirst();
                answer->click();
            } else if (during) {
                // Runs again on every turn until the work is done, so a callback has to remember
                // what it has already pressed.
                during();
            }
            return done;
        }, 15000));
        return boxes;
    }

    // Adds set `name` in `directory` with the next number; returns the number.
    int addSet(const QString &name, const QString &directory, bool removed = false)
    {
        // A failed ASSERT_ inside the lambda leaves the lambda alone, not the test. The number
        // then stays 0, which no test expects of a set that was added.
        int number = 0;
        onThread([&] {
            ASSERT_TRUE(ACCESS_QzS90().open());
            // The record is primed before its fields are filled, and the number is read back after
            // the insert, while the buffer still holds the new record.
            ACCESS_QzS90().primeRecord();
            put(name, S90().DataSetName, 25);
            put(directory, S90().DataSetDirectory, 64);
            S90().Removed = removed ? 1 : 0;
            ASSERT_TRUE(ACCESS_QzS90().insert());
            number = S90().DataSetNumber;
            ACCESS_QzS90().close();
        });
        return number;
    }

    // Removed sets are included, with their Removed flag, so tests can check that a removal keeps
    // the record. A set's place in the result follows its number: set 2 is at index 1.
    std::vector<QzS90Record> sets()
    {
        std::vector<QzS90Record> all;
        onThread([&] { all = orva::allDataSets(); });
        return all;
    }

    // Chooses the set with the given fields on a thread of its own; returns chooseDataSet's answer.
    bool choose(int number, const QString &name, const QString &directory, std::vector<Box> *boxes = nullptr)
    {
        // Stays false if the work on the thread ends early, so a choice that broke off is never
        // reported as made.
        bool chosen = false;
        auto shown = onThread([&] {
            // Blanks suit the text fields that are not filled below, but not the numbers: two
            // blank bytes read as a 16-bit number give 0x2020, that is 8224. DataSetNumber and
            // Removed are therefore set explicitly.
            std::memset(&S90(), ' ', sizeof(QzS90Record));
            S90().DataSetNumber = quint16(number);
            S90().Removed = 0;
            put(name, S90().DataSetName, 25);
            put(directory, S90().DataSetDirectory, 64);
            chosen = orva::chooseDataSet();
        });
        // A test that passes no list does not look at the messages; they are still answered by
        // onThread.
        if (boxes)
            *boxes = shown;
        return chosen;
    }

    // Runs of the replaced conversion. Tests that go through several cases set it back to 0 before
    // each one.
    int conversions = 0;
    // False makes the next run return exit code 3 with the message of a failed companion.
    bool conversionSucceeds = true;
    int boxesShown = 0;   // message boxes answered by onThread so far
};

// The data-set windows declare their controls with the numbers, texts and tips of their design,
// so that translations and rights find them.
TEST(DataSetWindows, ControlsMatchTheirDesign)
{
    struct Control
    {
        int number;
        const char *text;   // null: not compared
        const char *tip;    // null: not compared
    };
    // Each row names a window, the function that declares it and the controls to compare. The
    // declaration is enough here: no window is shown and no event loop runs.
    const struct
    {
        const char *procedure;
        std::unique_ptr<rt::Window> (*make)();
        int lastControl;    // 0: not compared
        std::vector<Control> controls;
    } designs[] = {
        {"DataSets", orva::declareDataSets, 11,
         {{1, nullptr, "Browsing Records"},
          {2, "&Select", "Select the highlighted record"},
          {3, "&Insert", "Add a new data set"},
          {4, "&Edit", "Edit the highlighted data set"},
          {5, "&Delete", "Delete the reference to the highlighted data set"},
          {6, "Doing File Integrity checks ...", nullptr},
          {8, "Set &Number", nullptr},
          {9, "Set N&ame", nullptr},
          {10, "Close", "Close this window with no action"},
          {11, nullptr, "Help on this topic"}}},
        {"EditDataSets", orva::declareEditDataSets, 29,
         {{1, "Data Set &Name .:", nullptr}, {2, nullptr, "The data set name"},
          {3, "Data Set &Directory .:", nullptr}, {4, nullptr, "The data set directory"},
          {5, "Address &1 .:", nullptr}, {6, nullptr, "The address line 1"},
          {7, "Address &2 .:", nullptr}, {8, nullptr, "The Address line 2"},
          {9, "&Town / City .:", nullptr}, {10, nullptr, "The address line 3"},
          {11, "&Post Code .:", nullptr}, {12, nullptr, "The post code"},
          {13, "T&elephone .:", nullptr}, {14, nullptr, "The telephone #"},
          {15, "Cell .:", nullptr}, {16, nullptr, "Cell phone number"},
          {17, "F&ax .:", nullptr}, {18, nullptr, "The fax number"},
          {19, "e &Mail .:", nullptr}, {20, nullptr, "The email address"},
          {21, "&VAT Registration # .:", nullptr}, {22, nullptr, "The VAT Registration number"},
          {23, "1st BMP File .:", nullptr}, {24, nullptr, "The image file name for left side image on documents"},
          {25, "Bank Detail", nullptr},
          {26, "2nd BMP File .:", nullptr}, {27, nullptr, "The image file name for documents right hand side"}}},
        {"EditBankDetail", orva::declareEditBankDetail, 0,
         {{1, "Bank name .:", nullptr}, {3, "Account name .:", nullptr}, {5, "Account number .:", nullptr},
          {7, "Branch name .:", nullptr}, {9, "Branch code .:", nullptr}, {11, "SBSA Comp Code .:", nullptr},
          {12, nullptr, "Company code for Standard Bank (CATS)"}}},
    };
    for (const auto &design : designs) {
        SCOPED_TRACE(design.procedure);
        // Each window is owned by its round of the loop and gone before the next is declared.
        const auto w = design.make();
        // Rights are given under this same name, as "DataSets" and "EditDataSets" further down, so
        // a changed procedure name would cut a window off from the rights stored for it.
        EXPECT_EQ(w->procedureName(), design.procedure);
        EXPECT_EQ(w->structureName(), "QuickWindow");
        EXPECT_TRUE(w->declarationsValid());
        if (design.lastControl) {
            // Catches a control added at the end, which the list of controls compared below would
            // not notice. For EditBankDetail the 0 in the table leaves this check out.
            EXPECT_EQ(w->lastControl(), design.lastControl);
        }
        for (const Control &c : design.controls) {
            SCOPED_TRACE(c.number);
            if (c.text) {
                EXPECT_EQ(w->text(c.number), QString::fromUtf8(c.text));
            }
            if (c.tip) {
                EXPECT_EQ(w->tip(c.number), QString::fromUtf8(c.tip));
            }
        }
    }
    // The selection's text shows only while a set is made current; its sheet holds the two tabs.
    const auto sets = orva::declareDataSets();
    // Control 6 is the text about integrity checks; its wording is compared in the table above.
    EXPECT_TRUE(sets->isHidden(6));
    EXPECT_EQ(sets->type(7), rt::ControlType::Sheet);
    EXPECT_EQ(sets->parent(8), 7);
    EXPECT_EQ(sets->parent(9), 7);
    // The edit form ends with OK and Cancel.
    const auto edit = orva::declareEditDataSets();
    EXPECT_EQ(edit->number(QStringLiteral("?OK")), 28);
    EXPECT_EQ(edit->number(QStringLiteral("?Cancel")), 29);
}

// Pressing Close on an empty list gives one warning and then a first set, DATA001 in the program
// directory, which is also made current. The whole course is run once per language.
TEST_F(DataSetsTest, ClosingAnEmptySelectionWarnsAndMakesTheFirstSetInBothLanguages)
{
    struct Case
    {
        int language;
        const char *caption;
        const char *text;
    };
    const Case cases[] = {
        {1, "Warning! No Data Set selected", "You did not select a Data Set ..."},
        {2, "Waarskuwing! Geen Datastel", "U het nie 'n datastel gekies nie ..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // A fresh program directory for each language: the set made in the first round would
        // otherwise be in the list of the second, and the selection would not be empty.
        rt::test::TempDir program;
        GLO_PROGRAMDIR() = program.path();
        ASSERT_TRUE(SETCONTROLFILES());
        GLO_LANGUAGENO() = qint16(c.language);
        conversions = 0;
        // The flag outlives a round, and a set in use would change what Close does.
        orva::setDataSetChosen(false);

        bool closed = false;
        // The callback runs on each turn and the window may still be visible after the press, so
        // `closed` keeps Close from being pressed twice.
        const auto boxes = onThread([] { orva::DataSets(); }, {}, [&] {
            if (QWidget *w = visibleWindow(QStringLiteral("Data Sets")); w && !closed) {
                closed = true;
                button(w, QStringLiteral("Close"))->click();
            }
        });
        // An ASSERT_, because the checks after it read boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8(c.text))) << boxes[0].text.toStdString();

        const QString set = program.file(QStringLiteral("DATA001"));
        EXPECT_TRUE(orva::dataSetChosen());
        EXPECT_EQ(QDir::currentPath(), set);
        EXPECT_EQ(GLO_DATADIR(), set);
        EXPECT_EQ(conversions, 0);   // a new set starts at the program's version
        // The new set's settings file already holds the program's own version, which is why no
        // conversion was counted.
        EXPECT_EQ(orva::dataSetVersion(set), FCVERSION());
        const rt::IniFile specs(set + QStringLiteral("/Bramb.Ini"));
        EXPECT_EQ(specs.value(u"SPECS", u"Path"), program.path());
        // The version is also checked as plain text. The case tables of the tests below are built
        // around this 6.0c.
        EXPECT_EQ(specs.value(u"SPECS", u"Version"), QStringLiteral("6.0c"));
        EXPECT_EQ(rt::IniFile(program.file(QStringLiteral("Bramb.Ini"))).value(u"USER", u"LastUsed"), QStringLiteral("1"));
        const auto all = sets();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(rt::test::packed(all[0].DataSetNumber), 1);
        EXPECT_EQ(text(all[0].DataSetDirectory, 64), set);
        // Choosing the set made its directory the current one. It is left before `program` is
        // destroyed at the end of this round.
        QDir::setCurrent(home.path());
    }
}

// With a set in use, closing the selection without a choice (its Close button by its letter, the
// close box, Esc) keeps that set and says nothing: the highlighted set is not chosen instead.
TEST_F(DataSetsTest, ClosingTheSelectionKeepsTheSetInUseAndSaysNothing)
{
    // Two sets are needed: number 1 is in use while number 2 is highlighted, so a wrong choice
    // would show in the directory, the number, the title and LastUsed.
    const QString a = home.file(QStringLiteral("DATA001"));
    const QString b = home.file(QStringLiteral("DATA002"));
    // The numbers are checked because choose() below and the expected LastUsed name the sets by
    // them.
    ASSERT_EQ(addSet(QStringLiteral("Farm A"), a), 1);
    ASSERT_EQ(addSet(QStringLiteral("Farm B"), b), 2);
    ASSERT_TRUE(choose(1, QStringLiteral("Farm A"), a));
    const QString title = orva::dataSetTitle();
    // Three ways of leaving the window, each tried in a round of its own with the same outcome
    // expected.
    const struct
    {
        const char *how;
        std::function<void(QWidget *)> close;
    } ways[] = {
        {"Alt+C", [](QWidget *w) { QTest::keyClick(w->findChild<QTreeWidget *>(), Qt::Key_C, Qt::AltModifier); }},
        {"close box", [](QWidget *w) { w->close(); }},
        {"Esc", [](QWidget *w) { QTest::keyClick(w->findChild<QTreeWidget *>(), Qt::Key_Escape); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        bool closed = false;
        int response = 0;
        const auto boxes = onThread([&] {
            orva::DataSets();
            // Read on the procedure thread straight after the window has ended, before other work
            // can set another response.
            response = GLOBALRESPONSE();
        }, {}, [&] {
            QWidget *w = visibleWindow(QStringLiteral("Data Sets"));
            // Set B is highlighted when the window closes.
            if (auto *list = w ? w->findChild<QTreeWidget *>() : nullptr; list && !closed && list->topLevelItemCount() == 2) {
                // Set before the window is closed, so a later turn that still finds the window
                // does not close it again.
                closed = true;
                // Index 1 is the second row, Farm B. The callback waits until both rows are
                // loaded, for before that there is nothing to highlight.
                list->setCurrentItem(list->topLevelItem(1));
                way.close(w);
            }
        });
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes[0].text.toStdString());
        EXPECT_TRUE(closed);
        EXPECT_EQ(response, ResponseCancelled);
        // Had the highlighted set been taken, DATA002 would be the current directory here and the
        // number in use would be 2.
        EXPECT_EQ(QDir::currentPath(), a);
        EXPECT_EQ(GLO_DATADIR(), a);
        EXPECT_EQ(orva::dataSetNumberInUse(), 1);
        EXPECT_EQ(orva::dataSetTitle(), title);
        EXPECT_EQ(rt::IniFile(home.file(QStringLiteral("Bramb.Ini"))).value(u"USER", u"LastUsed"), QStringLiteral("1"));
    }
    QDir::setCurrent(home.path());
}

// Esc on the empty list at the first start leaves quietly: no set without a name is made.
TEST_F(DataSetsTest, EscOnAnEmptySelectionLeavesWithoutMakingASet)
{
    // A program directory with no data-sets file gives the empty list of a first start.
    rt::test::TempDir program;
    GLO_PROGRAMDIR() = program.path();
    ASSERT_TRUE(SETCONTROLFILES());
    orva::setDataSetChosen(false);
    bool pressed = false;
    const auto boxes = onThread([] { orva::DataSets(); }, {}, [&] {
        if (QWidget *w = visibleWindow(QStringLiteral("Data Sets")); w && !pressed) {
            pressed = true;
            // The key goes to the list, where a user's key would arrive, and to the window itself
            // if it has no list.
            QWidget *list = w->findChild<QTreeWidget *>();
            QTest::keyClick(list ? list : w, Qt::Key_Escape);
        }
    });
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(orva::dataSetChosen());
    EXPECT_TRUE(sets().empty());
    // DATA001 is the directory that Close makes for the first set, so its absence shows that Esc
    // did not take the same path.
    EXPECT_FALSE(QFileInfo::exists(program.file(QStringLiteral("DATA001"))));
}

// Each case stores a version, chooses the set and compares the number of conversion runs, the
// version afterwards, the directory and the message. Equal versions open at once, an older one is
// converted first, and a newer or unreadable one is refused.
TEST_F(DataSetsTest, ConversionRunsOnlyWhenTheStoredVersionDiffersAndAFailureOpensNothing)
{
    struct Case
    {
        const char *stored;      // nullptr: no set settings file
        bool succeeds;
        int runs;
        const char *versionAfter;
        bool opened;
        const char *says;        // the one message shown, nullptr: none
    };
    // Letter case and a trailing blank do not make a version different, as "6.0C" and "6.0c "
    // show. The number is compared as a number: as text "10.0a" would sort before "6.0c" and be
    // taken for older, yet it has to be refused as newer.
    const Case cases[] = {
        {"6.0C", true, 0, "6.0c", true, nullptr},
        {"6.0c ", true, 0, "6.0c", true, nullptr},
        {"5.0m", true, 1, "6.0c", true, "was last used by Orva version 5.0m. It has been converted to version 6.0c."},
        {nullptr, true, 0, "6.0c", true, nullptr},   // a new set starts at the program's version
        {"5.0m", false, 1, "5.0m", false, "The program orvaconv ended with an error (exit code 3)."},
        // A set of a newer version is left as it is, not converted back.
        {"9.9z", true, 0, "9.9z", false, "was last used by Orva version 9.9z, which is newer than this program (version 6.0c)"},
        {"10.0a", true, 0, "10.0a", false, "was last used by Orva version 10.0a, which is newer than this program (version 6.0c)"},
        {"6.0d", true, 0, "6.0d", false, "version 6.0d, which is newer"},
        // A line that is no version of this program is left as it is too, never taken as older.
        {"99999999999999999999", true, 0, "99999", false,
         "names the version \"99999999999999999999\" in its settings, which is no version of Orva. It was not opened"},
        {"5.0a junk", true, 0, "5.0a ", false, "names the version \"5.0a junk\" in its settings, which is no version of Orva"},
        {"-7.0", true, 0, "-7.0", false, "names the version \"-7.0\" in its settings, which is no version of Orva"},
    };
    // Counts the cases and gives each a directory and number of its own, so no version is carried
    // from one case to the next.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        const QString dir = home.file(QStringLiteral("SET%1").arg(++n));
        QDir().mkpath(dir);
        if (c.stored)
            orva::writeDataSetVersion(dir, QString::fromUtf8(c.stored));
        // Empty in the case that has no settings file. It is compared again below for the sets
        // that were refused without a conversion.
        const QByteArray settingsBefore = readAll(orva::dataSetSettingsFile(dir));
        conversions = 0;
        conversionSucceeds = c.succeeds;
        // Together with the return to the program directory this undoes the choice of the case
        // before, so that a refusal can be seen to leave no set in use.
        orva::setDataSetChosen(false);
        QDir::setCurrent(home.path());

        std::vector<Box> boxes;
        EXPECT_EQ(choose(n, QStringLiteral("Farm %1").arg(n), dir, &boxes), c.opened);
        EXPECT_EQ(conversions, c.runs);
        // dataSetVersion gives at most five characters here: the line of twenty nines comes back
        // as "99999" and "5.0a junk" as "5.0a " with its blank. The message below has the whole
        // line.
        EXPECT_EQ(orva::dataSetVersion(dir), QString::fromUtf8(c.versionAfter));
        EXPECT_EQ(orva::dataSetChosen(), c.opened);
        EXPECT_EQ(QDir::currentPath(), c.opened ? dir : home.path());
        // An ASSERT_, because the text of the one box is read next.
        ASSERT_EQ(boxes.size(), c.says ? 1u : 0u);
        if (c.says) {
            EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(c.says))) << boxes[0].text.toStdString();
            // Each message also names the directory, so that the user knows which set is meant.
            EXPECT_TRUE(boxes[0].text.contains(dir)) << boxes[0].text.toStdString();
        }
        // The failed conversion from 5.0m is not among these cases, since it counts one run. For
        // the others the file must be the same byte for byte.
        if (c.stored && !c.opened && c.runs == 0) {
            EXPECT_EQ(readAll(orva::dataSetSettingsFile(dir)), settingsBefore) << "a newer set is left as it is";
        }
    }
}

// A set whose own settings file is there but cannot be read (a pipe, a link to a device or to a
// file the system makes up, a folder, a link that leads to no file, one larger than any settings
// file) is no set without a version: it is not opened, nothing of it is converted or written,
// and the user is told which file and why. One near the largest size a settings file may have is read and opens.
TEST_F(DataSetsTest, ASetWhoseSettingsFileCannotBeReadIsNotOpenedNorConverted)
{
    // Each case builds one kind of obstacle at the path of the settings file. `why` is the reason
    // quoted in the message, or null for the one file that can be read.
    const struct
    {
        const char *what;
        void (*make)(const QString &path);
        const char *why;     // nullptr: read, and the set opens
    } cases[] = {
        {"a pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "it is a device, a pipe or a folder, not a file"},
        {"a link to a device", [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         "it is a device, a pipe or a folder, not a file"},
        {"a link to a file of the system", [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/proc/version"), path)); },
         "it is a file that the system makes up as it is read (under /proc or /sys), not one that holds data"},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "it is a device, a pipe or a folder, not a file"},
        {"a link to a name that is not there", [](const QString &path) {
             // The folder "share" is never made, so the link leads nowhere, as with a drive that
             // is not connected.
             ASSERT_TRUE(QFile::link(QFileInfo(path).dir().filePath(QStringLiteral("share/Bramb.Ini")), path));
         }, "it is a link to a file that is not there, as when a drive or share is not connected"},
        {"a link through a file", [](const QString &path) {
             // The target lies below orva.vrx, which is a file and not a folder. The system
             // reports this differently from a missing name, but the user gets the same reason.
             ASSERT_TRUE(QFile::link(QFileInfo(path).dir().filePath(QStringLiteral("orva.vrx/Bramb.Ini")), path));
         }, "it is a link to a file that is not there, as when a drive or share is not connected"},
        {"over the limit", [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The two lines before the filling take 23 bytes, so the file is 23 bytes over the
             // limit. Its version is a good one: the size alone is what refuses it.
             f.write("[SPECS]\r\nVersion=6.0c\r\n" + QByteArray(rt::MaxSettingsFileBytes, ';'));
         }, "it holds more than 1 MB"},
        {"near the limit", [](const QString &path) {
             // Room is left for the keys that choosing the set writes.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             const QByteArray head = "[SPECS]\r\nVersion=6.0c\r\n;";
             // The head is subtracted, so the file comes to exactly 4096 bytes below the limit
             // whatever its length. The filling follows a ";" and is one long comment.
             f.write(head + QByteArray(rt::MaxSettingsFileBytes - head.size() - 4096, ';'));
         }, nullptr},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = home.file(QStringLiteral("UNREAD%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(dir));
        // A set that was used: its database holds a file.
        sqlite3 *db = nullptr;
        // The database is made before the obstacle, because the link through a file needs orva.vrx
        // to be there as a file.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(QDir(dir).filePath(QStringLiteral("orva.vrx"))).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE MRFARM(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const QString settings = orva::dataSetSettingsFile(dir);
        c.make(settings);
        // Describes the settings file without opening it: reading the pipe would block, and the
        // link to /dev/zero would never come to an end.
        auto kind = [&settings] {
            const QFileInfo info(settings);
            return std::tuple{info.isSymLink(), info.isDir(), info.isFile(), info.size()};
        };
        const auto settingsBefore = kind();
        const QByteArray database = readAll(QDir(dir).filePath(QStringLiteral("orva.vrx")));
        conversions = 0;
        orva::setDataSetChosen(false);
        QDir::setCurrent(home.path());

        std::vector<Box> boxes;
        // Opened exactly when the case has no reason against it.
        EXPECT_EQ(choose(n, QStringLiteral("Farm %1").arg(n), dir, &boxes), c.why == nullptr);
        EXPECT_EQ(conversions, 0);
        if (c.why) {
            // The full text is compared, since it must name the file, the reason and the set's
            // directory.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QStringLiteral("The data set's settings file %1 cannot be read (%2). The data set %3 was "
                                                    "not opened, and nothing of it was converted or written.\nSee that the "
                                                    "file is the data set's settings file and that it may be read, then "
                                                    "choose the data set again.")
                                         .arg(settings, QLatin1String(c.why), dir));
            EXPECT_FALSE(orva::dataSetChosen());
            EXPECT_EQ(QDir::currentPath(), home.path());
            // The database is compared byte for byte: a refusal must not convert it or even add to
            // it.
            EXPECT_EQ(readAll(QDir(dir).filePath(QStringLiteral("orva.vrx"))), database);
            EXPECT_EQ(kind(), settingsBefore);
        } else {
            // The text after << is evaluated only when the check fails, so boxes[0] is not read
            // from an empty list.
            EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
            EXPECT_EQ(orva::dataSetVersion(dir), QStringLiteral("6.0c"));
        }
    }
    QDir::setCurrent(home.path());
}

// A set whose lock file, by which a backup or restore holds it, cannot be read (a folder in its
// place; another account's lock, made under its umask, is alike) may be held by a backup or
// restore at work: it is not opened, nothing of it is read (a restore's journal beside it, a pipe
// here, would be waited on), and the user is told which file and why. With the lock file gone it
// opens.
TEST_F(DataSetsTest, ASetWhoseLockCannotBeReadIsNotOpened)
{
    const QString dir = home.file(QStringLiteral("LOCKED"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The set has the current version, so neither a conversion nor a version message can mix with
    // the one about the lock.
    ASSERT_TRUE(orva::writeDataSetVersion(dir, QStringLiteral("6.0c")));
    const QString lock = QDir(dir).filePath(QStringLiteral("okaback.lck"));
    // A folder cannot be read as a file even by root, whereas taking away read permission would
    // not stop a test that runs as root.
    ASSERT_TRUE(QDir().mkpath(lock));
    // A pipe without a writer blocks whoever opens it for reading. Should the choice look at the
    // journal despite the lock, the test would hang here instead of passing unnoticed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(dir).filePath(QStringLiteral("okaback.restore"))).constData(), 0600), 0);
    std::vector<Box> boxes;
    EXPECT_FALSE(choose(1, QStringLiteral("Locked"), dir, &boxes));
    EXPECT_EQ(conversions, 0);
    EXPECT_FALSE(orva::dataSetChosen());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The lock file %1, by which a backup or restore holds its folder, cannot be read "
                                            "(it is a device, a pipe or a folder, not a file): one may be running, perhaps "
                                            "of another user. Try again once it has ended; if none is running, remove that "
                                            "file.\nThe data set %2 was not opened.")
                                 .arg(lock, dir));
    // A set that is opened gets its database; none was made here.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("orva.vrx"))));

    ASSERT_TRUE(QDir(lock).removeRecursively());
    // The pipe has to go as well: with the lock out of the way the second choice would look at the
    // journal.
    ASSERT_TRUE(QFile::remove(QDir(dir).filePath(QStringLiteral("okaback.restore"))));
    // The same set under the same number now opens, so the refusal left nothing behind that bars
    // it.
    EXPECT_TRUE(choose(1, QStringLiteral("Locked"), dir));
    QDir::setCurrent(home.path());
}

// Choosing a current set on a full disk: its settings file keeps its version (no conversion runs
// on a current set), the set is opened, and the user is told which file could not be written.
TEST_F(DataSetsTest, ASetChosenOnAFullDiskKeepsItsVersionAndTellsTheUser)
{
    rt::test::SmallFileSystem disk(256);
    // Mounting needs rights that not every machine gives; the test is then skipped instead of
    // failing.
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString dir = disk.file(QStringLiteral("SETF"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // Written while there is still room. Once the disk is filled this write would fail too, and
    // the set would have no version to keep.
    ASSERT_TRUE(orva::writeDataSetVersion(dir, QStringLiteral("6.0c")));
    disk.fill();

    std::vector<Box> boxes;
    // The failed write of the settings does not stop the choice; it is told afterwards.
    EXPECT_TRUE(choose(1, QStringLiteral("Farm F"), dir, &boxes));
    EXPECT_EQ(conversions, 0);
    EXPECT_EQ(orva::dataSetVersion(dir), QStringLiteral("6.0c"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Settings Files"));
    // The message pairs the file with the system's own reason, here the text for a full disk.
    EXPECT_TRUE(boxes[0].text.contains(QDir(dir).filePath(QStringLiteral("Bramb.Ini")) + QStringLiteral(": No space left on device")))
        << boxes[0].text.toStdString();
    // A current directory inside a mounted file system keeps it busy, so it is left before `disk`
    // goes out of scope.
    QDir::setCurrent(home.path());
}

// A used set whose database is an empty file is told as damaged, naming the file and the
// backups to restore it from, in the user's language; nothing of it is opened or written.
TEST_F(DataSetsTest, AnEmptyDatabaseOfAUsedSetIsToldAsDamagedAndOpensNothing)
{
    struct Case
    {
        qint16 language;
        bool backups;
        const char *says;
    };
    // Language and backups are varied together, so two cases cover both languages and both endings
    // of the message: the list of backups and the word that there are none.
    const Case cases[] = {
        {1, true, "is empty (0 bytes): it is damaged, and the data set was not opened."},
        {2, false, "is leeg (0 grepe): dit is beskadig, en die datastel is nie oopgemaak nie."},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        const QString dir = home.file(QStringLiteral("USED%1").arg(++n));
        QDir().mkpath(dir);
        // The stored version is what marks the set as used. In a set without one, a missing
        // database would be nothing unusual.
        orva::writeDataSetVersion(dir, QStringLiteral("6.0c"));
        // SQLite takes a file of 0 bytes for a new, empty database and opens it without an error.
        // The damage therefore has to be noticed before the file is opened.
        QFile empty(dir + QStringLiteral("/orva.vrx"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        if (c.backups)
            for (const char *zip : {"ZRV01.Zip", "ZRV02.Zip"}) {
                // Two bytes are enough: the message is expected to list these files by name
                // although they are no complete archives.
                QFile backup(dir + QLatin1Char('/') + QLatin1String(zip));
                ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
                backup.write("PK");
            }
        orva::writeProgramKey(home.path());
        // Taken just before the choice and compared at the end, to show that a refused set has no
        // key of its settings written.
        const QByteArray settings = [&] {
            QFile f(orva::dataSetSettingsFile(dir));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        orva::setDataSetChosen(false);
        QDir::setCurrent(home.path());

        std::vector<Box> boxes;
        EXPECT_FALSE(choose(n, QStringLiteral("Used %1").arg(n), dir, &boxes));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(c.says))) << boxes[0].text.toStdString();
        // The damaged file is named with its full path, so that the user knows which one to
        // restore.
        EXPECT_TRUE(boxes[0].text.contains(dir + QStringLiteral("/orva.vrx"))) << boxes[0].text.toStdString();
        if (c.backups) {
            EXPECT_TRUE(boxes[0].text.contains(dir + QStringLiteral("/ZRV01.Zip"))) << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.contains(dir + QStringLiteral("/ZRV02.Zip")));
        } else {
            // Afrikaans for "no backup", expected in the case that was given no archives.
            EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Geen rugsteun"))) << boxes[0].text.toStdString();
        }
        EXPECT_FALSE(boxes[0].caption.isEmpty());
        // Nothing opened or written: the file is still empty, the settings as they were.
        EXPECT_EQ(QFileInfo(dir + QStringLiteral("/orva.vrx")).size(), 0);
        // This file would appear beside the database if it had been opened and written in SQLite's
        // write-ahead mode.
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/orva.vrx-wal")));
        QFile after(orva::dataSetSettingsFile(dir));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), settings);
        EXPECT_FALSE(orva::dataSetChosen());
        EXPECT_EQ(QDir::currentPath(), home.path());
    }
    // Back to English, which the cases above changed for the whole process.
    GLO_LANGUAGENO() = 1;
}

// The numbers the MrSpes records of a set's database hold, in order.
QStringList noteRows(const QString &database)
{
    // A database that cannot be opened or has no MRSPES table gives an empty list, so a caller
    // that expects rows fails on it.
    QStringList rows;
    sqlite3 *db = nullptr;
    // Opened for reading, so looking at the set neither creates a missing database nor changes the
    // one there.
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT LastBackup FROM MRSPES ORDER BY LastBackup", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // A row "<not sound>" is added when SQLite's own check finds damage. The list then differs
    // from the expected numbers even if all of them could be read.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW
        && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) != "ok")
        rows << QStringLiteral("<not sound>");
    // Each statement is finalized before the connection is closed, as sqlite3_close refuses to
    // close while one is left. After a failed prepare the pointer is null, which finalizing
    // ignores.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A restore of the set's first backup generation, run by the backup helper beside this program
// and stopped once the backup's database is in place (its settings not yet); what it said.
QByteArray restoreStoppedAtItsDatabase(QProcess &helper, const QString &dir)
{
    // The link /proc/self/exe leads to the running test program, so the helper is found beside it
    // whatever the current directory is. The last argument names the step at which the restore is
    // to stop.
    helper.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/okaback_stophelper"),
                 {dir, QStringLiteral("restore"), okaback::generationPath(dir, QStringLiteral("ZRV"), 1),
                  QStringLiteral("restore-database")});
    // Waits for the helper's first line, "AT restore-database" when it has stopped where it was
    // told, and gives an empty answer if none comes in time. The helper is still running then: the
    // caller has to end it.
    return helper.waitForReadyRead(rt::test::HangMs) ? helper.readLine().trimmed() : QByteArray();
}

// A restore killed (SIGKILL) after it began to put the backup in place is finished when the
// main program next opens the set, with a word; the set then holds the backup.
TEST_F(DataSetsTest, ARestoreCutShortIsFinishedWhenTheSetIsNextOpened)
{
    const QString dir = home.file(QStringLiteral("SETR"));
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(orva::writeDataSetVersion(dir, QStringLiteral("6.0c")));
    const QString database = QDir(dir).filePath(QStringLiteral("orva.vrx"));
    // Opens and closes the database for each call, so no connection of the test is left on it
    // while a backup or restore works with the file.
    auto exec = [&database](const char *sql) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    // MrSpes as the program makes it, with two records.
    exec("CREATE TABLE \"MRSPES\" (\"LastBackup\" INTEGER NOT NULL DEFAULT 0); INSERT INTO MRSPES VALUES (1), (2)");
    okaback::FileOps ops;
    ASSERT_EQ(okaback::makeBackup(dir, dir, QStringLiteral("ZRV"), dir, ops).outcome, okaback::BackupOutcome::Success);
    // From here the two sides can be told apart: the set in use holds 1, the backup holds 1 and 2.
    exec("DELETE FROM MRSPES WHERE LastBackup = 2");

    QProcess helper;
    ASSERT_EQ(restoreStoppedAtItsDatabase(helper, dir), QByteArray("AT restore-database"));
    // This signal cannot be caught, so the helper gets no chance to tidy up and its journal stays
    // in the folder.
    helper.kill();   // SIGKILL
    // The process has to be gone before the set is chosen, or the restore would still count as at
    // work.
    helper.waitForFinished(5000);

    std::vector<Box> boxes;
    ASSERT_TRUE(choose(1, QStringLiteral("Farm R"), dir, &boxes));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Restore"));
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("A restore of the data set %1 was cut short. It has now been finished").arg(dir)))
        << boxes[0].text.toStdString();
    // Record 2 was deleted after the backup, so finding it again shows that the restore was
    // finished and not undone.
    EXPECT_EQ(noteRows(database), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The journal is what tells of an unfinished restore. Left behind, it would have the same
    // restore taken up again at the next opening.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("okaback.restore"))));
}

// A station choosing the set while a restore of it is at work (the backup's database already in
// place, its settings not yet) waits for the restore to end before it reads the set: the database
// and the version it reads come from one side, so the backup's older version is converted.
TEST_F(DataSetsTest, ASetChosenDuringARestoreWaitsForItAndReadsOneSide)
{
    const QString dir = home.file(QStringLiteral("SETW"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The older version that goes into the backup. It must come back with the backup's data, so
    // that they are converted.
    ASSERT_TRUE(orva::writeDataSetVersion(dir, QStringLiteral("5.2a")));
    // The set is not chosen yet; making its directory the current one is what puts the MrSpes
    // record into its database.
    ASSERT_TRUE(QDir::setCurrent(dir));
    onThread([] {
        rt::FileManager &spes = ACCESS_MrSpes();
        ASSERT_TRUE(spes.open());
        spes.file().clearBuffer();
        ASSERT_TRUE(spes.insert());
        spes.close();
    });
    // The choice further down has to start outside the set, as in the other tests.
    QDir::setCurrent(home.path());
    okaback::FileOps ops;
    ASSERT_EQ(okaback::makeBackup(dir, dir, QStringLiteral("ZRV"), dir, ops).outcome, okaback::BackupOutcome::Success);
    // The set was converted and used since that backup.
    ASSERT_TRUE(orva::writeDataSetVersion(dir, QStringLiteral("6.0c")));

    QProcess restore;
    // The set is now mixed: its database comes from the backup of version 5.2a, while its settings
    // still say 6.0c. A choice that read it at this point would find 6.0c and leave out the
    // conversion.
    ASSERT_EQ(restoreStoppedAtItsDatabase(restore, dir), QByteArray("AT restore-database"));
    bool waiting = false;
    // The backup code calls this hook with the name of each step. The flag stays true once the
    // step of waiting was seen, whatever steps follow.
    okaback::setStepHook([&waiting](const char *step) { waiting = waiting || std::strcmp(step, "data-set-waited-for") == 0; });
    // Declared after `waiting`, so it is destroyed first: the hook is gone before the flag it
    // refers to.
    const rt::test::OnExit unhook([] { okaback::setStepHook({}); });

    // Once the choice waits, the restore ends (killed, so the choice itself finishes it).
    bool chosen = false;
    const std::vector<Box> boxes = onThread([&] {
        // The record is filled here instead of through choose(), because choose() has no way to
        // pass the callback that ends the restore.
        std::memset(&S90(), ' ', sizeof(QzS90Record));
        S90().DataSetNumber = 1;
        S90().Removed = 0;
        put(QStringLiteral("Farm W"), S90().DataSetName, 25);
        put(dir, S90().DataSetDirectory, 64);
        chosen = orva::chooseDataSet();
    }, {}, [&] {
        // The restore is ended only after the choice was seen to wait. Ended sooner, the set would
        // be free when the choice came to it and the waiting would go untested.
        if (waiting && restore.state() != QProcess::NotRunning) {
            restore.kill();
            restore.waitForFinished(5000);
        }
    });
    // For the case that the choice never waited and the helper is still running; on a process that
    // has ended, kill() does nothing.
    restore.kill();
    restore.waitForFinished(5000);
    EXPECT_TRUE(waiting) << "the choice did not wait for the restore";
    EXPECT_TRUE(chosen);
    // The one run proves that the version was read after the restore was finished: 5.2a from the
    // backup, not the 6.0c that stood there before.
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(orva::dataSetVersion(dir), QStringLiteral("6.0c"));
    // The order is part of what is checked: the restore is finished first, then its older data are
    // converted.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("A restore of the data set %1 was cut short. It has now been finished").arg(dir)))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("was last used by Orva version 5.2a. It has been converted to version 6.0c.")))
        << boxes[1].text.toStdString();
}

// A restore cut short that can be neither finished nor undone (its journal names nothing) leaves
// the set closed and says why: the folder and the reason, each with its "|" as it is.
TEST_F(DataSetsTest, ARestoreLeftHalfDoneNamesItsFolderAndReasonAsTheyAre)
{
    // The name holds a "|", which in the program's own message texts starts a new line.
    const QString dir = home.file(QStringLiteral("farm|R"));
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(orva::writeDataSetVersion(dir, QStringLiteral("6.0c")));
    // An empty journal says that a restore began but not from what, so it can be neither carried
    // on nor taken back.
    QFile journal(QDir(dir).filePath(QStringLiteral("okaback.restore")));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();

    std::vector<Box> boxes;
    EXPECT_FALSE(choose(1, QStringLiteral("Farm R"), dir, &boxes));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Restore"));
    // The message may hold zero-width spaces (U+200B) that the user does not see. They are taken
    // out so that the text compares with the path as it is on disk.
    EXPECT_EQ(boxes[0].text.remove(QChar(0x200B)),
              QStringLiteral("A restore of the data set %1 was cut short and could neither be finished nor undone (%2). It "
                             "is tried again the next time the data set is opened; it was not opened now.")
                  .arg(dir, journal.fileName() + QStringLiteral(" cannot be read")));
    EXPECT_FALSE(orva::dataSetChosen());
}

TEST_F(DataSetsTest, AFailedDirectoryCreationStopsTheChoice)
{
    // A file where the directory should go; its name holds a "|", which a message shows as it
    // is (in a message text a "|" of the program's own starts a new line).
    const QString blocker = home.file(QStringLiteral("farm|2026"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    std::vector<Box> boxes;
    // The set's directory would lie below a file, so creating it fails whatever rights the test
    // runs with.
    EXPECT_FALSE(choose(1, QStringLiteral("Farm"), blocker + QStringLiteral("/DATA001"), &boxes));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error Creating Directory"));
    // The text is the path and nothing more; the caption says what went wrong.
    EXPECT_EQ(boxes[0].text.remove(QChar(0x200B)), blocker + QStringLiteral("/DATA001"));
    EXPECT_FALSE(orva::dataSetChosen());
    EXPECT_EQ(conversions, 0);
    // The failure comes before the change of directory, so the program stays where it was.
    EXPECT_EQ(QDir::currentPath(), home.path());
}

TEST_F(DataSetsTest, ADirectoryOutsideTheProgramDirectoryIsCreatedOnlyWhenTheUserAgrees)
{
    rt::test::TempDir outside;
    // Neither "farm" nor "data" exists yet, so agreeing has to create both levels.
    const QString dir = outside.file(QStringLiteral("farm/data"));
    std::vector<Box> boxes;
    // Starts as true, so the false expected after "No" must come from chooseDataSet.
    bool chosen = true;
    boxes = onThread([&] {
        std::memset(&S90(), ' ', sizeof(QzS90Record));
        S90().DataSetNumber = 1;
        S90().Removed = 0;
        put(dir, S90().DataSetDirectory, 64);
        chosen = orva::chooseDataSet();
    }, {QStringLiteral("&No")});
    EXPECT_FALSE(chosen);
    ASSERT_EQ(boxes.size(), 1u);
    // The question is asked before anything is made: after "No" the directory must not be there.
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_FALSE(orva::dataSetChosen());

    // The same set is chosen again, this time with "Yes" as the answer. The earlier refusal must
    // not stand in the way.
    onThread([&] {
        std::memset(&S90(), ' ', sizeof(QzS90Record));
        S90().DataSetNumber = 1;
        S90().Removed = 0;
        put(dir, S90().DataSetDirectory, 64);
        chosen = orva::chooseDataSet();
    }, {QStringLiteral("&Yes")});
    EXPECT_TRUE(chosen);
    EXPECT_EQ(QDir::currentPath(), dir);
}

// Builds QzS90 in an earlier layout with three sets, the third removed the old way.
void buildOldFile(const rt::FileDecl &layout, const QString &programDir)
{
    // The record file works on this buffer: fields are written into it by offset and add() then
    // stores it as a record.
    std::vector<unsigned char> buffer(size_t(layout.recordSize));
    rt::RecordFile old(layout, buffer.data());
    old.setDiskName(programDir + QStringLiteral("/QzS90"));
    ASSERT_TRUE(old.open());
    // Name, directory and post code of each set. The "DELE" in place of a post code is the old
    // mark of a removed set.
    const char *rows[][3] = {{"Farm A", "/data/a", "0001"}, {"Farm B", "/data/b", "0002"}, {"Farm C", "/data/c", "DELE"}};
    for (auto &row : rows) {
        // Cleared for each row, so that nothing of the row before remains in fields that are not
        // set.
        old.clearBuffer();
        auto set = [&](const char *field, const QString &value) {
            // Offset and size are looked up in the layout, so the same code fills both earlier
            // layouts. The field must exist in the layout given, because the index is used
            // unchecked.
            const rt::FieldDecl &f = layout.fields[size_t(layout.fieldIndex(QString::fromUtf8(field)))];
            rt::toStringField(value, reinterpret_cast<char *>(buffer.data() + f.offset), f.size);
        };
        set("DataSetName", QString::fromUtf8(row[0]));
        set("DataSetDirectory", QString::fromUtf8(row[1]));
        set("PostCode", QString::fromUtf8(row[2]));
        set("VATRegistration", QStringLiteral("VAT ") + QString::fromUtf8(row[0]));
        ASSERT_TRUE(old.add(0));
    }
    old.close();
}

// Opening the file in an earlier layout moves its sets to the present one without a message. The
// old file is kept beside it as QzS90a.
TEST_F(DataSetsTest, AnEarlierLayoutIsMigratedWithAllItsSetsAndKeptAsACopy)
{
    for (const rt::FileDecl *layout : {&orva::dataSetsLayout430(), &orva::dataSetsLayout450()}) {
        SCOPED_TRACE(layout->recordSize);
        // A new directory for each layout, so that the second round does not meet the file already
        // migrated by the first.
        rt::test::TempDir program;
        GLO_PROGRAMDIR() = program.path();
        ASSERT_TRUE(SETCONTROLFILES());
        buildOldFile(*layout, program.path());

        bool ok = false;
        const auto boxes = onThread([&] { ok = orva::OpenDataSetsFile(); });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(boxes.empty());
        const auto all = sets();
        ASSERT_EQ(all.size(), 3u);
        const char *names[] = {"Farm A", "Farm B", "Farm C"};
        for (int i = 0; i < 3; ++i) {
            // The rows were stored without a number being asked for; the sets come out numbered 1
            // to 3 in the order of the rows.
            EXPECT_EQ(rt::test::packed(all[size_t(i)].DataSetNumber), i + 1);
            EXPECT_EQ(text(all[size_t(i)].DataSetName, 25), QString::fromUtf8(names[i]));
            EXPECT_EQ(text(all[size_t(i)].VATRegistration, 20), QStringLiteral("VAT ") + QString::fromUtf8(names[i]));
            // The old rows were given no cell number. The field has to come out blank and not
            // filled with bytes of its neighbours.
            EXPECT_EQ(text(all[size_t(i)].Cell, 20), QString());
            // Index 2 is Farm C, whose post code was "DELE": the old mark has become the Removed
            // flag.
            EXPECT_EQ(rt::test::packed(all[size_t(i)].Removed), i == 2 ? 1 : 0);
        }

        rt::RecordFile copy(*layout);
        copy.setDiskName(program.path() + QStringLiteral("/QzS90a"));
        // Without this, opening a missing copy could create an empty one and hide that none was
        // kept.
        copy.setCreate(false);
        ASSERT_TRUE(copy.open(rt::openmode::ReadOnly | rt::openmode::DenyNone));
        EXPECT_EQ(copy.records(), 3);
    }
}

TEST_F(DataSetsTest, ADataSetsFileThatIsNotAKnownLayoutIsLeftAsItWas)
{
    // A damaged database, and a table of a shape that is no layout of the data-sets file.
    rt::test::TempDir program;
    GLO_PROGRAMDIR() = program.path();
    ASSERT_TRUE(SETCONTROLFILES());
    const QString database = program.file(QStringLiteral("orva.vrx"));
    {
        // The inner block closes the file, so all its bytes are on disk before the program opens
        // it.
        QFile f(database);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes lack the header of an SQLite file, so this cannot be opened as a database.
        f.write(QByteArray(4096, 'x'));
    }
    std::vector<Box> boxes = onThread([] { (void)orva::OpenDataSetsFile(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Error on Opening QzS90"))) << boxes[0].text.toStdString();
    QFile f(database);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The damaged file must not be replaced by a new, empty one: what was in it might still be
    // recovered.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
    f.close();
    // The second half of the test needs a sound database, which is made afresh when the odd table
    // is created.
    ASSERT_TRUE(QFile::remove(database));

    // The table has the right name but only two fields: 2 bytes for the number and 25 for the
    // name, 27 in all.
    const rt::FileDecl other = rt::FileDeclBuilder("QzS90", "S90", "another shape")
                                   .field("S90:DataSetNumber", rt::FieldType::UShort)
                                   .string("S90:DataSetName", 25)
                                   .build(27);
    rt::RecordFile odd(other);
    odd.setDiskName(GLO_SYS90());
    ASSERT_TRUE(odd.open());
    odd.clearBuffer();
    // One record, so that a table emptied or rebuilt by the opening could be told from one left
    // alone.
    ASSERT_TRUE(odd.add());
    odd.close();
    boxes = onThread([] { (void)orva::OpenDataSetsFile(); });
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(odd.open(rt::openmode::ReadOnly | rt::openmode::DenyNone));
    // The table can still be read in its own odd shape and has its record.
    EXPECT_EQ(odd.records(), 1);
    odd.close();
    rt::RecordFile copy(orva::dataSetsLayout430());
    copy.setDiskName(program.file(QStringLiteral("QzS90a")));
    // Opening must fail if there is no copy, so it may not create one. That failure shows that no
    // migration was begun on an unknown table.
    copy.setCreate(false);
    EXPECT_FALSE(copy.open(rt::openmode::ReadOnly | rt::openmode::DenyNone));
}

TEST_F(DataSetsTest, TheFormRefusesWhatCannotBeStored)
{
    const QString usedDir = home.file(QStringLiteral("DATA001"));
    const QString removedDir = home.file(QStringLiteral("DATA002"));
    // The number is needed for the case in which the set is changed and meets its own directory.
    const int farmA = addSet(QStringLiteral("Farm A"), usedDir);
    addSet(QStringLiteral("Old Farm"), removedDir, true);

    // `number` is 0 for a set that is still to be added. `inserting` tells a new set from a change
    // to one that exists.
    struct Case
    {
        const char *what;
        int number;
        QString name;
        QString directory;
        bool inserting;
        bool refused;
    };
    // The limits are tried on both sides: a name of 25 characters fits and one of 26 does not, and
    // "/" with 64 letters makes 65 characters for a field of 64. A removed set gives up its name
    // but not its directory, since its data are still there. A slash at the end does not make a
    // directory a different one.
    const Case cases[] = {
        {"new set", 0, QStringLiteral("Farm B"), home.file(QStringLiteral("DATA003")), true, false},
        {"name of 25 characters", 0, QString(25, QLatin1Char('N')), home.file(QStringLiteral("DATA003")), true, false},
        {"name longer than its field", 0, QString(26, QLatin1Char('N')), home.file(QStringLiteral("DATA003")), true, true},
        {"name of a set in use, other case", 0, QStringLiteral("FARM a"), home.file(QStringLiteral("DATA003")), true, true},
        {"name of a removed set", 0, QStringLiteral("Old Farm"), home.file(QStringLiteral("DATA003")), true, false},
        {"relative directory", 0, QStringLiteral("Farm B"), QStringLiteral("DATA003"), true, true},
        {"program directory", 0, QStringLiteral("Farm B"), home.path() + QStringLiteral("/"), true, true},
        {"folder of the program", 0, QStringLiteral("Farm B"), orva::programOwnDirectory() + QStringLiteral("/data"), true, true},
        {"directory of another set", 0, QStringLiteral("Farm B"), usedDir, true, true},
        {"directory of a removed set", 0, QStringLiteral("Farm B"), removedDir + QStringLiteral("/"), true, true},
        {"own directory when changed", farmA, QStringLiteral("Farm A"), usedDir, false, false},
        {"directory longer than its field", 0, QStringLiteral("Farm B"), QStringLiteral("/") + QString(64, QLatin1Char('d')), true, true},
        {"directory with a backslash", 0, QStringLiteral("Farm B"), home.file(QStringLiteral("Farm\\B")), true, true},
        {"directory with a tab", 0, QStringLiteral("Farm B"), home.file(QStringLiteral("Farm\tB")), true, true},
        {"directory with a line break", 0, QStringLiteral("Farm B"), home.file(QStringLiteral("Farm\nB")), true, true},
        {"directory with letters beyond ASCII", 0, QStringLiteral("Farm B"), home.file(QStringLiteral("Plaas Ênë")), true, false},
    };
    onThread([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // An empty text means that the entry may be stored; any other text is the reason for
            // refusing it.
            EXPECT_EQ(!orva::dataSetEntryProblem(c.number, c.name, c.directory, c.inserting).isEmpty(), c.refused);
        }
    });
}

// Choosing a set replaces each settings file whole once for all its keys, not once per key: the
// program's "Bramb.Ini" once ([USER]), the set's at most twice ([SPECS], then its version).
TEST_F(DataSetsTest, ChoosingASetReplacesEachSettingsFileOnceForAllItsKeys)
{
    const QString dir = home.file(QStringLiteral("DATA001"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The kernel queues the events, so they can be read after the choice is over. Without
    // blocking, the reading loop ends when the queue is empty instead of waiting for more.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Each replacement renames a temporary of its own (".Bramb.Ini.orvatmp-XXXXXX") over the file.
    const int programWatch = inotify_add_watch(watch, QFile::encodeName(home.path()).constData(), IN_MOVED_FROM);
    // A rename reports the old name with IN_MOVED_FROM, here the name of the temporary file. One
    // such event in a directory stands for one replacement.
    const int setWatch = inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_MOVED_FROM);
    ASSERT_GE(programWatch, 0);
    ASSERT_GE(setWatch, 0);

    ASSERT_TRUE(choose(1, QStringLiteral("Rivier Plaas"), dir));
    std::map<int, int> replaced;   // watch → replacements of Bramb.Ini
    // The buffer is read as inotify_event records, so it has to be aligned for them.
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char *p = buffer; p < buffer + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            // An event without a name has length 0 and is passed over. Temporaries of other files
            // do not count either.
            if (e->len && QString::fromUtf8(e->name).startsWith(QLatin1String(".Bramb.Ini.")))
                ++replaced[e->wd];
            // Records vary in length: the name follows the fixed part and `len` includes its
            // padding, so the sum leads to the next event.
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    // LastUsed and the other [USER] keys are written together; a replacement for each key would
    // give a higher count here.
    EXPECT_EQ(replaced[programWatch], 1);
    EXPECT_GE(replaced[setWatch], 1);
    EXPECT_LE(replaced[setWatch], 2);
    EXPECT_EQ(rt::IniFile(orva::dataSetSettingsFile(dir)).value(u"SPECS", u"User"), QStringLiteral("Rivier Plaas"));
}

// A set stored with a directory whose name holds "\\" (or a control character) is refused when
// chosen, before anything is made or written, instead of being opened once and never again.
TEST_F(DataSetsTest, ADirectoryNameWithABackslashIsRefusedWhenChosen)
{
    // The backslash and a control character (code 1) are tried in turn, and both must be refused
    // with the same words.
    for (const QString &name : {QStringLiteral("Farm\\B"), QStringLiteral("Farm") + QChar(1) + QStringLiteral("B")}) {
        const QString dir = home.file(name);
        std::vector<Box> boxes;
        EXPECT_FALSE(choose(1, QStringLiteral("Farm B"), dir, &boxes));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("holds a character that Orva cannot use in a directory name")))
            << boxes[0].text.toStdString();
        EXPECT_EQ(conversions, 0);
        EXPECT_FALSE(orva::dataSetChosen());
        EXPECT_EQ(QDir::currentPath(), home.path());
        EXPECT_FALSE(QFileInfo::exists(dir));
        // If the backslash were taken for a separator, "Farm\\B" would have made a folder "Farm"
        // with "B" inside it.
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Farm"))));
    }
}

// Each name is passed over for a reason of its own: DATA001 belongs to a set, DATA002 exists as a
// folder though no set has it, and DATA003 belongs to a removed set although its folder is not
// there. DATA004 is the first one left.
TEST_F(DataSetsTest, ANewSetIsProposedTheFirstUnusedDirectory)
{
    addSet(QStringLiteral("Farm A"), home.file(QStringLiteral("DATA001")));
    addSet(QStringLiteral("Farm B"), home.file(QStringLiteral("DATA003")), true);
    QDir().mkpath(home.file(QStringLiteral("DATA002")));
    QString proposed;
    onThread([&] { proposed = orva::firstUnusedDataDirectory(); });
    EXPECT_EQ(proposed, home.file(QStringLiteral("DATA004")));
}

TEST_F(DataSetsTest, ARemovedSetIsHiddenAndItsNameServesANewSet)
{
    addSet(QStringLiteral("Farm A"), home.file(QStringLiteral("DATA001")));
    addSet(QStringLiteral("Farm B"), home.file(QStringLiteral("DATA002")));
    // The list opens with the set used last highlighted, so Delete will meet Farm B.
    setShared(QStringLiteral("USER"), QStringLiteral("LastUsed"), QStringLiteral("2"));

    // The steps the callback plays as the user. It takes at most one per turn and moves on only
    // after acting, so a window that opens slowly is just waited for.
    enum Step { Remove, Insert, Form, Done } step = Remove;
    bool selected = false;
    int rowsAfterRemoval = -1;
    const auto boxes = onThread([] { orva::DataSets(); },
             {QStringLiteral("&Yes"), QStringLiteral("&Yes")},
             [&] {
                 QWidget *list = visibleWindow(QStringLiteral("Data Sets"));
                 if (step == Remove && list) {
                     button(list, QStringLiteral("&Delete"))->click();   // the set used last: Farm B
                     step = Insert;
                 } else if (step == Insert && list && list->isEnabled()) {
                     // The list is enabled again once the removal is done, so the count shows what
                     // the user sees then: Farm A alone.
                     rowsAfterRemoval = list->findChildren<QAbstractItemView *>().value(0)->model()->rowCount();
                     button(list, QStringLiteral("&Insert"))->click();
                     step = Form;
                 } else if (step == Form) {
                     if (QWidget *form = visibleWindow(QStringLiteral("Edit Data Sets"))) {
                         const auto edits = form->findChildren<QLineEdit *>();
                         // setText() neither marks the edit as modified nor emits editingFinished,
                         // as typing and leaving the entry would. Both are done by hand so that
                         // the form takes the new name.
                         edits[0]->setText(QStringLiteral("Farm B"));
                         edits[0]->setModified(true);
                         emit edits[0]->editingFinished();
                         // The directory is left as the form proposes it. Creating it brings the
                         // second question.
                         button(form, QStringLiteral("&OK"))->click();
                         step = Done;
                     }
                 } else if (step == Done && list && list->isEnabled() && !selected) {
                     selected = true;   // Enter on the list selects as the Select button does
                     QAbstractItemView *view = list->findChildren<QAbstractItemView *>().value(0);
                     view->setFocus();
                     QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                     QApplication::sendEvent(view, &enter);
                 }
             });
    EXPECT_EQ(boxes.size(), 2u);   // the delete and the new directory confirmed
    EXPECT_EQ(rowsAfterRemoval, 1);
    const auto all = sets();
    // The removal keeps its record, so there are three sets though the list shows two.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(rt::test::packed(all[0].Removed), 0);
    EXPECT_EQ(rt::test::packed(all[1].Removed), 1);
    // The old set's number is put before its name. That frees "Farm B" for the new set while the
    // old one can still be recognised.
    EXPECT_EQ(text(all[1].DataSetName, 25), QStringLiteral("#2 Farm B"));
    EXPECT_EQ(text(all[1].DataSetDirectory, 64), home.file(QStringLiteral("DATA002")));
    EXPECT_EQ(rt::test::packed(all[2].Removed), 0);
    EXPECT_EQ(text(all[2].DataSetName, 25), QStringLiteral("Farm B"));
    // DATA001 is in use and DATA002 still belongs to the removed set, so the new one gets DATA003.
    EXPECT_EQ(text(all[2].DataSetDirectory, 64), home.file(QStringLiteral("DATA003")));
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("DATA003"))).isDir());   // created once confirmed
    EXPECT_TRUE(orva::dataSetChosen());
    EXPECT_EQ(QDir::currentPath(), home.file(QStringLiteral("DATA003")));   // the new set, highlighted after adding
}

TEST_F(DataSetsTest, BankDetailsBelongToEachSetAndPrintoutsUseTheSetInUse)
{
    // A set without bank details gets an empty record when they are first asked for.
    onThread([] {
        for (int set = 1; set <= 2; ++set) {
            // With false a missing record is only reported; with true it is created. The order of
            // the two calls shows that the first one made nothing.
            EXPECT_FALSE(orva::fetchBankDetail(set, false));
            ASSERT_TRUE(orva::fetchBankDetail(set, true));
            EXPECT_EQ(rt::test::packed(S92().DataSetNumber), set);
            EXPECT_EQ(text(S92().BankName, 25), QString());
        }
    });
    // Written through the file manager: read, change, write back.
    onThread([] {
        const char *banks[] = {"ABSA", "FNB"};
        for (int set = 1; set <= 2; ++set) {
            ASSERT_TRUE(ACCESS_QzS92().open());
            ASSERT_TRUE(orva::fetchBankDetail(set, false));
            // The record fetched just before is changed in the buffer and then written back, so
            // the fetch must come first.
            put(QString::fromUtf8(banks[set - 1]), S92().BankName, 25);
            ASSERT_TRUE(ACCESS_QzS92().update());
            ACCESS_QzS92().close();
        }
        // Read back in the opposite order, so that a fetch which returned the record last used, or
        // ignored the number, would show the wrong bank.
        for (int set : {2, 1}) {
            ASSERT_TRUE(orva::fetchBankDetail(set, false));
            EXPECT_EQ(text(S92().BankName, 25), QString::fromUtf8(banks[set - 1]));
        }
    });

    conversionSucceeds = true;
    ASSERT_TRUE(choose(2, QStringLiteral("Farm B"), home.file(QStringLiteral("DATA002"))));
    // Another session chooses set 1 meanwhile; this one still prints set 2's bank.
    setShared(QStringLiteral("USER"), QStringLiteral("LastUsed"), QStringLiteral("1"));
    QString bank;
    onThread([&] {
        // The set in use is remembered by this session. Reading LastUsed from the shared file
        // instead would give set 1 and the other bank.
        ASSERT_TRUE(orva::fetchBankDetailInUse());
        bank = text(S92().BankName, 25);
    });
    EXPECT_EQ(bank, QStringLiteral("FNB"));
}

TEST_F(DataSetsTest, RecordsEnteredInOneSetNeverAppearInAnother)
{
    const QString a = home.file(QStringLiteral("DATA001"));
    const QString b = home.file(QStringLiteral("DATA002"));
    // Counts the farm records of whichever set is current, as the file is opened anew on each
    // call. A count of -1 means that it could not be opened.
    auto farms = [this] {
        qint64 n = -1;
        onThread([&] {
            rt::FileManager &farm = zrv01::access(zrv01::FileId::MrFarm);
            ASSERT_TRUE(farm.open());
            n = farm.file().records();
            farm.close();
        });
        return n;
    };
    // The farm is entered in set 1. The count must drop to 0 in set 2 and be 1 again on return, so
    // the record was neither shared nor lost.
    ASSERT_TRUE(choose(1, QStringLiteral("Farm A"), a));
    onThread([] {
        rt::FileManager &farm = zrv01::access(zrv01::FileId::MrFarm);
        ASSERT_TRUE(farm.open());
        farm.primeRecord();
        ASSERT_TRUE(farm.insert());
        farm.close();
    });
    EXPECT_EQ(farms(), 1);
    ASSERT_TRUE(choose(2, QStringLiteral("Farm B"), b));
    EXPECT_EQ(farms(), 0);
    ASSERT_TRUE(choose(1, QStringLiteral("Farm A"), a));
    EXPECT_EQ(farms(), 1);
}

// A clerk with only the Access right of Data Sets sees the list but cannot insert, edit or
// remove a set: the buttons are disabled and a press does nothing.
TEST_F(DataSetsTest, InsertEditAndDeleteFollowTheirRights)
{
    addSet(QStringLiteral("Farm A"), home.file(QStringLiteral("DATA001")));
    rt::SecurityService *service = rt::LoginSecurity::service();
    // The supervisor's handle is needed to add the clerk and set the rights, so both are done
    // before the logout.
    const std::int32_t boss = rt::LoginSecurity::currentHandle();
    std::int64_t clerk = 0;
    ASSERT_EQ(service->addUser(boss, QStringLiteral("Clerk"), QStringLiteral("Clerk-Password-1"), false, &clerk),
              rt::SecurityError::None);
    // The first flag is the right of access; the other three stay off.
    ASSERT_EQ(service->setFlags(boss, clerk, QStringLiteral("DataSets"), QStringLiteral("1000")), rt::SecurityError::None);
    rt::ds_Logout(boss);
    // The login that follows takes its name and password from these two, in place of a user at the
    // login window.
    ui.loginName = QStringLiteral("Clerk");
    ui.loginPassword = QStringLiteral("Clerk-Password-1");
    ASSERT_NE(rt::ds_LoginText(5, QStringLiteral("Orva | Main")), 0);

    bool pressed = false;
    bool disabled = false;
    const auto boxes = onThread([] { orva::DataSets(); }, {QStringLiteral("&Yes")}, [&] {
        QWidget *list = visibleWindow(QStringLiteral("Data Sets"));
        if (!list || !list->isEnabled())
            return;
        if (!pressed) {
            // Looked at before the press below, while the window is as the clerk finds it on
            // opening.
            disabled = !button(list, QStringLiteral("&Insert"))->isEnabled()
                       && !button(list, QStringLiteral("&Edit"))->isEnabled()
                       && !button(list, QStringLiteral("&Delete"))->isEnabled();
            // Even a press that reaches the button (Alt+D, the toolbar) is dropped.
            emit button(list, QStringLiteral("&Delete"))->clicked();
            pressed = true;
        } else {
            // Selecting the set closes the window and so ends the wait; the clerk still has the
            // right to choose.
            button(list, QStringLiteral("&Select"))->click();
        }
    });
    EXPECT_TRUE(disabled);
    // The "&Yes" given as an answer would have confirmed a removal, had the question come.
    EXPECT_TRUE(boxes.empty());   // no "delete?" question
    const auto all = sets();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(rt::test::packed(all[0].Removed), 0);
}

// A removed set keeps its directory and data; choosing that directory for a new set offers it
// back, and it returns with its number and name.
TEST_F(DataSetsTest, ARemovedSetIsBroughtBackWhenItsDirectoryIsChosenAgain)
{
    addSet(QStringLiteral("Farm A"), home.file(QStringLiteral("DATA001")));
    addSet(QStringLiteral("Farm B"), home.file(QStringLiteral("DATA002")), true);
    // The removed set's directory still exists, as a removal leaves it in place.
    QDir().mkpath(home.file(QStringLiteral("DATA002")));

    enum Step { Insert, Form, Done } step = Insert;
    int rowsAfter = -1;
    const auto boxes = onThread([] { orva::DataSets(); }, {QStringLiteral("&Yes")}, [&] {
        QWidget *list = visibleWindow(QStringLiteral("Data Sets"));
        if (step == Insert && list && list->isEnabled()) {
            button(list, QStringLiteral("&Insert"))->click();
            step = Form;
        } else if (step == Form) {
            if (QWidget *form = visibleWindow(QStringLiteral("Edit Data Sets"))) {
                const auto edits = form->findChildren<QLineEdit *>();
                for (int i : {0, 1}) {
                    // Entry 0 is the name and entry 1 the directory. The name typed is
                    // deliberately not that of the removed set.
                    edits[i]->setText(i == 0 ? QStringLiteral("Farm C") : home.file(QStringLiteral("DATA002")));
                    edits[i]->setModified(true);
                    emit edits[i]->editingFinished();
                }
                button(form, QStringLiteral("&OK"))->click();
                step = Done;
            }
        } else if (step == Done && list && list->isEnabled() && !visibleWindow(QStringLiteral("Edit Data Sets"))) {
            // Counted after the form has closed and the list is enabled again, so the returned set
            // is already in it.
            rowsAfter = list->findChildren<QAbstractItemView *>().value(0)->model()->rowCount();
            button(list, QStringLiteral("&Select"))->click();
            step = Insert;   // not reached again: the window closes
        }
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("belongs to data set 2, which was removed")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(rowsAfter, 2);
    const auto all = sets();
    ASSERT_EQ(all.size(), 2u);   // no third set
    EXPECT_EQ(rt::test::packed(all[1].Removed), 0);
    // The set comes back under its own name; the "Farm C" typed in the form is dropped.
    EXPECT_EQ(text(all[1].DataSetName, 25), QStringLiteral("Farm B"));
}

// Edit opens on the first address line (the name cannot change, and the directory is no place
// for a stray key). A new directory for a set that holds data says that the data stays where it
// is, No by default: No keeps the set on its directory; Yes points it at the new one.
TEST_F(DataSetsTest, EditStartsOnTheAddressAndANewDirectoryForASetWithDataAsksFirst)
{
    const QString old = home.file(QStringLiteral("DATA001"));
    const QString other = home.file(QStringLiteral("DATA009"));
    addSet(QStringLiteral("Farm A"), old);
    QDir().mkpath(old);
    QDir().mkpath(other);
    // An empty orva.vrx in the directory is enough for the set to count as one that holds data.
    QFile data(old + QStringLiteral("/orva.vrx"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();

    // "No" has to come first, because it leaves the set on its old directory. After "Yes" the set
    // points elsewhere, and the question about the data could not be asked in the same way.
    for (const QString &answer : {QStringLiteral("&No"), QStringLiteral("&Yes")}) {
        SCOPED_TRACE(answer.toStdString());
        enum Step { Edit, Form, Done } step = Edit;
        QString focused;
        int turns = 0;
        const auto boxes = onThread([] { orva::DataSets(); }, {answer}, [&] {
            QWidget *list = visibleWindow(QStringLiteral("Data Sets"));
            if (step == Edit && list && list->isEnabled()) {
                button(list, QStringLiteral("&Edit"))->click();
                step = Form;
            } else if (step == Form) {
                QWidget *form = visibleWindow(QStringLiteral("Edit Data Sets"));
                QWidget *at = form ? form->focusWidget() : nullptr;
                // The form's first events handled before its focus is read.
                if (!form || !form->isEnabled() || !at || ++turns < 30)
                    return;
                const auto edits = form->findChildren<QLineEdit *>();
                // Name and directory are entries 0 and 1, so the first address line is entry 2.
                focused = QStringLiteral("entry %1").arg(edits.indexOf(qobject_cast<QLineEdit *>(at)));
                edits[1]->setText(other);
                edits[1]->setModified(true);
                emit edits[1]->editingFinished();
                button(form, QStringLiteral("OK"))->click();
                step = Done;
            } else if (step == Done) {
                // A form that stayed open after the answer is left with Cancel. Once it is gone
                // the list itself is closed, which ends the wait.
                if (QWidget *form = visibleWindow(QStringLiteral("Edit Data Sets")); form && form->isEnabled())
                    button(form, QStringLiteral("Cancel"))->click();
                else if (list && list->isEnabled() && !form)
                    button(list, QStringLiteral("Close"))->click();
            }
        });
        EXPECT_EQ(focused, QStringLiteral("entry 2"));
        // Further messages are allowed and answered with their first button; the one that matters
        // is the first.
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The data of this data set stays in the directory ") + old))
            << boxes[0].text.toStdString();
        const auto all = sets();
        ASSERT_EQ(all.size(), 1u);
        // After "No" the record still has the old directory, after "Yes" the new one.
        EXPECT_EQ(text(all[0].DataSetDirectory, 64), answer == QStringLiteral("&No") ? old : other);
    }
}

// Only a supervisor brings a removed set back: a clerk who may add sets finds the list's menu
// item disabled and the removed set's directory refused; the supervisor picks the set from the
// list's menu, and it returns with its number, name, directory and data.
TEST_F(DataSetsTest, OnlyASupervisorBringsARemovedSetBackFromTheList)
{
    addSet(QStringLiteral("Farm A"), home.file(QStringLiteral("DATA001")));
    addSet(QStringLiteral("Farm B"), home.file(QStringLiteral("DATA002")), true);
    const QString data = home.file(QStringLiteral("DATA002/orva.vrx"));
    QDir().mkpath(home.file(QStringLiteral("DATA002")));
    // The removed set has a version and data, so bringing it back concerns a set that was really
    // used.
    ASSERT_TRUE(orva::writeDataSetVersion(home.file(QStringLiteral("DATA002")), QStringLiteral("6.0c")));
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("farm B's records");
    }
    // Kept so that the supervisor can log in again after the clerk's part.
    const QString bossName = ui.loginName;
    const QString bossPassword = ui.loginPassword;
    rt::SecurityService *service = rt::LoginSecurity::service();
    const std::int32_t boss = rt::LoginSecurity::currentHandle();
    std::int64_t clerk = 0;
    ASSERT_EQ(service->addUser(boss, QStringLiteral("Clerk"), QStringLiteral("Clerk-Password-1"), false, &clerk),
              rt::SecurityError::None);
    // The second flag is the right to insert. This clerk may add sets, so a refusal below comes
    // from the rule for removed sets and not from a missing right.
    ASSERT_EQ(service->setFlags(boss, clerk, QStringLiteral("DataSets"), QStringLiteral("1100")), rt::SecurityError::None);
    ASSERT_EQ(service->setFlags(boss, clerk, QStringLiteral("EditDataSets"), QStringLiteral("1")), rt::SecurityError::None);

    // A popup menu is a top-level window of its own and is found by its object name. Null while
    // none is shown.
    auto popupMenu = []() -> QMenu * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("orvaPopup") && w->isVisible())
                return qobject_cast<QMenu *>(w);
        return nullptr;
    };
    // A list takes its context-menu event through its viewport, so the event is sent there, with
    // the place given both in the view and on the screen.
    auto rightClick = [](QWidget *list) {
        QAbstractItemView *view = list->findChildren<QAbstractItemView *>().value(0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);
    };
    // The menu's items without separators: text and whether it may be chosen.
    auto items = [](QMenu *menu) {
        std::vector<std::pair<QString, bool>> all;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                all.emplace_back(a->text(), a->isEnabled());
        return all;
    };
    const QString bringBack = QStringLiteral("&Bring Back a Removed Data Set ...");

    // The clerk.
    rt::ds_Logout(boss);
    ui.loginName = QStringLiteral("Clerk");
    ui.loginPassword = QStringLiteral("Clerk-Password-1");
    ASSERT_NE(rt::ds_LoginText(5, QStringLiteral("Orva | Main")), 0);
    {
        // The clerk first looks at the menu, then tries the removed set's directory and at last
        // adds the set in another one.
        enum Step { Menu, CloseMenu, Insert, Form, OtherDirectory, Done } step = Menu;
        std::vector<std::pair<QString, bool>> clerkMenu;
        const auto boxes = onThread([] { orva::DataSets(); }, {}, [&] {
            QWidget *list = visibleWindow(QStringLiteral("Data Sets"));
            QWidget *form = visibleWindow(QStringLiteral("Edit Data Sets"));
            // Fills name and directory as if typed and presses OK. The callers check first that
            // the form is there.
            auto type = [&](const QString &name, const QString &dir) {
                const auto edits = form->findChildren<QLineEdit *>();
                for (int i : {0, 1}) {
                    edits[i]->setText(i == 0 ? name : dir);
                    edits[i]->setModified(true);
                    emit edits[i]->editingFinished();
                }
                button(form, QStringLiteral("&OK"))->click();
            };
            if (step == Menu && list && list->isEnabled()) {
                rightClick(list);
                step = CloseMenu;
            } else if (step == CloseMenu) {
                if (QMenu *menu = popupMenu()) {
                    clerkMenu = items(menu);
                    // Put away without choosing anything; the next step waits until the menu has
                    // gone.
                    menu->hide();
                    step = Insert;
                }
            } else if (step == Insert && list && list->isEnabled() && !popupMenu()) {
                button(list, QStringLiteral("&Insert"))->click();
                step = Form;
            } else if (step == Form && form && form->isEnabled()) {
                type(QStringLiteral("Farm C"), home.file(QStringLiteral("DATA002")));
                step = OtherDirectory;
            } else if (step == OtherDirectory && boxesShown > 0 && form && form->isEnabled()) {
                type(QStringLiteral("Farm C"), home.file(QStringLiteral("DATA003")));
                step = Done;
            } else if (step == Done && list && list->isEnabled() && !form) {
                button(list, QStringLiteral("&Select"))->click();
            }
        });
        ASSERT_FALSE(clerkMenu.empty());
        // The item stands last in the menu and is shown to the clerk too, but disabled.
        EXPECT_EQ(clerkMenu.back(), std::make_pair(bringBack, false));
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Only a supervisor can bring it back")))
            << boxes[0].text.toStdString();
        const auto all = sets();
        ASSERT_EQ(all.size(), 3u);   // Farm C went to the other directory
        // Set 2 is still removed: the refused entry changed nothing in its record.
        EXPECT_EQ(rt::test::packed(all[1].Removed), 1);
        EXPECT_EQ(text(all[2].DataSetName, 25), QStringLiteral("Farm C"));
    }

    // The supervisor.
    rt::ds_Logout(rt::LoginSecurity::currentHandle());
    ui.loginName = bossName;
    ui.loginPassword = bossPassword;
    ASSERT_NE(rt::ds_LoginText(5, QStringLiteral("Orva | Main")), 0);
    {
        // The supervisor opens the list's menu, takes its last item and then picks the set from a
        // second menu.
        enum Step { Menu, ChooseItem, ChooseSet, Done } step = Menu;
        std::vector<std::pair<QString, bool>> menuItems, removedItems;
        int rowsAfter = -1;
        const auto boxes = onThread([] { orva::DataSets(); }, {QStringLiteral("&Yes")}, [&] {
            QWidget *list = visibleWindow(QStringLiteral("Data Sets"));
            QMenu *menu = popupMenu();
            if (step == Menu && list && list->isEnabled()) {
                rightClick(list);
                step = ChooseItem;
            } else if (step == ChooseItem && menu) {
                menuItems = items(menu);
                // Triggering the item leads to the menu of removed sets, which opens as a popup of
                // the same object name.
                menu->actions().constLast()->trigger();
                menu->hide();
                step = ChooseSet;
            } else if (step == ChooseSet && menu && !menu->actions().isEmpty()
                       && menu->actions().constFirst()->text() != QStringLiteral("&Select")) {
                // The first menu begins with "&Select", so a menu that begins otherwise is the one
                // listing the removed sets.
                removedItems = items(menu);
                menu->actions().constFirst()->trigger();
                menu->hide();
                step = Done;
            } else if (step == Done && list && list->isEnabled() && !menu) {
                rowsAfter = list->findChildren<QAbstractItemView *>().value(0)->model()->rowCount();
                button(list, QStringLiteral("&Select"))->click();
            }
        });
        ASSERT_FALSE(menuItems.empty());
        EXPECT_EQ(menuItems.back(), std::make_pair(bringBack, true));
        ASSERT_EQ(removedItems.size(), 1u);   // only the removed set is offered
        // The item shows number, name and then the directory in brackets. An "&" marks a shortcut
        // letter and is taken out before comparing.
        EXPECT_TRUE(QString(removedItems[0].first).remove(QLatin1Char('&')).startsWith(QStringLiteral("2  Farm B  (")));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Do you want to bring data set 2 \"Farm B\" back with all its data?"));
        // Farm A, the clerk's Farm C and the returned Farm B.
        EXPECT_EQ(rowsAfter, 3);
    }
    const auto all = sets();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(rt::test::packed(all[1].Removed), 0);
    EXPECT_EQ(text(all[1].DataSetName, 25), QStringLiteral("Farm B"));
    // The path is normalised before comparing, so a slash at its end makes no difference.
    EXPECT_EQ(QDir::cleanPath(text(all[1].DataSetDirectory, 64)), home.file(QStringLiteral("DATA002")));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The data file is byte for byte what it was before: bringing a set back changes its record
    // and leaves its data alone.
    EXPECT_EQ(file.readAll(), QByteArray("farm B's records"));
}

TEST_F(DataSetsTest, RefusedRightsOpenNoWindowAndMakeNoSetCurrent)
{
    rt::SecurityService *service = rt::LoginSecurity::service();
    const std::int32_t boss = rt::LoginSecurity::currentHandle();
    std::int64_t clerk = 0;
    // This clerk is given no rights after being added, unlike the clerks of the tests above.
    ASSERT_EQ(service->addUser(boss, QStringLiteral("Clerk"), QStringLiteral("Clerk-Password-1"), false, &clerk),
              rt::SecurityError::None);
    rt::ds_Logout(boss);
    ui.loginName = QStringLiteral("Clerk");
    ui.loginPassword = QStringLiteral("Clerk-Password-1");
    ASSERT_NE(rt::ds_LoginText(5, QStringLiteral("Orva | Main")), 0);

    // Messages kept from the logins are dropped, so the count below belongs to the refused window.
    ui.messages.clear();
    onThread([] { orva::DataSets(); });
    EXPECT_EQ(ui.messages.size(), 1);   // the layer's "AccessRestricted"
    EXPECT_FALSE(orva::dataSetChosen());
    EXPECT_EQ(QDir::currentPath(), home.path());
    // No first set was made either, as closing an empty selection would do for a user with the
    // right.
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(conversions, 0);
}

} // namespace
} // namespace maintest
