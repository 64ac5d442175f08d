// The steps that making and restoring a backup share, for the files that implement them: names
// and files of a data set's folder, the test hook, and the settling of a backup
// cut short.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace okaback {

enum class Interrupted : quint8;

namespace steps {

QString trimmedRight(QString text);
// Whether `name` names, in any case, a settings file that the programs keep in a data set's
// folder: only these are backed up and restored, never another "*.ini" that lies there.
bool isDataSetSettingsFile(const QString &name);
// Those files' names as the programs write them.
const QStringList &settingsFileNames();
// The settings files of a data set's folder, each once whatever the case of its name.
QStringList settingsFilesIn(const QString &dir);
// "<what> (<reason>)", or `what` when the reason is not known.
QString failedBecause(const QString &what, const QString &reason);
// `reason` without the "<path>: " it may begin with, for a sentence that names the file already.
QString reasonAbout(const QString &reason, const QString &path);
// "<from> could not be renamed to <to>" in the user's language.
QString notRenamedTo(const QString &from, const QString &to);
// Whether `error`, a reason that SQLite gave, says that another connection holds the database.
bool heldByAnother(const QString &error);
// That reason in the user's language.
QString inUseReason();
// Whether `error`, a reason that SQLite or the system gave, or a sentence around one, says that the
// disk is full.
bool outOfRoom(const QString &error);
// The data set's record database in `dir`.
QString databaseIn(const QString &dir);
// The file of `dir` whose name equals `name` without regard to case, or `dir`/`name`.
QString existingSpelling(const QString &dir, const QString &name);
// Tells the test hook that `step` is reached.
void reached(const char *step);
std::function<void(const char *)> &stepHook();
// Finishes or undoes a backup into the generations of `dataDir` that was cut short, while the
// caller holds the generations' lock (and that of `heldDriveFolder` when it names one). The copy
// on a drive is touched only while no other backup writes into its folder.
Interrupted settleRotation(const QString &dataDir, const QString &baseName, QString *detail,
                           const QString &heldDriveFolder = QString());

} // namespace steps
} // namespace okaback
