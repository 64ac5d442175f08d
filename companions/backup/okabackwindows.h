// The backup program's windows: its frame, "Make a Backup", "Restore a Backup", and the wait
// window of fcBackupRestore, which runs one piece of zip work while the caller's thread waits.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QMainWindow;

namespace rt {
class AppFrame;
}

namespace okaback {

// The settings the frame reads when it opens; fixed afterwards except the data directory, which
// the "Make a Backup" window's entry may change for the whole process.
struct ProgramSettings
{
    QString programDir;
    QString baseName;
    QString dataDir;
};
ProgramSettings &settings();

// Shows "System busy ...... please wait" while `work` runs on a worker thread, and returns its
// result (0 success). The caller's procedure thread waits by yielding, so the frame and other
// windows stay usable; should the thread be torn down meanwhile, the work still ends first.
int fcBackupRestore(const std::function<int()> &work);
// While work of fcBackupRestore runs, a close of `frame` (its close box, Exit) is put off: the
// user is told, and the frame closes once the work has ended.
void keepOpenWhileWorking(rt::AppFrame &frame);

void MakeBackups();
void RestoreBackups();

// What the program does first in the data set of its current directory: reads the settings,
// starts translation from the program directory's language file and puts right a backup or
// restore of the set that was cut short. Returns the sentences that tell
// the user what was done, in the user's language; none when nothing was cut short.
QStringList openDataSet();
// The first part of openDataSet: the settings and the translation.
void readDataSet();
// The rest of it on a procedure thread while the frame stays painted: the recovery works on a
// worker thread, under fcBackupRestore's busy window when it takes longer than a moment.
QStringList recoverBehindFrame();

// Gives the frame its kept place and size (section "Main" of the settings file) where they fit
// the screen's free area; otherwise the frame, no larger than that area, is centred on it.
void placeFrame(QMainWindow *window);
// The frame's menus and toolbar; returns the number of its last control.
int declareFrame(rt::AppFrame &frame);
// Builds and shows the frame; returns when it closes.
int runFrame();

// Registers the program's windows, frame and texts for translation and the language build.
void registerStructures();

} // namespace okaback
