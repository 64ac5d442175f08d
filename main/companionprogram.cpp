// Companion programs run and waited for; see companionprogram.h.
#include "main/companionprogram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "main/frametext.h"
#include "main/programstate.h"
#include "runtime/core/filenames.h"
#include "runtime/ui/procedurethreads.h"

namespace orva {

CompanionResult runCompanionProgram(const QString &program)
{
    CompanionResult result;
    const QString path = rt::findFileNoCase(programOwnDirectory() + QLatin1Char('/') + program);
    QProcess process;
    process.setProgram(path);
    process.setArguments({});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        result.message = frameText("The program %1 could not be started.", "Die program %1 kon nie begin nie.")
                             .arg(QFileInfo(path).fileName());
        return result;
    }
    // The caller stays unresponsive but keeps painting until the program ends; on a procedure
    // thread the other threads' windows stay live meanwhile.
    while (!process.waitForFinished(20)) {
        if (rt::ProcedureThreads::onProcedureThread())
            rt::ProcedureThreads::yield();
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        result.message = frameText("The program %1 stopped unexpectedly.", "Die program %1 het onverwags gestop.")
                             .arg(QFileInfo(path).fileName());
        return result;
    }
    result.exitCode = process.exitCode();
    result.ok = result.exitCode == 0;
    if (!result.ok)
        result.message = frameText("The program %1 ended with an error (exit code %2).",
                                   "Die program %1 het met 'n fout geëindig (uitgangskode %2).")
                             .arg(QFileInfo(path).fileName())
                             .arg(result.exitCode);
    return result;
}

} // namespace orva
