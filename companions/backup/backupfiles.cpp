// The backup program's work without windows: its settings, the names of the generations,
// packing a data set and making a backup; see backupfiles.h. Restoring is restorefiles.cpp.
#include "companions/backup/backupfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "companions/backup/archivejudging.h"
#include "companions/backup/backupjournal.h"
#include "companions/backup/backupsteps.h"
#include "companions/backup/freepages.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/filenames.h"
#include "runtime/core/wholefile.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/zip/ziparchive.h"

namespace okaback {

namespace steps {

QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

const QStringList &settingsFileNames()
{
    // The set's own settings, the main program's window positions (and each library's before its
    // start), what the imports remember of the files they staged, and the window positions of
    // the conversion and of this program: every settings file the programs keep in a set's folder.
    static const QStringList names{QStringLiteral("Bramb.Ini"),    QStringLiteral("orva.INI"),
                                   QStringLiteral("OkaBack.INI"),  QStringLiteral("orvaconv.INI"),
                                   QStringLiteral("imports.INI"),  QStringLiteral("zrv01.INI"),
                                   QStringLiteral("zrv02.INI"),    QStringLiteral("zrv03.INI"),
                                   QStringLiteral("zrv04.INI"),    QStringLiteral("zrv05.INI"),
                                   QStringLiteral("zrv06.INI"),    QStringLiteral("zrv1a.INI")};
    return names;
}

bool isDataSetSettingsFile(const QString &name)
{
    return std::any_of(settingsFileNames().begin(), settingsFileNames().end(),
                       [&name](const QString &own) { return rt::sameFileName(name, own); });
}

QStringList settingsFilesIn(const QString &dir)
{
    QStringList names;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // Only regular files: a name that leads to a pipe or a device holds no settings, and reading
    // it could wait for ever.
    QSet<QString> keys;
    for (const QFileInfo &f : files)
        if (f.isFile() && isDataSetSettingsFile(f.fileName()) && !keys.contains(rt::fileNameKey(f.fileName()))) {
            keys.insert(rt::fileNameKey(f.fileName()));
            names.append(f.fileName());
        }
    return names;
}

QString failedBecause(const QString &what, const QString &reason)
{
    return reason.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, reason);
}

QString reasonAbout(const QString &reason, const QString &path)
{
    const QString named = path + QStringLiteral(": ");
    return reason.startsWith(named) ? reason.mid(named.size()) : reason;
}

QString notRenamedTo(const QString &from, const QString &to)
{
    return rt::inLanguage("%1 could not be renamed to %2", "%1 kon nie na %2 hernoem word nie")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
}

bool heldByAnother(const QString &error)
{
    for (const int code : {SQLITE_BUSY, SQLITE_LOCKED})
        if (error.endsWith(QString::fromUtf8(sqlite3_errstr(code))))
            return true;
    return false;
}

bool outOfRoom(const QString &error)
{
    for (const int code : {ENOSPC, EDQUOT})
        if (error.contains(QString::fromLocal8Bit(std::strerror(code))) || error.contains(rt::systemReason(code)))
            return true;
    return error.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)));
}

QString inUseReason()
{
    return rt::inLanguage("the database is in use by another program", "die databasis is in gebruik deur 'n ander program");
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
        if (rt::sameFileName(e, name))
            return QDir(dir).filePath(e);
    return QDir(dir).filePath(name);
}

std::function<void(const char *)> &stepHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}

void reached(const char *step)
{
    if (stepHook())
        stepHook()(step);
}

} // namespace steps

using namespace steps;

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

namespace {
bool toldWhy(QString *reason)
{
    if (reason)
        *reason = rt::systemReason(errno);
    return false;
}
} // namespace

bool FileOps::copy(const QString &from, const QString &to, QString *reason)
{
    return rt::copyWholeFile(from, to, reason);
}

bool FileOps::rename(const QString &from, const QString &to, QString *reason)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || toldWhy(reason);
}

bool FileOps::remove(const QString &path, QString *reason)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT || toldWhy(reason);
}

// ---- locks ------------------------------------------------------------------------------------

FolderLock::FolderLock(const QString &folder, const QString &name, int waitMs)
    : m_lock(std::make_unique<QLockFile>(QDir(trimmedRight(folder)).filePath(name))),
      m_path(QDir(trimmedRight(folder)).filePath(name))
{
    // A lock that is there is read to see whether its holder lives: what cannot be opened and
    // read as a small regular file under its name is neither waited on nor read without end, and
    // may be a live holder's all the same (another account's lock is not to be read by this one).
    rt::WholeFileRead read;
    const int fd = rt::openNamedFile(m_path, &read);
    struct stat st{};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > MaxLockBytes)
        read.refusal = rt::ReadRefusal::TooLarge;
    if (fd >= 0)
        ::close(fd);
    if (read.refusal != rt::ReadRefusal::None && read.refusal != rt::ReadRefusal::Missing) {
        m_unreadable = rt::readRefusalReason(read, MaxLockBytes);
        m_heldByAnother = true;
        m_lock.reset();
        return;
    }
    m_lock->setStaleLockTime(0);
    if (!(waitMs == Forever ? m_lock->lock() : m_lock->tryLock(waitMs))) {
        m_heldByAnother = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
    }
}

FolderLock::~FolderLock() = default;

bool FolderLock::isLocked() const
{
    return m_lock != nullptr;
}

QString alreadyRunningText()
{
    return rt::inLanguage("A backup or restore of this data set is already running.",
                          "'n Rugsteun of herstel van hierdie datastel loop reeds.");
}

QString heldText(const FolderLock &lock)
{
    if (lock.unreadable().isEmpty())
        return alreadyRunningText();
    return rt::inLanguage("The lock file %1, by which a backup or restore holds its folder, cannot be read (%2): one may "
                          "be running, perhaps of another user. Try again once it has ended; if none is running, "
                          "remove that file.",
                          "Die slotlêer %1, waarmee 'n rugsteun of herstel sy gids hou, kan nie gelees word nie (%2): "
                          "een loop dalk, miskien van 'n ander gebruiker. Probeer weer wanneer dit klaar is; as geen "
                          "loop nie, verwyder daardie lêer.")
        .arg(QDir::toNativeSeparators(lock.path()), lock.unreadable());
}

DataSetLock::DataSetLock(const QString &dataSetDir, int waitMs)
    : FolderLock(dataSetDir, QStringLiteral("okaback.lck"), waitMs)
{
}

GenerationsLock::GenerationsLock(const QString &dataDir, bool wait)
    : FolderLock(dataDir, QStringLiteral("okaback-generations.lck"), wait ? Forever : 0)
{
}

namespace {

// A folder as one path whatever way it is named (a link, "..", a trailing separator).
QString folderKey(const QString &folder)
{
    const QFileInfo info(trimmedRight(folder));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folder of the generations and the folder of the copy on a drive, each taken as a folder of
// generations, waited for, one after the other in the order of their paths: two backups that
// use the same two folders the other way round never wait for each other.
std::vector<std::unique_ptr<GenerationsLock>> takeBackupFolders(const QString &dataDir, const QString &driveFolder)
{
    QStringList folders{folderKey(dataDir)};
    if (!folders.contains(folderKey(driveFolder)))
        folders.append(folderKey(driveFolder));
    folders.sort();
    std::vector<std::unique_ptr<GenerationsLock>> held;
    for (const QString &folder : std::as_const(folders))
        held.push_back(std::make_unique<GenerationsLock>(folder, true));
    return held;
}

} // namespace

// ---- packing ----------------------------------------------------------------------------------

namespace {

// Whether the settings file `name` holds nothing but the places of a program's windows, which
// the program makes again when it is gone: the backup program's and the conversion's own.
bool holdsWindowPlacesOnly(const QString &name)
{
    return rt::sameFileName(name, u"OkaBack.INI") || rt::sameFileName(name, u"orvaconv.INI");
}

// A settings file of the set that is there but cannot be read refuses the backup, naming it and
// saying what to do.
bool unreadableSettings(const QString &path, const rt::WholeFileRead &read, QString *error, bool *refused)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString why = rt::readRefusalReason(read, maxSettingsBytes());
    if (holdsWindowPlacesOnly(QFileInfo(path).fileName()))
        *error = rt::inLanguage("The data set's settings file %1 cannot be read (%2), so the data set cannot be backed up "
                                "whole. It holds only the places of the program's windows, which the program makes "
                                "again: remove it, or move it out of the folder, and make the backup again.",
                                "Die datastel se instellingslêer %1 kan nie gelees word nie (%2), dus kan die datastel nie "
                                "heel gerugsteun word nie. Dit bevat net die plekke van die program se vensters, wat die "
                                "program weer maak: verwyder dit, of skuif dit uit die gids, en maak die rugsteun weer.")
                     .arg(file, why);
    else
        *error = rt::inLanguage("The data set's settings file %1 cannot be read (%2), so the data set cannot be backed up "
                                "whole. See that the file is the data set's settings file and that it may be read, then "
                                "make the backup again.",
                                "Die datastel se instellingslêer %1 kan nie gelees word nie (%2), dus kan die datastel nie "
                                "heel gerugsteun word nie. Sorg dat die lêer die datastel se instellingslêer is en dat dit "
                                "gelees kan word, en maak dan die rugsteun weer.")
                     .arg(file, why);
    if (refused)
        *refused = true;
    return false;
}

} // namespace

QString noDataSetIn(const QString &dir)
{
    if (QFileInfo(databaseIn(dir)).isFile())
        return QString();
    return rt::inLanguage("The folder %1 holds no data set (no %2 in it): nothing was backed up.",
                          "Die gids %1 bevat geen datastel nie (geen %2 daarin nie): niks is gerugsteun nie.")
        .arg(QDir::toNativeSeparators(dir), rt::dataSetDatabaseName());
}

bool packDataSet(const QString &dataSetDir, const QString &archivePath, QString *error, bool *refused,
                 const QString &shownAs)
{
    if (refused)
        *refused = false;
    // What the user knows of the archive is the name it takes when the backup is made, not the one
    // it is written under first.
    const QString shown = shownAs.isEmpty() ? archivePath : shownAs;
    auto failed = [&](QString why) {
        *error = why.replace(archivePath, QDir::toNativeSeparators(shown));
        return false;
    };
    // A folder without the set's record database holds no data set, whatever settings files it
    // holds (the backup program's own among them): an archive of those would be a backup of
    // nothing.
    const QString database = databaseIn(dataSetDir);
    if (!QFileInfo(database).isFile()) {
        *error = noDataSetIn(dataSetDir);
        return false;
    }
    // The settings files are read once, as the programs read a settings file, and packed as read.
    // One that is there but cannot be read is no file missing: the set's "Bramb.Ini" names the
    // version of its data, and a backup without it would restore as a set of the first version,
    // which the conversion would "repair". Only a pipe or a device under such a name is no file of
    // the set.
    const rt::WholeFileRead ownSettings = rt::readWholeFile(existingSpelling(dataSetDir, QStringLiteral("Bramb.Ini")),
                                                            maxSettingsBytes());
    std::vector<rt::zip::ArchiveEntry> entries;
    for (const QString &name : settingsFilesIn(dataSetDir)) {
        const QString path = QDir(dataSetDir).filePath(name);
        rt::WholeFileRead read = rt::sameFileName(name, u"Bramb.Ini") ? ownSettings : rt::readWholeFile(path, maxSettingsBytes());
        if (read.ok())
            entries.push_back({name, QString(), std::move(read.bytes)});
        else if (read.refusal != rt::ReadRefusal::Missing && read.refusal != rt::ReadRefusal::NotAFile
                 && read.refusal != rt::ReadRefusal::SystemFile)
            return unreadableSettings(path, read, error, refused);
    }
    // A settings file whose name is there but leads to no file (a link to a share not connected)
    // is no file missing: the backup would lose it.
    const QFileInfoList all = QDir(dataSetDir).entryInfoList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &f : all)
        if (f.isSymLink() && !f.exists() && isDataSetSettingsFile(f.fileName()))
            return unreadableSettings(f.filePath(), rt::readWholeFile(f.filePath(), maxSettingsBytes()), error, refused);
    if (!ownSettings.ok() && ownSettings.refusal != rt::ReadRefusal::Missing)
        return unreadableSettings(existingSpelling(dataSetDir, QStringLiteral("Bramb.Ini")), ownSettings, error, refused);

    // The snapshot of the database, beside it while the backup is packed, takes as much room as
    // the database's pages: told in bytes and by the set's folder, before anything is written.
    const qint64 databaseBytes = QFileInfo(database).size();
    auto noRoomForSnapshot = [&](qint64 free) {
        *error = rt::inLanguage("There is no room in %1 for the backup: the snapshot of the data set's database that it "
                                "packs needs %2 bytes there while the backup is made, but its disk has only %3 bytes "
                                "free. Make room on that disk, and make the backup again.",
                                "Daar is nie plek in %1 vir die rugsteun nie: die afskrif van die datastel se databasis "
                                "wat dit inpak, het %2 grepe daar nodig terwyl die rugsteun gemaak word, maar sy skyf het "
                                "net %3 grepe vry. Maak plek op daardie skyf, en maak die rugsteun weer.")
                     .arg(QDir::toNativeSeparators(dataSetDir))
                     .arg(databaseBytes)
                     .arg(free);
        return false;
    };
    const qint64 setFree = QStorageInfo(dataSetDir).bytesAvailable();
    if (setFree >= 0 && setFree < databaseBytes)
        return noRoomForSnapshot(setFree);
    auto noSnapshot = [&](const QString &reason) {
        *error = rt::inLanguage("A snapshot of the data set's database could not be made in %1 (%2).",
                                "'n Afskrif van die datastel se databasis kon nie in %1 gemaak word nie (%2).")
                     .arg(QDir::toNativeSeparators(dataSetDir), reason);
        return false;
    };
    QTemporaryDir staging(QDir(dataSetDir).filePath(QStringLiteral(".okaback-XXXXXX")));
    if (!staging.isValid())
        return outOfRoom(rt::systemReason(errno)) ? noRoomForSnapshot(std::max<qint64>(0, setFree))
                                                  : noSnapshot(rt::systemReason(errno));
    const QString snapshot = staging.filePath(rt::dataSetDatabaseName());
    if (!rt::snapshotDatabase(database, snapshot, error)) {
        if (heldByAnother(*error))
            *error = rt::inLanguage("The data set's database %1 is in use by another program, which held it longer "
                                    "than the backup could wait. Close the other program, or wait until it is done.",
                                    "Die datastel se databasis %1 is in gebruik deur 'n ander program, wat dit langer "
                                    "gehou het as wat die rugsteun kon wag. Maak die ander program toe, of wag tot dit "
                                    "klaar is.")
                         .arg(QDir::toNativeSeparators(database));
        else if (outOfRoom(*error))
            return noRoomForSnapshot(std::max<qint64>(0, setFree));
        else
            return noSnapshot(reasonAbout(*error, snapshot));
        return false;
    }
    // Its free pages hold nothing, whatever wrote the set: the backup holds what its restore
    // counts as the set's, and no more.
    if (QString why; !clearFreePages(snapshot, &why))
        return noSnapshot(reasonAbout(why, snapshot));
    entries.insert(entries.begin(), {rt::dataSetDatabaseName(), snapshot, std::nullopt});
    const QString archiveFolder = QFileInfo(archivePath).absolutePath();
    const qint64 archiveFree = QStorageInfo(archiveFolder).bytesAvailable();
    if (int writeError = 0; !rt::zip::writeArchive(archivePath, entries, error, &writeError)) {
        if (writeError != ENOSPC && writeError != EDQUOT)
            return failed(*error);
        *error = rt::inLanguage("There is no room in %1 for the backup: packed, the data set takes more than the %2 bytes "
                                "that were free there. Make room on that disk, or choose another folder for the backups, "
                                "and make the backup again.",
                                "Daar is nie plek in %1 vir die rugsteun nie: ingepak neem die datastel meer as die %2 "
                                "grepe wat daar vry was. Maak plek op daardie skyf, of kies 'n ander gids vir die "
                                "rugsteune, en maak die rugsteun weer.")
                     .arg(QDir::toNativeSeparators(archiveFolder))
                     .arg(std::max<qint64>(0, archiveFree));
        return false;
    }
    if (!rt::zip::testArchive(archivePath, error))
        return failed(*error);
    // The archive is judged as its restore will judge it: a backup the restore would refuse is
    // never said to be made. Its database is the snapshot byte for byte (the test above checked
    // every entry against what was packed), judged where it lies: no second copy of it is made.
    rt::zip::ArchiveReader archive(archivePath, maxArchiveEntries());
    ArchiveFacts facts;
    QString problem = archive.isOpen() ? archiveProblem(archive, &facts, dataSetDir) : archive.openError() + QLatin1Char('.');
    if (problem.isEmpty())
        problem = packedDatabaseProblem(facts, snapshot, dataSetDir);
    if (problem.isEmpty())
        problem = unpackedDatabaseProblem(archivePath, snapshot, facts.olderVersion(), dataSetDir);
    if (problem.isEmpty())
        return true;
    if (refused)
        *refused = true;
    return failed(problem);
}

// ---- making a backup --------------------------------------------------------------------------

namespace {

// The backup's journal beside the generations. Its phase says how far the backup got:
//   "packing"   the new archive and its copy on the folder are being made; the generations are
//               untouched, so the next start removes what was made.
//   "rotating"  every generation there was ("generation" n) has its safety copy; the next start
//               puts them back while the new archive still waits under its temporary name, and
//               finishes the rotation once it has taken the place of generation 1.
//   "undoing"   a failure put the generations back only in part: the next start tries again.
QString backupJournalPath(const QString &dataDir, const QString &baseName)
{
    return QDir(trimmedRight(dataDir)).filePath(baseName + QStringLiteral(".Rotation"));
}

Journal backupJournal(const QString &phase, const QString &driveCopy, const bool (&remembered)[4])
{
    Journal journal;
    journal.add(QStringLiteral("phase"), phase);
    journal.add(QStringLiteral("drive-copy"), driveCopy);
    for (int n = 1; n <= 3; ++n)
        if (remembered[n])
            journal.add(QStringLiteral("generation"), QString::number(n));
    return journal;
}

} // namespace

// A backup cut short, settled from its journal (see backupJournalPath). Without a journal only
// what an older run may have left (a new archive, safety copies) is removed.
Interrupted steps::settleRotation(const QString &dataDir, const QString &baseName, QString *detail,
                                  const QString &heldDriveFolder)
{
    FileOps ops;
    const QString journalPath = backupJournalPath(dataDir, baseName);
    const QString newGeneration = generationPath(dataDir, baseName, 1) + QStringLiteral(".new");
    // A journal that is there but cannot be read is no journal missing: the safety copies it
    // names may be the only copies of the former backups.
    QString unreadable;
    const std::optional<Journal> journal = Journal::read(journalPath, &unreadable);
    if (!unreadable.isEmpty()) {
        *detail = rt::inLanguage("%1 cannot be read (%2)", "%1 kan nie gelees word nie (%2)")
                      .arg(QDir::toNativeSeparators(journalPath), unreadable);
        return Interrupted::BackupLeft;
    }
    const QString phase = journal ? journal->value(QStringLiteral("phase")) : QString();
    QString driveCopy = journal ? journal->value(QStringLiteral("drive-copy")) : QString();
    // The copy's folder may be where another backup writes its copy now, under the same names:
    // its files are left to that backup.
    std::optional<GenerationsLock> driveHeld;
    if (!driveCopy.isEmpty()) {
        const QString driveFolder = folderKey(QFileInfo(driveCopy).absolutePath());
        if (driveFolder != folderKey(dataDir) && (heldDriveFolder.isEmpty() || driveFolder != folderKey(heldDriveFolder))) {
            driveHeld.emplace(driveFolder, false);
            if (driveHeld->heldByAnother())
                driveCopy.clear();
        }
    }
    const QString newDriveCopy = driveCopy.isEmpty() ? QString() : driveCopy + QStringLiteral(".new");
    auto dropSafety = [&] {
        for (int n = 1; n <= 3; ++n) {
            (void)ops.remove(safetyCopyPath(dataDir, baseName, n));
            (void)ops.remove(safetyCopyPath(dataDir, baseName, n) + QStringLiteral(".part"));
        }
    };
    auto dropNew = [&] {
        (void)ops.remove(newGeneration);
        (void)ops.remove(newGeneration + QStringLiteral(".part"));
        if (!newDriveCopy.isEmpty()) {
            (void)ops.remove(newDriveCopy);
            (void)ops.remove(newDriveCopy + QStringLiteral(".part"));
        }
    };
    // Temporaries of a kill in the middle of writing one of the backup's files: the program's
    // own, and the zip library's beside the new archive ("<name>.XXXXXX"; the new archive's name
    // is the program's, so no file of a user is named so).
    const QFileInfo packed(newGeneration);
    for (const QString &entry : packed.dir().entryList({packed.fileName() + QStringLiteral(".??????")}, QDir::Files))
        (void)ops.remove(packed.dir().filePath(entry));
    const QString allNames[] = {journalPath, newGeneration, newDriveCopy, driveCopy,
                                generationPath(dataDir, baseName, 1), generationPath(dataDir, baseName, 2),
                                generationPath(dataDir, baseName, 3), safetyCopyPath(dataDir, baseName, 1),
                                safetyCopyPath(dataDir, baseName, 2), safetyCopyPath(dataDir, baseName, 3)};
    for (const QString &name : allNames)
        if (!name.isEmpty())
            rt::removeLeftTemporaries(name);
    if (!journal || phase == QLatin1String("packing")) {
        const bool begun = journal || ops.exists(newGeneration);
        dropNew();
        dropSafety();
        (void)Journal::remove(journalPath);
        return begun ? Interrupted::BackupUndone : Interrupted::Nothing;
    }
    if (phase == QLatin1String("rotating") && !ops.exists(newGeneration)) {
        // The new archive is generation 1: only the folder's copy may be left to move. Its drive
        // may be gone; the generations are whole either way.
        QString reason;
        if (!newDriveCopy.isEmpty() && ops.exists(newDriveCopy) && !ops.rename(newDriveCopy, driveCopy, &reason))
            *detail = failedBecause(notRenamedTo(newDriveCopy, driveCopy), reason);
        (void)Journal::remove(journalPath);
        dropSafety();
        return Interrupted::BackupFinished;
    }
    const QStringList existed = journal->values(QStringLiteral("generation"));
    bool whole = true;
    QString reason;
    for (int n = 1; n <= 3; ++n) {
        const QString generation = generationPath(dataDir, baseName, n);
        QString why;
        if (existed.contains(QString::number(n)) ? !ops.copy(safetyCopyPath(dataDir, baseName, n), generation, &why)
                                                 : !ops.remove(generation, &why)) {
            whole = false;
            reason = reason.isEmpty() ? why : reason;
        }
    }
    if (!whole) {
        *detail = failedBecause(rt::inLanguage("the former backups could not all be put back from their copies "
                                               "ending in .Old in %1",
                                               "die vorige rugsteune kon nie almal vanaf hul kopieë wat op .Old "
                                               "eindig in %1 teruggesit word nie")
                                    .arg(QDir::toNativeSeparators(trimmedRight(dataDir))),
                                reason);
        return Interrupted::BackupLeft;
    }
    dropNew();
    (void)Journal::remove(journalPath);
    dropSafety();
    return Interrupted::BackupUndone;
}

BackupResult makeBackup(const QString &dataSetDir, const QString &dataDir, const QString &baseName,
                        const QString &driveFolder, FileOps &ops)
{
    BackupResult result;
    const DataSetLock lock(dataSetDir);
    if (!lock.isLocked()) {
        result.outcome = BackupOutcome::Busy;
        result.detail = heldText(lock);
        return result;
    }
    // Another backup into the same generations (of another data set), or one that writes its copy
    // into the same folder under the same name, ends first: the copy this one names holds its own
    // data set when it says so. A folder that cannot hold the lock file cannot hold the journal
    // or the copy either: that failure is told below. One whose lock file cannot be read may be
    // another account's backup at work.
    const auto folders = takeBackupFolders(dataDir, driveFolder);
    for (const auto &folder : folders)
        if (folder->heldByAnother()) {
            result.outcome = BackupOutcome::Busy;
            result.detail = heldText(*folder);
            return result;
        }
    // A backup cut short is settled before a new one uses the same names.
    if (settleRotation(dataDir, baseName, &result.detail, driveFolder) == Interrupted::BackupLeft) {
        result.outcome = BackupOutcome::HardDiskFailed;
        result.safetyKept = true;
        return result;
    }
    result.detail.clear();
    const QString journalPath = backupJournalPath(dataDir, baseName);
    const QString generation[4] = {QString(), generationPath(dataDir, baseName, 1),
                                   generationPath(dataDir, baseName, 2), generationPath(dataDir, baseName, 3)};
    const QString safety[4] = {QString(), safetyCopyPath(dataDir, baseName, 1), safetyCopyPath(dataDir, baseName, 2),
                               safetyCopyPath(dataDir, baseName, 3)};
    const QString newGeneration = generation[1] + QStringLiteral(".new");
    const QString driveCopy = driveCopyPath(driveFolder, baseName);
    const QString newDriveCopy = driveCopy + QStringLiteral(".new");
    bool remembered[4] = {false, false, false, false};

    // Before the first file is made the journal names the folder's copy, so that a kill leaves
    // nothing the next start cannot find.
    if (!backupJournal(QStringLiteral("packing"), driveCopy, remembered).write(journalPath, &result.detail)) {
        result.outcome = BackupOutcome::HardDiskFailed;
        return result;
    }
    auto dropNew = [&] {
        (void)ops.remove(newGeneration);
        (void)ops.remove(newDriveCopy);
    };
    auto abandon = [&](BackupOutcome outcome) {
        dropNew();
        (void)Journal::remove(journalPath);
        result.outcome = outcome;
        return result;
    };
    // 1. The new archive, packed under a temporary name and tested, and its copy for the drive or
    // folder, tested there.
    if (bool refused = false; !packDataSet(dataSetDir, newGeneration, &result.detail, &refused, generation[1])) {
        (void)ops.remove(newGeneration + QStringLiteral(".part"));
        return abandon(refused ? BackupOutcome::Refused : BackupOutcome::HardDiskFailed);
    }
    QString reason;
    if (!ops.copy(newGeneration, newDriveCopy, &reason)) {
        // Named as the copy the user looks for; the name it is written under first is the backup's own.
        result.detail = failedBecause(rt::inLanguage("The copy %1 could not be written", "Die kopie %1 kon nie geskryf word nie")
                                          .arg(QDir::toNativeSeparators(driveCopy)),
                                      reasonAbout(reason, newDriveCopy));
        return abandon(BackupOutcome::DriveFailed);
    }
    if (!rt::zip::testArchive(newDriveCopy, &result.detail))
        return abandon(BackupOutcome::DriveFailed);
    reached("backup-packed");

    // 2. Safety copies of the generations there are.
    auto dropSafety = [&] {
        for (int n = 1; n <= 3; ++n)
            if (remembered[n])
                (void)ops.remove(safety[n]);
    };
    for (int n = 1; n <= 3; ++n) {
        if (!ops.exists(generation[n]))
            continue;
        remembered[n] = true;
        if (!ops.copy(generation[n], safety[n], &reason)) {
            result.detail = failedBecause(rt::inLanguage("%1 could not be copied to %2", "%1 kon nie na %2 gekopieer word nie")
                                              .arg(QDir::toNativeSeparators(generation[n]), QDir::toNativeSeparators(safety[n])),
                                          reasonAbout(reason, safety[n]));
            dropSafety();
            return abandon(BackupOutcome::HardDiskFailed);
        }
    }
    if (!backupJournal(QStringLiteral("rotating"), driveCopy, remembered).write(journalPath, &result.detail)) {
        dropSafety();
        return abandon(BackupOutcome::HardDiskFailed);
    }
    reached("backup-journal");

    // 3. Rotation and the copy on the drive or folder; any failure puts the generations back.
    auto putBack = [&](BackupOutcome outcome, const QString &what) {
        result.outcome = outcome;
        result.detail = what;
        QString unused;
        (void)backupJournal(QStringLiteral("undoing"), driveCopy, remembered).write(journalPath, &unused);
        bool restored = true;
        for (int n = 1; n <= 3; ++n) {
            if (!ops.remove(generation[n]))
                restored = false;
            else if (remembered[n] && !ops.copy(safety[n], generation[n]))
                restored = false;
        }
        dropNew();
        if (restored) {
            (void)Journal::remove(journalPath);
            dropSafety();
        } else {
            result.safetyKept = true;   // the .Old files are the only copies left: keep them
        }
        return result;
    };
    auto notRenamed = [&reason](const QString &from, const QString &to) {
        return failedBecause(notRenamedTo(from, to), reason);
    };
    if (ops.exists(generation[3]) && !ops.remove(generation[3], &reason))
        return putBack(BackupOutcome::HardDiskFailed,
                       failedBecause(rt::inLanguage("%1 could not be removed", "%1 kon nie verwyder word nie")
                                         .arg(QDir::toNativeSeparators(generation[3])),
                                     reason));
    reached("backup-dropped-3");
    for (int n = 2; n >= 1; --n) {
        if (ops.exists(generation[n]) && !ops.rename(generation[n], generation[n + 1], &reason))
            return putBack(BackupOutcome::HardDiskFailed, notRenamed(generation[n], generation[n + 1]));
        reached(n == 2 ? "backup-moved-2" : "backup-moved-1");
    }
    if (!ops.rename(newGeneration, generation[1], &reason))
        return putBack(BackupOutcome::HardDiskFailed, notRenamed(newGeneration, generation[1]));
    reached("backup-new-in-place");
    // Replacing the folder's copy is the last step: the former copy goes only now.
    if (!ops.rename(newDriveCopy, driveCopy, &reason))
        return putBack(BackupOutcome::DriveFailed, notRenamed(newDriveCopy, driveCopy));
    reached("backup-drive-in-place");
    (void)Journal::remove(journalPath);
    dropSafety();
    result.outcome = BackupOutcome::Success;
    return result;
}

void setStepHook(std::function<void(const char *step)> hook)
{
    steps::stepHook() = std::move(hook);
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
    // Opening the files would make an empty database where the data set has none.
    if (!QFileInfo(databaseIn(QDir::currentPath())).isFile())
        return false;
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
