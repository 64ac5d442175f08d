// Making a data set current: its directory found or created, then made the process's current
// directory (so every procedure started afterwards opens that set's business files), the [USER]
// keys of the program's "Bramb.Ini" and the [SPECS] block of the set's own written, and the
// conversion program run when the set's stored version differs from the program's. Also the
// removal mark of a set and the directory a new set is proposed. All of it works on the calling
// thread's QzS90 buffer, S90().
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "main/companionprogram.h"

struct QzS90Record;

namespace orva {

// Runs the conversion program on the current directory's set and waits for it. Tests put a
// stand-in here; an empty function restores the real program ("orvaconv" beside this program).
using ConversionRun = std::function<CompanionResult()>;
void setConversionRun(ConversionRun run);

// Finds or creates the buffer's set directory and makes it the current directory; GLO_DATADIR
// then names it. A directory under the program directory (DATAnnn) is created without asking,
// any other only after the user confirmed it. False when the directory is not a full path or
// holds a character a directory name cannot keep (unusableDirectoryName), the user declined, or it could not be created ("Error Creating Directory" shown): the current
// directory and GLO_DATADIR are then as they were and the choice must stop.
bool CreateDataDirectory();

// Why `directory` cannot name a set's directory: it holds "\" or a control character, which the
// settings files would not keep as typed. Empty when it can.
QString unusableDirectoryName(const QString &directory);

// Writes the [USER] and [SPECS] keys of the buffer's set, points the shared files at the
// current language, and runs the conversion when the stored version differs from FCVERSION()
// (compared clipped and without letter case); the version is stamped only after a conversion
// that succeeded or was not needed, and a conversion that ran is told. A set whose stored version
// is newer than the program's is refused, with both versions named, before anything of it is
// written. On success the frame's title text names the set and the set
// is the one in use. False when the conversion failed, or when the database of a set that was
// used before is an empty file: it is told as damaged, with the backups to restore it from, and
// nothing of the set is opened or written (the user was told in either case).
bool UseDataSet();

// CreateDataDirectory, then UseDataSet; when UseDataSet fails the previous current directory
// and GLO_DATADIR are restored, so the set in use before stays in use. When another set than the
// one in use is chosen, the windows of the frame's other procedures close first, each form the
// user changed asking as Exit asks; a form the user keeps, or a window that does not close,
// stops the choice with the set in use still current.
bool chooseDataSet();

// The number of the set chosen in this run (0: none yet). Printouts take the bank details of
// this set, not of [USER] LastUsed, which another session may have changed since.
int dataSetNumberInUse();

// Every record of QzS90 (removed sets too), read with a buffer of its own so that the thread's
// buffer and key position stay as they are. Empty when the file cannot be read.
std::vector<QzS90Record> allDataSets();
// Moves the access codes that earlier versions kept in the listed data sets into the
// installation's codes file, once per installation (see zrv01::anytable::moveCodesOutOfDataSets).
void moveAccessCodesOutOfDataSets();

// The first "<program directory>/DATAnnn" (nnn from 001) that no set, removed or not, names
// and that does not exist on disk.
QString firstUnusedDataDirectory();

// The removed set whose directory is `directory` (compared as clean paths), or 0 when none is.
int removedSetUsing(const QString &directory);

// Whether the logged-in user is a supervisor: only a supervisor brings a removed set back.
bool userMayBringBackDataSets();

// Brings removed set `number` back with its directory and all its data: its removal mark is
// cleared and, when a new set took its name meanwhile ("#<number> <name>"), it keeps that name.
// False (reported by the file manager) when the write failed or the set is not removed.
bool bringBackDataSet(int number);

// Marks the set in the buffer as removed and writes it back; its record, directory and files are
// kept. False (reported by the file manager) when the write failed.
bool removeDataSet();

// A removed set keeps its name until a new set wants it: then the removed set's name becomes
// "#<number> <name>" (cut to the field). False when that write failed.
bool freeRemovedSetName(const QString &name);

// Whether `directory` lies inside `parent` or is `parent` itself (both cleaned paths).
bool isInsideDirectory(const QString &directory, const QString &parent);

} // namespace orva
