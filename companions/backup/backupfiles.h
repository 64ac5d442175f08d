// The backup program's work without windows: its settings, the names of the zip generations,
// making a backup (pack, test, rotate, copy to the chosen folder) and restoring one (unpack into
// a staging folder, check, keep a safety copy, swap in). Every step is checked; a failed backup
// leaves the generations exactly as they were and a failed restore leaves the data set as it was.
// A backup or restore cut short by a kill or a power loss is finished or undone the next time the
// data set is opened, from the journal it wrote before it changed the first file.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

class QLockFile;

namespace okaback {

// The settings the frame reads when it opens.
struct BackupSettings
{
    QString programDir;   // [Specs] Path of the data set's "Bramb.Ini"; "1" when missing
    QString baseName;     // [USER] Prog of the shared "Bramb.Ini", its first 7 characters; "QzSys"
    QString dataDir;      // [USER] Datadrive of the shared "Bramb.Ini"; the current directory
};
BackupSettings readBackupSettings(const QString &currentDir);

// DD/P0n.Zip (n = 1, 2, 3) and its safety copy DD/P0n.Old.
QString generationPath(const QString &dataDir, const QString &baseName, int n);
QString safetyCopyPath(const QString &dataDir, const QString &baseName, int n);
// The copy on a chosen drive or folder: the folder and P.Zip joined by a separator.
QString driveCopyPath(const QString &folder, const QString &baseName);

// The file operations a backup makes on its archives, each one checked; a failure says why in
// `reason` when one is given. Tests replace them to fail at a chosen step.
class FileOps
{
public:
    virtual ~FileOps();
    virtual bool exists(const QString &path);
    virtual bool copy(const QString &from, const QString &to, QString *reason = nullptr);     // replaces `to`
    virtual bool rename(const QString &from, const QString &to, QString *reason = nullptr);   // replaces `to`
    virtual bool remove(const QString &path, QString *reason = nullptr);                      // true when gone
};

// The files a backup holds: the data set's record database (as one consistent snapshot) and
// the settings files the programs keep in its folder, by their names in any case ("Bramb.Ini",
// "orva.INI", each library's, the imports', the conversion's and this program's); any other
// ".ini" there is left out. Packs them into `archivePath` and tests the archive.
// A folder without the record database holds no data set and is not packed. The snapshot's free
// pages are cleared first (see freepages.h). The archive is then judged as a restore judges it
// (see archivejudging.h), without a second copy of the database: what the restore would refuse,
// or a settings file of the set that is there but cannot be read, is refused (`refused` set) with
// the reason in `error`, told of the data set. A disk without room for the snapshot or the archive
// is told with the bytes and the folder. The sentences name the archive as `shownAs` (the name it
// takes once the backup is made) when one is given.
bool packDataSet(const QString &dataSetDir, const QString &archivePath, QString *error, bool *refused = nullptr,
                 const QString &shownAs = QString());

// Why the folder `dir` holds no data set to back up (no record database in it), in the user's
// language; empty when it holds one.
QString noDataSetIn(const QString &dir);

// Holds a lock file of a folder while it lives, against every other holder in this process or
// another; a holder that was killed holds nothing. A lock file that is there but cannot be opened
// or read as one (another account's, made under its umask; a pipe, a device, a folder, a link that
// leads nowhere, a large file) may stand for a live holder: it is taken as held, never waited on
// nor read without end, and never as free.
class FolderLock
{
public:
    // Waited for while another holds it, at most `waitMs` milliseconds (Forever: until it is
    // free; 0: tried at once). A lock file that cannot be read is not waited for.
    static constexpr int Forever = -1;
    FolderLock(const QString &folder, const QString &name, int waitMs);
    ~FolderLock();
    bool isLocked() const;
    // Another holds it, or its lock file cannot be read (else, unlocked, the folder could not
    // hold the lock file).
    bool heldByAnother() const { return m_heldByAnother; }
    // The lock file, and why it cannot be read as a clause ("permission denied"); empty when it
    // was read or made.
    const QString &path() const { return m_path; }
    const QString &unreadable() const { return m_unreadable; }

private:
    // The most a lock file holds: its holder's process number, name and host.
    static constexpr qint64 MaxLockBytes = 4096;
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
    QString m_unreadable;
    bool m_heldByAnother = false;
};

// Lets one backup or restore of a data set run at a time; tried at once unless `waitMs` is given.
class DataSetLock : public FolderLock
{
public:
    explicit DataSetLock(const QString &dataSetDir, int waitMs = 0);
};

// Lets one backup at a time work in a folder of generations, from settling what an earlier one
// left to the end of its rotation: backups of two data sets into one folder take turns. A folder
// that holds the copies on a drive is taken the same way while a backup writes its copy there.
class GenerationsLock : public FolderLock
{
public:
    GenerationsLock(const QString &dataDir, bool wait);
};

// Refused: the data set cannot be backed up as it is (its restore would refuse the archive).
enum class BackupOutcome { Success, HardDiskFailed, DriveFailed, Busy, Refused };

struct BackupResult
{
    BackupOutcome outcome = BackupOutcome::HardDiskFailed;
    QString detail;          // what failed, for the log and the message
    bool safetyKept = false; // a generation could not be put back: its .Old copy was kept
};

// One press of Backup with a drive or folder given: waits while another backup works in the
// generations of `dataDir` or writes its copy into `driveFolder`; the new first generation and
// the copy on the folder are packed under temporary names and tested before anything is rotated; then the
// generations move on (3 is dropped, 2 becomes 3, 1 becomes 2, the new one 1) and the folder's
// copy is replaced. A failure at any step puts the generations back byte for byte; a rotation
// cut short is finished or undone by recoverInterrupted.
BackupResult makeBackup(const QString &dataSetDir, const QString &dataDir, const QString &baseName,
                        const QString &driveFolder, FileOps &ops);

enum class RestoreOutcome { Success, Failed, Busy };

struct RestoreResult
{
    RestoreOutcome outcome = RestoreOutcome::Failed;
    QString detail;
};

// Restores `archivePath` into the data set in `dataSetDir`. The archive is opened once and judged
// (see archivejudging.h) before anything of it is unpacked, with the room its restore takes on
// the set's disk; then it is unpacked into a staging folder (entries that could leave it, and
// links, refuse the archive) and its database judged as unpacked; a safety copy of the current
// record database and settings files is kept, the journal written, and the archive's files swapped
// in while the data set is locked, the restore's stamp last. A failure, the stamp's too, puts the
// safety copy back; a restore cut short after its journal was written is finished by
// recoverInterrupted.
RestoreResult restoreBackup(const QString &archivePath, const QString &dataSetDir);

// What opening a data set found of a restore or backup that was cut short, and what it did.
enum class Interrupted : quint8 {
    Nothing,          // none was cut short (left-over temporary files are removed)
    RestoreFinished,  // the restore was carried to its end
    RestoreUndone,    // it could not be finished: the data set is as it was before it
    RestoreLeft,      // neither: its journal and files are kept and tried again next time
    BackupFinished,   // the new generation had taken its place: the rotation was finished
    BackupUndone,     // the generations are as they were before that backup
    BackupLeft,       // neither: the safety copies (".Old") and the journal are kept
};
struct Recovery
{
    Interrupted restore = Interrupted::Nothing;
    Interrupted backup = Interrupted::Nothing;
    QString detail;   // what failed, when something was left
    // Why the data set is taken as held by a backup or restore whose lock file cannot be read,
    // a sentence in the user's language naming the file; nothing was looked at then.
    QString heldUnreadably;
};

// Puts right what a restore of the data set in `dataSetDir`, or a backup into the generations of
// `dataDir` (empty: none looked at), left when it was cut short. Does nothing while another
// backup or restore holds the data set. Both the backup program and the main program call it
// when they open a data set.
Recovery recoverInterrupted(const QString &dataSetDir, const QString &dataDir = QString(),
                            const QString &baseName = QString());

// For a program about to read the data set's record database and its version, and to bring the
// set to its own version: waits while a backup or restore is at work in the set (calling `pause`
// between tries), puts right a restore that was cut short, and holds the set in `held` against
// every backup and restore until it goes, so that the database and the version it reads come from
// one side of a restore. `held` stays empty when the folder cannot hold the lock file, and when
// the lock file cannot be read: the set is then held by what may be another account's backup or
// restore, and the result's `heldUnreadably` says so (the set is not to be read).
Recovery holdDataSet(const QString &dataSetDir, std::unique_ptr<DataSetLock> *held,
                     const std::function<void()> &pause);

// Why `lock`, which could not be taken, keeps this backup or restore from running, in the user's
// language: one is already running (alreadyRunningText), or its lock file cannot be read (naming
// it).
QString heldText(const FolderLock &lock);
QString alreadyRunningText();

// Changes whenever a restore has put a backup into the data set (also one finished by
// recoverInterrupted): a program that holds the set's data open compares it before and after.
QString restoreStamp(const QString &dataSetDir);

// For tests: called with the name of each step of a backup or restore as it is reached.
void setStepHook(std::function<void(const char *step)> hook);

// The zip files of a folder in the order of its listing, with their full names.
struct ZipFileEntry
{
    QString name;
    qint64 size = 0;
    qint64 day = 0;      // day number of its date
    qint64 time = 0;     // time of day in hundredths of a second, plus 1
};
QList<ZipFileEntry> zipFilesIn(const QString &dir);

// The number of delivery-note headers, stored in MrSpes's record after a successful backup;
// nothing is stored when MrSpes holds no record. False when the files cannot be read or written,
// and when the current directory holds no record database (none is made).
bool recordLastBackup();

} // namespace okaback
