// The backup program's work without windows: its settings, the names of the zip generations,
// making a backup (pack, test, rotate, copy to the chosen folder) and restoring one (unpack into
// a staging folder, check, keep a safety copy, swap in). Every step is checked; a failed backup
// leaves the generations exactly as they were and a failed restore leaves the data set as it was.
#pragma once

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

// The file operations a backup makes on its archives, each one checked. Tests replace them to
// fail at a chosen step.
class FileOps
{
public:
    virtual ~FileOps();
    virtual bool exists(const QString &path);
    virtual bool copy(const QString &from, const QString &to);      // replaces `to`
    virtual bool rename(const QString &from, const QString &to);    // replaces `to`
    virtual bool remove(const QString &path);                       // true when gone
};

// The files a backup holds: the data set's record database (as one consistent snapshot) and
// every settings file ("*.ini", any case) of its folder. Packs them into `archivePath` and tests
// the archive.
bool packDataSet(const QString &dataSetDir, const QString &archivePath, QString *error);

// Holds the lock that lets one backup or restore of a data set run at a time.
class DataSetLock
{
public:
    explicit DataSetLock(const QString &dataSetDir);
    ~DataSetLock();
    bool isLocked() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

enum class BackupOutcome { Success, HardDiskFailed, DriveFailed, Busy };

struct BackupResult
{
    BackupOutcome outcome = BackupOutcome::HardDiskFailed;
    QString detail;          // what failed, for the log and the message
    bool safetyKept = false; // a generation could not be put back: its .Old copy was kept
};

// One press of Backup with a drive or folder given: the new first generation and the copy on the
// folder are packed under temporary names and tested before anything is rotated; then the
// generations move on (3 is dropped, 2 becomes 3, 1 becomes 2, the new one 1) and the folder's
// copy is replaced. A failure at any step puts the generations back byte for byte.
BackupResult makeBackup(const QString &dataSetDir, const QString &dataDir, const QString &baseName,
                        const QString &driveFolder, FileOps &ops);

enum class RestoreOutcome { Success, Failed, Busy };

struct RestoreResult
{
    RestoreOutcome outcome = RestoreOutcome::Failed;
    QString detail;
};

// Restores `archivePath` into the data set in `dataSetDir`: unpacks it into a staging folder
// (entries that could leave it, and links, refuse the archive), checks that it holds a data set,
// keeps a safety copy of the current record database and settings files, then swaps the
// archive's in while the data set is locked. A failure puts the safety copy back.
RestoreResult restoreBackup(const QString &archivePath, const QString &dataSetDir);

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
// nothing is stored when MrSpes holds no record. False when the files cannot be read or written.
bool recordLastBackup();

} // namespace okaback
