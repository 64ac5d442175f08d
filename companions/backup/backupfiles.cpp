// The backup program's work without windows; see backupfiles.h.
#include "companions/backup/backupfiles.h"

#include <cstdio>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/zip/ziparchive.h"

namespace okaback {

namespace {

QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The settings files of a folder: every "*.ini" whatever the case of its name.
QStringList settingsFilesIn(const QString &dir)
{
    QStringList names;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &f : files)
        if (f.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
            names.append(f.fileName());
    return names;
}

QString databaseIn(const QString &dir)
{
    return QDir(dir).filePath(rt::dataSetDatabaseName());
}

// The file of `dir` whose name equals `name` without regard to case, or `dir`/`name`.
QString existingSpelling(const QString &dir, const QString &name)
{
    const QStringList entries = QDir(dir).entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(e);
    return QDir(dir).filePath(name);
}

bool copyReplacing(const QString &from, const QString &to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

// ---- settings and names -------------------------------------------------------------------------

BackupSettings readBackupSettings(const QString &currentDir)
{
    BackupSettings s;
    const rt::IniFile dataSetIni(QDir(currentDir).filePath(QStringLiteral("Bramb.Ini")));
    s.programDir = dataSetIni.value(u"Specs", u"Path", QStringLiteral("1"));
    QString programDir = trimmedRight(s.programDir);
    // A relative program directory (the default "1") lies below the current directory.
    if (QDir::isRelativePath(programDir))
        programDir = QDir(currentDir).filePath(programDir);
    const rt::IniFile shared(QDir(programDir).filePath(QStringLiteral("Bramb.Ini")));
    s.baseName = trimmedRight(shared.value(u"USER", u"Prog", QStringLiteral("QzSys"))).left(7);
    if (s.baseName.isEmpty())
        s.baseName = QStringLiteral("QzSys");
    s.dataDir = shared.value(u"USER", u"Datadrive", currentDir);
    return s;
}

QString generationPath(const QString &dataDir, const QString &baseName, int n)
{
    return QDir(trimmedRight(dataDir)).filePath(QStringLiteral("%1%2.Zip").arg(baseName).arg(n, 2, 10, QLatin1Char('0')));
}

QString safetyCopyPath(const QString &dataDir, const QString &baseName, int n)
{
    return QDir(trimmedRight(dataDir)).filePath(QStringLiteral("%1%2.Old").arg(baseName).arg(n, 2, 10, QLatin1Char('0')));
}

QString driveCopyPath(const QString &folder, const QString &baseName)
{
    return QDir(trimmedRight(folder)).filePath(baseName + QStringLiteral(".Zip"));
}

// ---- file operations --------------------------------------------------------------------------

FileOps::~FileOps() = default;

bool FileOps::exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool FileOps::copy(const QString &from, const QString &to)
{
    return copyReplacing(from, to);
}

bool FileOps::rename(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool FileOps::remove(const QString &path)
{
    return QFile::remove(path) || !QFileInfo::exists(path);
}

// ---- lock -------------------------------------------------------------------------------------

DataSetLock::DataSetLock(const QString &dataSetDir)
    : m_lock(std::make_unique<QLockFile>(QDir(dataSetDir).filePath(QStringLiteral("okaback.lck"))))
{
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        m_lock.reset();
}

DataSetLock::~DataSetLock() = default;

bool DataSetLock::isLocked() const
{
    return m_lock != nullptr;
}

// ---- packing ----------------------------------------------------------------------------------

bool packDataSet(const QString &dataSetDir, const QString &archivePath, QString *error)
{
    QTemporaryDir staging(QDir(dataSetDir).filePath(QStringLiteral(".okaback-XXXXXX")));
    if (!staging.isValid()) {
        *error = QStringLiteral("%1: no room for a snapshot of the data set").arg(dataSetDir);
        return false;
    }
    std::vector<rt::zip::ArchiveEntry> entries;
    const QString database = databaseIn(dataSetDir);
    if (QFileInfo(database).isFile()) {
        const QString snapshot = staging.filePath(rt::dataSetDatabaseName());
        if (!rt::snapshotDatabase(database, snapshot, error))
            return false;
        entries.push_back({rt::dataSetDatabaseName(), snapshot});
    }
    for (const QString &name : settingsFilesIn(dataSetDir))
        entries.push_back({name, QDir(dataSetDir).filePath(name)});
    if (entries.empty()) {
        *error = QStringLiteral("%1: the folder holds no data set").arg(dataSetDir);
        return false;
    }
    return rt::zip::writeArchive(archivePath, entries, error) && rt::zip::testArchive(archivePath, error);
}

// ---- making a backup --------------------------------------------------------------------------

BackupResult makeBackup(const QString &dataSetDir, const QString &dataDir, const QString &baseName,
                        const QString &driveFolder, FileOps &ops)
{
    BackupResult result;
    const DataSetLock lock(dataSetDir);
    if (!lock.isLocked()) {
        result.outcome = BackupOutcome::Busy;
        result.detail = QStringLiteral("A backup or restore of this data set is already running.");
        return result;
    }
    const QString generation[4] = {QString(), generationPath(dataDir, baseName, 1),
                                   generationPath(dataDir, baseName, 2), generationPath(dataDir, baseName, 3)};
    const QString safety[4] = {QString(), safetyCopyPath(dataDir, baseName, 1), safetyCopyPath(dataDir, baseName, 2),
                               safetyCopyPath(dataDir, baseName, 3)};
    const QString newGeneration = generation[1] + QStringLiteral(".new");
    const QString driveCopy = driveCopyPath(driveFolder, baseName);
    const QString newDriveCopy = driveCopy + QStringLiteral(".new");

    auto dropNew = [&] {
        (void)ops.remove(newGeneration);
        (void)ops.remove(newDriveCopy);
    };
    // 1. The new archive, packed under a temporary name and tested, and its copy for the drive or
    // folder, tested there.
    if (!packDataSet(dataSetDir, newGeneration, &result.detail)) {
        dropNew();
        result.outcome = BackupOutcome::HardDiskFailed;
        return result;
    }
    if (!ops.copy(newGeneration, newDriveCopy)) {
        dropNew();
        result.outcome = BackupOutcome::DriveFailed;
        result.detail = QStringLiteral("%1 could not be written").arg(newDriveCopy);
        return result;
    }
    if (!rt::zip::testArchive(newDriveCopy, &result.detail)) {
        dropNew();
        result.outcome = BackupOutcome::DriveFailed;
        return result;
    }

    // 2. Safety copies of the generations there are.
    bool remembered[4] = {false, false, false, false};
    auto dropSafety = [&] {
        for (int n = 1; n <= 3; ++n)
            if (remembered[n])
                (void)ops.remove(safety[n]);
    };
    for (int n = 1; n <= 3; ++n) {
        if (!ops.exists(generation[n]))
            continue;
        remembered[n] = true;
        if (!ops.copy(generation[n], safety[n])) {
            result.detail = QStringLiteral("%1 could not be copied to %2").arg(generation[n], safety[n]);
            dropSafety();
            dropNew();
            result.outcome = BackupOutcome::HardDiskFailed;
            return result;
        }
    }

    // 3. Rotation and the copy on the drive or folder; any failure puts the generations back.
    auto putBack = [&](BackupOutcome outcome, const QString &what) {
        result.outcome = outcome;
        result.detail = what;
        bool restored = true;
        for (int n = 1; n <= 3; ++n) {
            if (!ops.remove(generation[n]))
                restored = false;
            else if (remembered[n] && !ops.copy(safety[n], generation[n]))
                restored = false;
        }
        dropNew();
        if (restored)
            dropSafety();
        else
            result.safetyKept = true;   // the .Old files are the only copies left: keep them
        return result;
    };
    if (ops.exists(generation[3]) && !ops.remove(generation[3]))
        return putBack(BackupOutcome::HardDiskFailed, QStringLiteral("%1 could not be removed").arg(generation[3]));
    for (int n = 2; n >= 1; --n)
        if (ops.exists(generation[n]) && !ops.rename(generation[n], generation[n + 1]))
            return putBack(BackupOutcome::HardDiskFailed,
                           QStringLiteral("%1 could not be renamed to %2").arg(generation[n], generation[n + 1]));
    if (!ops.rename(newGeneration, generation[1]))
        return putBack(BackupOutcome::HardDiskFailed,
                       QStringLiteral("%1 could not be renamed to %2").arg(newGeneration, generation[1]));
    // Replacing the folder's copy is the last step: the former copy goes only now.
    if (!ops.rename(newDriveCopy, driveCopy))
        return putBack(BackupOutcome::DriveFailed,
                       QStringLiteral("%1 could not be renamed to %2").arg(newDriveCopy, driveCopy));
    dropSafety();
    result.outcome = BackupOutcome::Success;
    return result;
}

// ---- restoring --------------------------------------------------------------------------------

namespace {

// The safety copy of a data set's record database and settings files.
struct SafetyCopy
{
    QString database;       // empty when the set had no database
    QStringList settings;   // names of the settings files copied
};

bool takeSafetyCopy(const QString &dataSetDir, const QString &into, SafetyCopy *copy, QString *error)
{
    const QString database = databaseIn(dataSetDir);
    if (QFileInfo(database).isFile()) {
        copy->database = QDir(into).filePath(rt::dataSetDatabaseName());
        if (!rt::snapshotDatabase(database, copy->database, error))
            return false;
    }
    for (const QString &name : settingsFilesIn(dataSetDir)) {
        if (!QFile::copy(QDir(dataSetDir).filePath(name), QDir(into).filePath(name))) {
            *error = QStringLiteral("%1: a safety copy could not be made").arg(name);
            return false;
        }
        copy->settings.append(name);
    }
    return true;
}

// Puts the files of `from` (a staging or safety folder) into the data set: the record database's
// content in one write transaction, then each settings file by an atomic replace.
bool swapIn(const QString &dataSetDir, const QString &database, const QStringList &settings, const QString &from,
            QString *error)
{
    if (!database.isEmpty()
        && !rt::replaceDatabaseContent(database, databaseIn(dataSetDir), 10000, error))
        return false;
    for (const QString &name : settings)
        if (!copyReplacing(QDir(from).filePath(name), existingSpelling(dataSetDir, name))) {
            *error = QStringLiteral("%1: could not be written").arg(existingSpelling(dataSetDir, name));
            return false;
        }
    return true;
}

} // namespace

RestoreResult restoreBackup(const QString &archivePath, const QString &dataSetDir)
{
    RestoreResult result;
    const DataSetLock lock(dataSetDir);
    if (!lock.isLocked()) {
        result.outcome = RestoreOutcome::Busy;
        result.detail = QStringLiteral("A backup or restore of this data set is already running.");
        return result;
    }
    QTemporaryDir staging(QDir(dataSetDir).filePath(QStringLiteral(".okaback-restore-XXXXXX")));
    QTemporaryDir safetyDir(QDir(dataSetDir).filePath(QStringLiteral(".okaback-safety-XXXXXX")));
    if (!staging.isValid() || !safetyDir.isValid()) {
        result.detail = QStringLiteral("%1: no room to unpack the backup").arg(dataSetDir);
        return result;
    }
    QStringList names;
    if (!rt::zip::extractArchive(archivePath, staging.path(), &names, &result.detail))
        return result;
    // Only a data set is restored: its record database (checked) and its settings files.
    QString database;
    QStringList settings;
    for (const QString &name : std::as_const(names)) {
        if (name.contains(QLatin1Char('/')))
            continue;
        if (name.compare(rt::dataSetDatabaseName(), Qt::CaseInsensitive) == 0)
            database = staging.filePath(name);
        else if (QFileInfo(name).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
            settings.append(name);
    }
    if (database.isEmpty()) {
        result.detail = QStringLiteral("%1 holds no data set (no %2 in it).").arg(archivePath, rt::dataSetDatabaseName());
        return result;
    }
    if (!rt::checkDatabase(database, nullptr, &result.detail))
        return result;

    SafetyCopy safety;
    if (!takeSafetyCopy(dataSetDir, safetyDir.path(), &safety, &result.detail))
        return result;
    if (!swapIn(dataSetDir, database, settings, staging.path(), &result.detail)) {
        QString again;
        if (!swapIn(dataSetDir, safety.database, safety.settings, safetyDir.path(), &again)) {
            // Keep the safety copy where the user can reach it.
            safetyDir.setAutoRemove(false);
            result.detail += QStringLiteral("\nThe data set could not be put back (%1); its former files are in %2.")
                                 .arg(again, safetyDir.path());
        }
        return result;
    }
    result.outcome = RestoreOutcome::Success;
    return result;
}

// ---- the restore list and the last-backup count ----------------------------------------------

QList<ZipFileEntry> zipFilesIn(const QString &dir)
{
    QList<ZipFileEntry> list;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : files) {
        if (f.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0)
            continue;
        const QDateTime at = f.lastModified();
        ZipFileEntry e;
        e.name = f.fileName();
        e.size = f.size();
        e.day = rt::dayNumber(at.date().year(), at.date().month(), at.date().day());
        e.time = rt::timeOfDay(at.time().hour(), at.time().minute(), at.time().second());
        list.append(e);
    }
    return list;
}

bool recordLastBackup()
{
    rt::FileManager &notes = ACCESS_MrDelNH();
    rt::FileManager &spes = ACCESS_MrSpes();
    if (!notes.open())
        return false;
    const qint64 count = notes.file().records();
    notes.close();
    if (count < 0 || !spes.open())
        return false;
    spes.file().set(-1);
    bool ok = true;
    if (spes.file().next()) {
        SPES().LastBackup = qint32(count);
        ok = spes.update();
    }
    spes.close();
    return ok;
}

} // namespace okaback
