// Companion programs run and waited for; see companionprogram.h.
#include "main/companionprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "base/dictionary/globals.h"
#include "companions/backup/backupfiles.h"
#include "main/frametext.h"
#include "main/programstate.h"
#include "runtime/core/filenames.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedurethreads.h"

namespace orva {

// Starts a companion program as a child process, turns its outcome into a result the caller can
// show, and closes windows that a restore has made stale. The run polls in 20 ms steps, yielding
// or repainting between them, and fills in a message on every failing path. For the second
// function the caller must have read the restore stamp before the run, since it compares that
// value with the stamp the set has now.
CompanionResult runCompanionProgram(const QString &program)
{
    CompanionResult result;
    const QString path = rt::findFileNoCase(programOwnDirectory() + QLatin1Char('/') + program);
    QProcess process;
    process.setProgram(path);
    process.setArguments({});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child's copy of the environment changes. A language number of 0 or below, none
    // chosen yet, is passed as 1.
    environment.insert(QStringLiteral("ORVA_LANGUAGE"), QString::number(GLO_LANGUAGENO() > 0 ? GLO_LANGUAGENO() : 1));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // On this return exitCode keeps its initial -1 and ok stays false.
    if (!process.waitForStarted()) {
        result.message = inLanguage("The program %1 could not be started.", "Die program %1 kon nie begin nie.")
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
    // Checked before the exit code, which means nothing after a crash; exitCode stays -1 here.
    if (process.exitStatus() != QProcess::NormalExit) {
        result.message = inLanguage("The program %1 stopped unexpectedly.", "Die program %1 het onverwags gestop.")
                             .arg(QFileInfo(path).fileName());
        return result;
    }
    // An exit code of 3 gives ok false and a message ending in "(exit code 3)".
    result.exitCode = process.exitCode();
    result.ok = result.exitCode == 0;
    if (!result.ok)
        result.message = inLanguage("The program %1 ended with an error (exit code %2).",
                                   "Die program %1 het met 'n fout geëindig (uitgangskode %2).")
                             .arg(QFileInfo(path).fileName())
                             .arg(result.exitCode);
    return result;
}

bool closeWindowsOfRestoredSet(const QString &dataSetDir, const QString &stampBefore)
{
    // Equal stamps mean that no restore took place, so the windows stay open.
    if (dataSetDir.isEmpty() || okaback::restoreStamp(dataSetDir) == stampBefore)
        return false;
    // Forms and lists read before the restore hold records the set no longer has.
    const QList<int> threads = rt::ProcedureThreads::threadNumbers();
    // This only asks; nothing here waits for the threads to end.
    for (int thread : threads)
        rt::ProcedureThreads::requestEnd(thread);
    const QString text = inLanguage("The data set %1 was restored from a backup. Its windows that were open have been "
                                   "closed, so that none shows the former data; open them again to see the restored data.",
                                   "Die datastel %1 is vanaf 'n rugsteun herstel. Sy vensters wat oop was, is gesluit "
                                   "sodat geen die vorige data wys nie; maak hulle weer oop om die herstelde data te sien.")
                             .arg(rt::messageLiteral(QDir::toNativeSeparators(dataSetDir)));
    (void)rt::ProcedureThreads::start([text] {
        // Runs on a thread started after the numbers were collected, so it is not asked to end
        // itself. The text is captured by copy because this may run after the function has
        // returned.
        rt::message(text, inLanguage("Backup / Restore", "Rugsteun / Herstel"), rt::MessageIcon::Information);
    }, QStringLiteral("Restored"));
    return true;
}

} // namespace orva
