// The small global procedures: the delete confirmation in the user's language with No as the
// default, emptying the work file all or nothing, the shared files' names and login-security
// settings by language, and the data version.
#include <QDir>

#include <gtest/gtest.h>

#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/workfile.h"
#include "dictionarytestsupport.h"
#include "messageboxes.h"
#include "runtime/core/inifile.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/fulldisk.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/restore.h"

using dicttest::MessageBoxes;

namespace {

// Language 2 gives Afrikaans; 0, 1 and 3 all give English, so a number without texts of its own
// falls back to English. Enter presses the default button, and the answer must then be false.
TEST(SharedProcedures, DeleteConfirmationSpeaksTheUsersLanguageAndDefaultsToNo)
{
    const QString english = QStringLiteral("You have selected the DELETE!\n\nAre you sure you wish to DELETE this record?");
    const QString afrikaans = QStringLiteral("U het die SKRAP opsie gekies!\n\nIs u seker u wil hierdie rekord SKRAP?");
    const struct
    {
        qint16 language;
        QString caption;
        QString text;
        QString no;
    } cases[] = {
        {0, QStringLiteral("Confirm Delete!"), english, QStringLiteral("&No")},
        {1, QStringLiteral("Confirm Delete!"), english, QStringLiteral("&No")},
        {2, QStringLiteral("Bevestig Skrap!"), afrikaans, QStringLiteral("&Nee")},
        {3, QStringLiteral("Confirm Delete!"), english, QStringLiteral("&No")},
    };
    // Puts the global language back when the test ends, so that later tests do not inherit the
    // last case's value.
    const rt::test::Restore language(GLO_LANGUAGENO());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        // A new recorder for each case, so the count of one below refers to this call alone.
        MessageBoxes boxes;   // presses Enter
        EXPECT_FALSE(FCDELETE());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, c.caption);
        EXPECT_EQ(boxes.shown()[0].text, c.text);
        EXPECT_EQ(boxes.shown()[0].defaultButton, c.no);
    }
}

TEST(SharedProcedures, DeleteConfirmationIsTrueOnlyForYes)
{
    const rt::test::Restore language(GLO_LANGUAGENO());
    GLO_LANGUAGENO() = 2;
    // Names the button to press. The caption must be the Afrikaans one, ampersand included, to
    // match language 2 set above.
    MessageBoxes boxes(QStringLiteral("&Ja"));
    EXPECT_TRUE(FCDELETE());
}

TEST(SharedProcedures, ClearWorkEmptiesTheWorkFile)
{
    dicttest::DataSet dataSet;
    ASSERT_TRUE(ACCESS_MrW50().open());
    for (int i = 1; i <= 3; ++i) {
        // The records are added straight to the file, each from a cleared buffer and with its own
        // agent number.
        ACCESS_MrW50().file().clearBuffer();
        W50().AgentNumber = quint32(i);
        ASSERT_TRUE(ACCESS_MrW50().file().add());
    }
    MessageBoxes boxes;
    EXPECT_TRUE(FCCLEARWORK());
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
    EXPECT_TRUE(FCCLEARWORK());   // an empty work file: nothing to say
    // Neither the call that emptied three records nor the one that found none may show a box.
    EXPECT_TRUE(boxes.shown().empty());
    ACCESS_MrW50().close();
}

TEST(SharedProcedures, ClearWorkReportsAWorkFileItCannotEmpty)
{
    dicttest::DataSet dataSet;
    // The test rests on the work file being closed, so that is checked first. Emptying it must
    // then fail and be reported.
    ASSERT_FALSE(ACCESS_MrW50().file().isOpen());
    MessageBoxes boxes;
    EXPECT_FALSE(FCCLEARWORK());
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Only the start is compared, as the words after it depend on the cause of the failure.
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("Transaction Error - ")) << boxes.shown()[0].text.toStdString();
}

// A write that a full disk refuses keeps nothing, and its box carries its title and text in the
// user's language (as the market-data transfer shows it).
TEST(SharedProcedures, ATransactionErrorOnAFullDiskIsTitledInTheUsersLanguage)
{
    const struct
    {
        qint16 language;
        const char *caption;
        // The title and the prefix follow the language, while the rest is the database's own error
        // text and stays English in both.
        const char *text;
    } cases[] = {
        {1, "Transaction Error", "Transaction Error - database or disk is full"},
        {2, "Transaksiefout", "Transaksiefout - database or disk is full"},
    };
    // Installed before the first data set is made and opened.
    rt::test::FullDisk::install();
    const rt::test::Restore language(GLO_LANGUAGENO());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        // A new data set for each case, so the count of 0 records below can only mean that this
        // case's write was not kept.
        dicttest::DataSet dataSet;
        ASSERT_TRUE(ACCESS_MrDelNH().open());
        QString error;
        {
            // Declared before the transaction and so destroyed after it: the disk is still full
            // while the transaction is being undone.
            const rt::test::FullDisk full(dataSet.path());
            rt::Transaction transaction;
            ASSERT_TRUE(transaction.begin(1, {&ACCESS_MrDelNH().file()}));
            ACCESS_MrDelNH().file().clearBuffer();
            DELNH().HAutoNumber = 1;
            // Either the add or the commit may be the step that fails, and both count. After a
            // failed add the commit is not tried.
            const bool written = ACCESS_MrDelNH().file().add() && transaction.commit();
            EXPECT_FALSE(written);
            // Taken inside the block, before the transaction ends and further file calls can
            // change the thread's last error.
            error = written ? QString() : rt::ThreadContext::current().errorText();
        }
        EXPECT_EQ(ACCESS_MrDelNH().file().records(), 0);
        ACCESS_MrDelNH().close();
        MessageBoxes boxes;
        zrv01::reportTransactionError(error);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.text));
    }
}

TEST(SharedProcedures, ControlFilesFollowTheLanguage)
{
    rt::test::TempDir program;
    const rt::test::Restore language(GLO_LANGUAGENO());
    GLO_PROGRAMDIR() = program.path() + QStringLiteral("   ");   // fixed-width: trailing blanks
    // Opened before the settings are written and read after each call, so the checks below see
    // what that call stored.
    const rt::IniFile secwin(program.file(QStringLiteral("Secwin.Ini")));

    GLO_LANGUAGENO() = 1;
    EXPECT_TRUE(SETCONTROLFILES());
    // The blanks at the end of the program directory must not end up in the file name. The last
    // letter follows the language: e for 1, a for 2.
    EXPECT_EQ(GLO_A01(), program.file(QStringLiteral("MrA01e")));
    EXPECT_TRUE(zrv01::programHelpFile().endsWith(QStringLiteral("/help/en/index.html")));
    EXPECT_EQ(secwin.value(u"SecWin", u"LanguageFile"), "Eng.Irf");

    GLO_LANGUAGENO() = 2;
    EXPECT_TRUE(SETCONTROLFILES());
    EXPECT_EQ(GLO_A01(), program.file(QStringLiteral("MrA01a")));
    EXPECT_TRUE(zrv01::programHelpFile().endsWith(QStringLiteral("/help/af/index.html")));
    // Unlike MrA01, these two names carry no language letter.
    EXPECT_EQ(GLO_SYS90(), program.file(QStringLiteral("QzS90")));
    EXPECT_EQ(GLO_SYS92(), program.file(QStringLiteral("QzS92")));
    EXPECT_EQ(secwin.value(u"SecWin", u"Path"), "HERE");
    EXPECT_EQ(secwin.value(u"SecWin", u"LanguageFile"), "Afrik.Irf");
    EXPECT_EQ(secwin.value(u"SecWin", u"LanguagePath"), "HERE");
    // Cleared by hand, since only the language is put back automatically; a directory left here
    // would point later tests at a deleted folder.
    GLO_PROGRAMDIR().clear();
}

TEST(SharedProcedures, ControlFilesUseTheDefaultProgramDirectoryUntilOneIsSet)
{
    rt::test::TempDir home;
    // With the program directory empty, the folder named by ORVA_HOME is used, and the settings
    // file is created there too.
    const rt::test::EnvRestore orvaHome("ORVA_HOME", home.path().toUtf8());
    GLO_PROGRAMDIR().clear();
    EXPECT_TRUE(SETCONTROLFILES());
    EXPECT_EQ(GLO_SYS90(), home.file(QStringLiteral("QzS90")));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Secwin.Ini"))));
}

TEST(SharedProcedures, ControlFilesReportASettingsFileThatCannotBeWritten)
{
    rt::test::TempDir program;
    // This folder does not exist, so the settings file cannot be created in it.
    GLO_PROGRAMDIR() = program.file(QStringLiteral("missing"));
    MessageBoxes boxes;
    EXPECT_FALSE(SETCONTROLFILES());
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(GLO_SYS92(), program.file(QStringLiteral("missing/QzS92")));   // the names are set all the same
    GLO_PROGRAMDIR().clear();
}

TEST(SharedProcedures, DataVersion)
{
    EXPECT_EQ(FCVERSION(), "6.0c");
}

} // namespace
