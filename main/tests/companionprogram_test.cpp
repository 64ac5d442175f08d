// Companion programs are run beside the program, waited for and their failures told.
#include "main/companionprogram.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>

#include "base/dictionary/globals.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/tests/datasetfixture.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

namespace {

// Three outcomes are told apart: a companion that ends with 0, one that ends with another code and
// one that cannot be started. Only the first gives ok; the other two each carry a message for the
// user.
TEST(CompanionProgram, RunsAndWaitsAndNeverReportsAFailureAsSuccess)
{
    // The first messages expected below are the English ones, so the test begins in language 1.
    const rt::test::Restore language(GLO_LANGUAGENO(), qint16(1));
    const orva::CompanionResult backup = orva::runCompanionProgram(QStringLiteral("orva_quiet_companion"));
    EXPECT_TRUE(backup.ok) << backup.message.toStdString();
    EXPECT_EQ(backup.exitCode, 0);

    const orva::CompanionResult failed = orva::runCompanionProgram(QStringLiteral("orva_failing_companion"));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.exitCode, 3);
    // The message carries both the name and the exit code, so a code of 3 can be told from a
    // program that did not start at all.
    EXPECT_EQ(failed.message, QStringLiteral("The program orva_failing_companion ended with an error (exit code 3)."));

    const orva::CompanionResult missing = orva::runCompanionProgram(QStringLiteral("no-such-companion"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, QStringLiteral("The program no-such-companion could not be started."));
    // The text is picked when the call is made: the same missing program now gives the Afrikaans
    // message.
    GLO_LANGUAGENO() = 2;
    EXPECT_EQ(orva::runCompanionProgram(QStringLiteral("no-such-companion")).message,
              QStringLiteral("Die program no-such-companion kon nie begin nie."));
}

} // namespace

namespace {

// After the backup program restored the data set in use, no window goes on showing the former
// data: every procedure thread's window is closed and the user told why; a run that restored
// nothing leaves them open.
TEST(CompanionProgram, WindowsOpenWhenTheSetIsRestoredAreClosedWithAWord)
{
    const rt::test::Restore language(GLO_LANGUAGENO(), qint16(1));
    rt::test::TempDir set;
    okabacktest::writeFile(set.file(QStringLiteral("orva.INI")), "[Main]\r\n");
    // Both calls below compare with this one stamp, taken before the window opens. The first finds
    // it unchanged, the second finds it replaced by the restore.
    const QString before = okaback::restoreStamp(set.path());

    bool closed = false;
    ASSERT_NE(rt::ProcedureThreads::start([&closed] {
        rt::Window w(QStringLiteral("Window"), QStringLiteral("Delivery Notes"));
        (void)w.ask();
        // Reached once ask() has returned, so the flag means that the window is really gone and
        // not merely asked to close.
        closed = true;
    }), 0);
    ASSERT_TRUE(rt::test::pumpUntil([] { return rt::test::topLevel(QStringLiteral("Delivery Notes")) != nullptr; }));

    // Nothing was restored yet. The pump afterwards gives a close request sent by mistake the time
    // to take effect before the flag is checked.
    EXPECT_FALSE(orva::closeWindowsOfRestoredSet(set.path(), before));
    rt::test::pump();
    EXPECT_FALSE(closed);

    // A restore of the set (here of a backup of itself) gives it a new stamp.
    sqlite3 *db = nullptr;
    // SQLite creates the missing file, which gets its content with the table made next; the backup
    // then has a real database to work on.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(set.file(QStringLiteral("orva.vrx"))).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE \"MRSPES\" (\"LastBackup\" INTEGER NOT NULL DEFAULT 0)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    okaback::FileOps ops;
    ASSERT_EQ(okaback::makeBackup(set.path(), set.path(), QStringLiteral("ZRV"), set.path(), ops).outcome,
              okaback::BackupOutcome::Success);
    // The backup just made is generation 1 of this folder.
    ASSERT_EQ(okaback::restoreBackup(okaback::generationPath(set.path(), QStringLiteral("ZRV"), 1), set.path()).outcome,
              okaback::RestoreOutcome::Success);
    EXPECT_TRUE(orva::closeWindowsOfRestoredSet(set.path(), before));
    // The window runs on a procedure thread, so its end is waited for by pumping events instead of
    // being checked at once.
    ASSERT_TRUE(rt::test::pumpUntil([&closed] { return closed; }));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(rt::test::pumpUntil([&box] { return (box = rt::test::messageBox()) != nullptr; }));
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("The data set %1 was restored from a backup.").arg(set.path())))
        << box->text().toStdString();
    // The message is answered before the procedure threads are ended, so that no open box outlives
    // the test.
    box->buttons().first()->click();
    rt::test::endProcedureThreads();
}

} // namespace
