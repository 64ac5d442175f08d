// Companion programs are run beside the program, waited for and their failures told.
#include "main/companionprogram.h"

#include <gtest/gtest.h>

#include "base/dictionary/globals.h"
#include "runtime/testsupport/restore.h"

namespace {

TEST(CompanionProgram, RunsAndWaitsAndNeverReportsAFailureAsSuccess)
{
    const rt::test::Restore language(GLO_LANGUAGENO(), qint16(1));
    const orva::CompanionResult backup = orva::runCompanionProgram(QStringLiteral("orva_quiet_companion"));
    EXPECT_TRUE(backup.ok) << backup.message.toStdString();
    EXPECT_EQ(backup.exitCode, 0);

    const orva::CompanionResult failed = orva::runCompanionProgram(QStringLiteral("orva_failing_companion"));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.message, QStringLiteral("The program orva_failing_companion ended with an error (exit code 3)."));

    const orva::CompanionResult missing = orva::runCompanionProgram(QStringLiteral("no-such-companion"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, QStringLiteral("The program no-such-companion could not be started."));
    GLO_LANGUAGENO() = 2;
    EXPECT_EQ(orva::runCompanionProgram(QStringLiteral("no-such-companion")).message,
              QStringLiteral("Die program no-such-companion kon nie begin nie."));
}

} // namespace
