// The backup program's windows: its frame, "Make a Backup", "Restore a Backup", and the wait
// window of fcBackupRestore, which runs one piece of zip work while the caller's thread waits.
#pragma once

#include <functional>

#include <QString>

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
// windows stay usable.
int fcBackupRestore(const std::function<int()> &work);

void MakeBackups();
void RestoreBackups();

// Builds and shows the frame; returns when it closes.
int runFrame();

} // namespace okaback
