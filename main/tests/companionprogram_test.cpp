// Companion programs are run beside the program, waited for and their failures told.
#include "main/companionprogram.h"

#include <gtest/gtest.h>

#include "base/dictionary/globals.h"

namespace {

TEST(CompanionProgram, RunsAndWaitsAndNeverReportsAFailureAsSuccess)
{
    GLO_LANGUAGENO() = 1;
    // The backup and conversion programs are placeholders in this version: they say so and end
    // with an error, and the frame treats them as not available.
    for (const char *program : {"okaback", "orvaconv"}) {
        SCOPED_TRACE(program);
        const orva::CompanionResult placeholder = orva::runCompanionProgram(QString::fromLatin1(program));
        EXPECT_FALSE(placeholder.ok);
        EXPECT_EQ(placeholder.exitCode, 1);
        EXPECT_FALSE(orva::companionProgramAvailable(QString::fromLatin1(program)));
    }
    EXPECT_EQ(orva::companionNotAvailable(QStringLiteral("orvaconv")).message,
              QStringLiteral("The program orvaconv is not available in this version."));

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
