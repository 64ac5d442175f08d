// Runs a companion program (the backup program "okaback", the conversion program "orvaconv")
// from the folder of the running program: started with no shell and no arguments, waited for,
// its exit code checked.
#pragma once

#include <QString>

namespace orva {

struct CompanionResult
{
    bool ok = false;        // started, ended normally with exit code 0
    int exitCode = -1;      // -1 when it did not start or crashed
    QString message;        // a sentence for the user when not ok, in the current language
};

// Runs `program` beside the running program and waits for it; the caller's windows stay as
// they are (the frame disables itself meanwhile). The program learns the user's language from
// ORVA_LANGUAGE. Never reports success for a program that could not be started, crashed or
// returned a non-zero exit code.
CompanionResult runCompanionProgram(const QString &program);

// After the backup program ran in the data set `dataSetDir`: when a restore changed the set's
// restore stamp from `stampBefore`, every procedure thread is asked to end, so that no open
// window goes on showing the former data, and the user is told why they closed. True when the
// set was restored.
bool closeWindowsOfRestoredSet(const QString &dataSetDir, const QString &stampBefore);

} // namespace orva
