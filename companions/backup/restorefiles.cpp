// Restoring a backup into a data set, and putting right at the next open a restore or backup
// that was cut short; see backupfiles.h. A restore writes its journal before it changes the
// first file of the set; from then on it ends by settleRestore, at once or at the next open.
#include "companions/backup/backupfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

#include "base/dictionary/sharedprocedures.h"
#include "companions/backup/archivejudging.h"
#include "companions/backup/backupjournal.h"
#include "companions/backup/backupsteps.h"
#include "companions/conversion/layoutversions.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/wholefile.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/recordfile.h"
#include "runtime/zip/ziparchive.h"

namespace okaback {

using namespace steps;

namespace {

// The journal of a restore and the stamp of the last one, in the data set's folder. Neither is a
// settings file, so no backup carries them.
QString restoreJournalPath(const QString &dataSetDir)
{
    return QDir(dataSetDir).filePath(QStringLiteral("okaback.restore"));
}

QString restoreStampPath(const QString &dataSetDir)
{
    return QDir(dataSetDir).filePath(QStringLiteral("okaback.restored"));
}

// What one side of a restore puts into the data set: the backup's files or the former ones, kept
// in a hidden folder of the data set.
struct RestoreSide
{
    QString folder;         // the folder's name inside the data set
    bool database = false;  // it holds the record database
    QStringList settings;   // names of the settings files it holds
};

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

// The size of the pages of the record database at `path`, read from the file as it is opened
// (a pipe put under its name is never waited on); 0 when there is none or it cannot be read.
quint32 pageSizeOf(const QString &path)
{
    rt::WholeFileRead refused;
    const int fd = rt::openNamedFile(path, &refused);
    if (fd < 0)
        return 0;
    char header[18] = {};
    const bool read = ::pread(fd, header, sizeof header, 0) == qint64(sizeof header);
    ::close(fd);
    if (!read || std::memcmp(header, "SQLite format 3\0", 16) != 0)
        return 0;
    const quint32 size = quint32(quint8(header[16])) << 8 | quint8(header[17]);
    return size == 1 ? 65536 : size;
}

// The bytes the data set's own files take, which the restore keeps a safety copy of.
qint64 dataSetSize(const QString &dataSetDir)
{
    qint64 size = QFileInfo(databaseIn(dataSetDir)).size();
    for (const QString &name : settingsFilesIn(dataSetDir))
        size += QFileInfo(QDir(dataSetDir).filePath(name)).size();
    return size;
}

// `a` + `b`, no more than the largest number.
qint64 plus(qint64 a, qint64 b)
{
    return b > std::numeric_limits<qint64>::max() - a ? std::numeric_limits<qint64>::max() : a + b;
}

// Why the archive cannot be restored into the data set: judged as every backup is (see
// archivejudging.h), with what this data set's disk and database take, before anything of it
// is unpacked; a sentence, empty when it may be unpacked. Fills `facts`.
QString restoreProblem(rt::zip::ArchiveReader &archive, const QString &dataSetDir, ArchiveFacts *facts)
{
    if (const QString problem = archiveProblem(archive, facts); !problem.isEmpty())
        return notRestored(problem);
    const QString archivePath = archive.path();
    const qint64 database = facts->entries.at(facts->database).size;
    // Room for everything the restore writes at once: the unpacked archive, the safety copy of the
    // data set, the write-ahead log that takes the backup's database into the set, and what the
    // set's database grows by when the backup's is the larger, with a little for the journal and
    // the restore's mark. What judging the database inflates first is never more than that.
    const qint64 own = QFileInfo(databaseIn(dataSetDir)).size();
    qint64 needed = plus(dataSetSize(dataSetDir), plus(database, std::max<qint64>(0, database - own)));
    for (const rt::zip::EntryInfo &e : std::as_const(facts->entries))
        needed = plus(needed, e.size);
    needed = plus(needed, qint64(1) << 20);
    const QStorageInfo disk(dataSetDir);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && needed > disk.bytesAvailable())
        return notRestored(rt::inLanguage("Restoring %1 needs %2 bytes, to unpack it, to keep a safety copy of the data "
                                          "set and to write its database into the data set, but the disk that holds %3 has "
                                          "only %4 bytes free: the disk is too full.",
                                          "Om %1 te herstel is %2 grepe nodig, om dit uit te pak, 'n veiligheidskopie van "
                                          "die datastel te hou en sy databasis in die datastel te skryf, maar die skyf met "
                                          "%3 het net %4 grepe vry: die skyf is te vol.")
                               .arg(archivePath)
                               .arg(needed)
                               .arg(dataSetDir)
                               .arg(disk.bytesAvailable()));
    // The database is put in place page by page through its write-ahead log, which holds the whole
    // of it before it is folded into the set's file: the restore can change the size of the set's
    // pages no more than that log can.
    if (const quint32 own = pageSizeOf(databaseIn(dataSetDir)); own != 0 && own != facts->pageSize)
        return notRestored(rt::inLanguage("%1 holds a data set stored in pages of %2 bytes, but the data set %3 is stored "
                                          "in pages of %4 bytes, which a restore cannot change.",
                                          "%1 bevat 'n datastel wat in bladsye van %2 grepe gestoor is, maar die datastel "
                                          "%3 is in bladsye van %4 grepe gestoor, wat 'n herstel nie kan verander nie.")
                               .arg(archivePath)
                               .arg(facts->pageSize)
                               .arg(QDir::toNativeSeparators(dataSetDir))
                               .arg(own));
    // Nothing of the backup may run in the live data set: its database's schema is judged where
    // it lies in the archive.
    if (const QString problem = archiveDatabaseProblem(archive, *facts, dataSetDir); !problem.isEmpty())
        return notRestored(problem);
    return QString();
}

// Why the data set, with a restore's files in place, would not open in this program (a version
// newer than its own, a database it does not read); empty when it opens. The database put in
// place is judged by `placedDatabase`, the restore's copy that it was made from page by page:
// another program may hold the set's own meanwhile, and a database held is no database missing.
QString openProblem(const QString &dataSetDir, const QString &placedDatabase)
{
    const QString version =
        versionIn(rt::IniFile(existingSpelling(dataSetDir, QStringLiteral("Bramb.Ini"))).find(u"SPECS", u"Version"));
    if (!orvaconv::isVersion(version))
        return rt::inLanguage("With the backup in place the data set %1 would name the version \"%2\", which is no "
                              "version of Orva.",
                              "Met die rugsteun in plek sou die datastel %1 die weergawe \"%2\" noem, wat geen "
                              "weergawe van Orva is nie.")
            .arg(dataSetDir, orvaconv::versionShown(version));
    if (orvaconv::compareVersions(version, FCVERSION()) > 0)
        return rt::inLanguage("With the backup in place the data set %1 would be of Orva version %2, which is newer than "
                              "this program (version %3).",
                              "Met die rugsteun in plek sou die datastel %1 van Orva weergawe %2 wees, wat nuwer as "
                              "hierdie program (weergawe %3) is.")
            .arg(dataSetDir, version, FCVERSION());
    const QString database = QFileInfo(placedDatabase).isFile() ? placedDatabase : databaseIn(dataSetDir);
    if (const QString problem = layoutProblem(database, orvaconv::compareVersions(version, FCVERSION()) < 0);
        !problem.isEmpty())
        return rt::inLanguage("%1 holds no data set of this program: %2 (in its %3).",
                              "%1 bevat geen datastel van hierdie program nie: %2 (in sy %3).")
            .arg(dataSetDir, problem, rt::dataSetDatabaseName());
    return QString();
}

// What a restore keeps of the data set's own settings, whatever the backup holds: the program
// directory that its "Bramb.Ini" names (a backup from another installation would steer the next
// backup to that installation's generations), and the support tools' access codes in its
// "orva.INI" (no code arrives with a backup). Changes the backup's copies in `stagingDir`.
bool keepOwnSettings(const QString &dataSetDir, const QString &stagingDir, const QStringList &restoredSettings,
                     QString *error)
{
    for (const QString &name : restoredSettings) {
        const rt::IniFile own(existingSpelling(dataSetDir, name));
        rt::IniFile staged(QDir(stagingDir).filePath(name));
        bool kept = true;
        if (rt::sameFileName(name, u"Bramb.Ini")) {
            const std::optional<QString> path = own.find(u"Specs", u"Path");
            if (path != staged.find(u"Specs", u"Path"))
                kept = path ? staged.setValue(u"Specs", u"Path", *path) : staged.removeKey(u"Specs", u"Path");
        } else if (rt::sameFileName(name, u"orva.INI")) {
            const QStringList ownCodes = own.keys(u"CheckPassword");
            if (!staged.keys(u"CheckPassword").isEmpty())
                kept = staged.removeSection(u"CheckPassword");
            for (const QString &key : ownCodes)
                kept = kept && staged.setValue(u"CheckPassword", key, own.value(u"CheckPassword", key));
        }
        if (!kept) {
            *error = staged.errorString();
            return false;
        }
    }
    return true;
}

bool takeSafetyCopy(const QString &dataSetDir, RestoreSide *former, QString *error)
{
    const QString into = QDir(dataSetDir).filePath(former->folder);
    const QString database = databaseIn(dataSetDir);
    if (QFileInfo(database).isFile()) {
        const QString copy = QDir(into).filePath(rt::dataSetDatabaseName());
        if (!rt::snapshotDatabase(database, copy, error)) {
            if (!heldByAnother(*error))
                *error = rt::inLanguage("A safety copy of %1 could not be made (%2).",
                                        "'n Veiligheidskopie van %1 kon nie gemaak word nie (%2).")
                             .arg(rt::dataSetDatabaseName(), reasonAbout(*error, copy));
            return false;
        }
        former->database = true;
    }
    for (const QString &name : settingsFilesIn(dataSetDir)) {
        QString reason;
        if (!rt::copyWholeFile(QDir(dataSetDir).filePath(name), QDir(into).filePath(name), &reason)) {
            *error = rt::inLanguage("A safety copy of %1 could not be made (%2).", "'n Veiligheidskopie van %1 kon nie gemaak word nie (%2).")
                         .arg(name, reasonAbout(reason, QDir(into).filePath(name)));
            return false;
        }
        former->settings.append(name);
    }
    return true;
}

// What putting one side in place has changed of the data set so far.
struct Changed
{
    bool settings = false;
    bool database = false;
};

// Puts one side's files into the data set: each settings file by an atomic replace, while no
// station writes a settings file of the set (a station's write of what it read before would put
// the side's file back), then the record database's content in one write transaction. The
// database comes last: another program may hold it longer than the restore waits, and settings
// files alone are put back without it.
bool putInPlace(const QString &dataSetDir, const RestoreSide &side, Changed *changed, QString *error)
{
    const QString from = QDir(dataSetDir).filePath(side.folder);
    {
        const rt::SettingsFolderLock settingsHeld(dataSetDir);
        for (const QString &name : side.settings) {
            const QString target = existingSpelling(dataSetDir, name);
            if (!rt::copyWholeFile(QDir(from).filePath(name), target, error))
                return false;
            changed->settings = true;
            reached("restore-setting");
        }
    }
    if (side.database) {
        if (!rt::replaceDatabaseContent(QDir(from).filePath(rt::dataSetDatabaseName()), databaseIn(dataSetDir), 10000,
                                        error))
            return false;
        changed->database = true;
        reached("restore-database");
    }
    return true;
}

// Takes a restore back: the former files, and no settings file that only the backup had. Only
// what `changed` names is put back; everything when it is null (a restore taken up again after a
// kill does not know how far it got).
bool putBack(const QString &dataSetDir, const RestoreSide &restored, const RestoreSide &former, const Changed *changed,
             QString *error)
{
    RestoreSide back = former;
    if (changed && !changed->database)
        back.database = false;
    if (changed && !changed->settings)
        back.settings.clear();
    Changed again;
    if (!putInPlace(dataSetDir, back, &again, error))
        return false;
    if (changed && !changed->settings)
        return true;
    const rt::SettingsFolderLock settingsHeld(dataSetDir);
    for (const QString &name : restored.settings) {
        if (std::any_of(former.settings.begin(), former.settings.end(), [&](const QString &f) { return rt::sameFileName(f, name); }))
            continue;
        const QString added = existingSpelling(dataSetDir, name);
        if (!QFile::remove(added) && QFileInfo::exists(added)) {
            *error = rt::inLanguage("%1 could not be removed", "%1 kon nie verwyder word nie").arg(added);
            return false;
        }
    }
    return true;
}

Journal journalOf(const RestoreSide &restored, const RestoreSide &former)
{
    Journal journal;
    for (const auto &[prefix, side] : {std::pair{QStringLiteral("restore"), &restored},
                                       std::pair{QStringLiteral("former"), &former}}) {
        journal.add(prefix + QStringLiteral("-folder"), side->folder);
        journal.add(prefix + QStringLiteral("-database"), side->database ? QStringLiteral("1") : QStringLiteral("0"));
        for (const QString &name : side->settings)
            journal.add(prefix + QStringLiteral("-setting"), name);
    }
    return journal;
}

// The two sides a journal names; nothing when it names a file outside the data set's folder.
std::optional<std::pair<RestoreSide, RestoreSide>> sidesOf(const Journal &journal)
{
    std::pair<RestoreSide, RestoreSide> sides;
    for (const auto &[prefix, side] : {std::pair{QStringLiteral("restore"), &sides.first},
                                       std::pair{QStringLiteral("former"), &sides.second}}) {
        side->folder = journal.value(prefix + QStringLiteral("-folder"));
        side->database = journal.value(prefix + QStringLiteral("-database")) == QLatin1String("1");
        side->settings = journal.values(prefix + QStringLiteral("-setting"));
        if (!isPlainName(side->folder) || !side->folder.startsWith(QLatin1String(".okaback-")))
            return std::nullopt;
        for (const QString &name : std::as_const(side->settings))
            if (!isPlainName(name))
                return std::nullopt;
    }
    return sides;
}

bool writeRestoreStamp(const QString &dataSetDir, QString *error)
{
    return rt::replaceWholeFile(restoreStampPath(dataSetDir), QUuid::createUuid().toByteArray(), error);
}

void removeFolder(const QString &dataSetDir, const QString &name)
{
    QDir(QDir(dataSetDir).filePath(name)).removeRecursively();
}

QString inUseByAnother(const QString &dataSetDir)
{
    return rt::inLanguage("The data set's database %1 is in use by another program, which held it longer than the "
                          "restore could wait.",
                          "Die datastel se databasis %1 is in gebruik deur 'n ander program, wat dit langer gehou het "
                          "as wat die herstel kon wag.")
        .arg(QDir::toNativeSeparators(databaseIn(dataSetDir)));
}

// Why a restore that ran out of room once it had unpacked the backup did not go on.
QString noRoomToRestore(const QString &dataSetDir)
{
    return rt::inLanguage("There is no room left in %1 to restore the backup (%2): make room on its disk, and restore "
                          "again.",
                          "Daar is nie meer plek in %1 om die rugsteun te herstel nie (%2): maak plek op sy skyf, en "
                          "herstel weer.")
        .arg(QDir::toNativeSeparators(dataSetDir), rt::systemReason(ENOSPC));
}

QString nothingRestored()
{
    return rt::inLanguage("Nothing was restored: the data set is as it was.",
                          "Niks is herstel nie: die datastel is soos dit was.");
}

QString nothingRestoredTryAgain()
{
    return rt::inLanguage("Nothing was restored: the data set is as it was. Close the other program, or wait until it "
                          "is done, and restore again.",
                          "Niks is herstel nie: die datastel is soos dit was. Maak die ander program toe, of wag tot "
                          "dit klaar is, en herstel weer.");
}

// Ends a restore whose journal is written: the backup's files are put in place, or, when that
// fails, the former ones put back. A restore taken up again after a kill does not know how far it
// got, so it puts every former file back; the first try only what it changed.
Interrupted settleRestore(const QString &dataSetDir, const Journal &journal, bool resumed, QString *detail)
{
    const std::optional<std::pair<RestoreSide, RestoreSide>> sides = sidesOf(journal);
    if (!sides) {
        *detail = rt::inLanguage("%1 cannot be read", "%1 kan nie gelees word nie").arg(restoreJournalPath(dataSetDir));
        return Interrupted::RestoreLeft;
    }
    const auto &[restored, former] = *sides;
    auto clear = [&] {
        (void)Journal::remove(restoreJournalPath(dataSetDir));
        removeFolder(dataSetDir, restored.folder);
        removeFolder(dataSetDir, former.folder);
    };
    Changed changed;
    const QString placed =
        restored.database ? QDir(QDir(dataSetDir).filePath(restored.folder)).filePath(rt::dataSetDatabaseName()) : QString();
    // The former files are kept until the set is known to open with the backup's.
    if (putInPlace(dataSetDir, restored, &changed, detail) && (*detail = openProblem(dataSetDir, placed)).isEmpty()) {
        // Orva's windows that hold the set open learn of the restore by its mark alone: without the
        // mark they would go on showing, and writing back, the former data.
        QString unstamped;
        if (writeRestoreStamp(dataSetDir, &unstamped)) {
            clear();
            return Interrupted::RestoreFinished;
        }
        *detail = rt::inLanguage("The restore's mark %1, by which Orva's windows learn of a restore, could not be written (%2).",
                                 "Die herstel se merk %1, waardeur Orva se vensters van 'n herstel verneem, kon nie "
                                 "geskryf word nie (%2).")
                      .arg(QDir::toNativeSeparators(restoreStampPath(dataSetDir)),
                           reasonAbout(unstamped, restoreStampPath(dataSetDir)));
    }
    const bool held = heldByAnother(*detail);
    if (held)
        *detail = inUseByAnother(dataSetDir);
    else if (outOfRoom(*detail))
        *detail = noRoomToRestore(dataSetDir);
    QString again;
    if ((!resumed && !changed.settings && !changed.database) || putBack(dataSetDir, restored, former, resumed ? nullptr : &changed, &again)) {
        clear();
        *detail += QLatin1Char(' ') + (held ? nothingRestoredTryAgain() : nothingRestored());
        return Interrupted::RestoreUndone;
    }
    *detail += QLatin1Char(' ')
               + rt::inLanguage("The data set could not be put back either (%1): it is put right the next time the "
                                "data set is opened, in Orva or in this program. Its former files are kept in %2 until then.",
                                "Die datastel kon ook nie teruggesit word nie (%1): dit word reggestel wanneer die "
                                "datastel volgende keer oopgemaak word, in Orva of in hierdie program. Sy vorige lêers "
                                "word tot dan in %2 gehou.")
                     .arg(heldByAnother(again) ? inUseReason() : again, QDir(dataSetDir).filePath(former.folder));
    return Interrupted::RestoreLeft;
}

// A restore cut short: taken up again from its journal. Without one nothing of the data set was
// changed, and the folders a backup or restore left are removed.
Interrupted settleInterruptedRestore(const QString &dataSetDir, QString *detail)
{
    // Temporaries of a kill in the middle of writing the journal, the stamp or a settings file.
    rt::removeLeftTemporariesIn(dataSetDir);
    // A journal that is there but cannot be read is no journal missing: the folders it names hold
    // the set's former files.
    QString unreadable;
    if (const std::optional<Journal> journal = Journal::read(restoreJournalPath(dataSetDir), &unreadable))
        return settleRestore(dataSetDir, *journal, true, detail);
    if (!unreadable.isEmpty()) {
        *detail = rt::inLanguage("%1 cannot be read (%2)", "%1 kan nie gelees word nie (%2)")
                      .arg(QDir::toNativeSeparators(restoreJournalPath(dataSetDir)), unreadable);
        return Interrupted::RestoreLeft;
    }
    const QStringList left = QDir(dataSetDir).entryList({QStringLiteral(".okaback-*")},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : left)
        removeFolder(dataSetDir, name);
    return Interrupted::Nothing;
}

} // namespace

RestoreResult restoreBackup(const QString &archivePath, const QString &dataSetDir)
{
    RestoreResult result;
    const DataSetLock lock(dataSetDir);
    if (!lock.isLocked()) {
        result.outcome = RestoreOutcome::Busy;
        result.detail = heldText(lock);
        return result;
    }
    if (settleInterruptedRestore(dataSetDir, &result.detail) == Interrupted::RestoreLeft)
        return result;
    result.detail.clear();
    // The archive is opened once: what is judged is what is unpacked, whatever is put under its
    // name meanwhile.
    rt::zip::ArchiveReader archive(archivePath, maxArchiveEntries());
    if (!archive.isOpen()) {
        result.detail = notRestored(archive.openError() + QLatin1Char('.'));
        return result;
    }
    ArchiveFacts facts;
    if (const QString problem = restoreProblem(archive, dataSetDir, &facts); !problem.isEmpty()) {
        result.detail = problem;
        return result;
    }
    auto noRoom = [&](const QString &reason) {
        return rt::inLanguage("There is no room in %1 to unpack the backup (%2): nothing was restored and the data set is "
                              "as it was. Make room on its disk, or see that the folder may be written, and restore again.",
                              "Daar is nie plek in %1 om die rugsteun uit te pak nie (%2): niks is herstel nie en die "
                              "datastel is soos dit was. Maak plek op sy skyf, of sorg dat daar in die gids geskryf kan "
                              "word, en herstel weer.")
            .arg(QDir::toNativeSeparators(dataSetDir), reason);
    };
    QTemporaryDir staging(QDir(dataSetDir).filePath(QStringLiteral(".okaback-restore-XXXXXX")));
    if (!staging.isValid()) {
        result.detail = noRoom(rt::systemReason(errno));
        return result;
    }
    QTemporaryDir safetyDir(QDir(dataSetDir).filePath(QStringLiteral(".okaback-safety-XXXXXX")));
    if (!safetyDir.isValid()) {
        result.detail = noRoom(rt::systemReason(errno));
        return result;
    }
    // The database is unpacked within the bound of data its judging worked out: pages said to be
    // free that hold data are no data set's, and the judging read only what it needed of them.
    rt::zip::ArchiveReader::Unpacking unpacking;
    unpacking.maxFilledBytes.insert(facts.entries.at(facts.database).name, facts.filledBound);
    reached("restore-unpacking");
    if (!archive.extract(staging.path(), &unpacking, &result.detail)) {
        const int writeError = unpacking.writeError;
        result.detail = !unpacking.tooFilled.isEmpty() ? notRestored(unpackedTooFilled(archivePath, facts.filledBound))
                        : writeError == ENOSPC || writeError == EDQUOT || writeError == EFBIG
                            ? noRoom(rt::systemReason(writeError))
                            : notRestored(result.detail + QLatin1Char('.'));
        return result;
    }
    const QStringList &names = unpacking.names;
    // Only a data set is restored: its record database (checked) and its settings files.
    RestoreSide restored{QFileInfo(staging.path()).fileName(), false, {}};
    for (const QString &name : std::as_const(names)) {
        if (rt::sameFileName(name, rt::dataSetDatabaseName())) {
            // The database is put in place under the name the data set uses.
            if (name != rt::dataSetDatabaseName()
                && std::rename(QFile::encodeName(staging.filePath(name)).constData(),
                               QFile::encodeName(staging.filePath(rt::dataSetDatabaseName())).constData())
                       != 0) {
                result.detail = rt::inLanguage("%1: its %2 could not be unpacked as %3 (%4). Nothing was restored: "
                                               "the data set is as it was.",
                                               "%1: sy %2 kon nie as %3 uitgepak word nie (%4). Niks is herstel "
                                               "nie: die datastel is soos dit was.")
                                    .arg(archivePath, name, rt::dataSetDatabaseName(), rt::systemReason(errno));
                return result;
            }
            restored.database = true;
        } else {
            restored.settings.append(name);
        }
    }
    // The unpacked database is judged by its own bytes, as a backup judges the database it packs,
    // and named as the archive's: the staging folder is the restore's own business.
    if (const QString problem =
            unpackedDatabaseProblem(archivePath, staging.filePath(rt::dataSetDatabaseName()), facts.olderVersion());
        !problem.isEmpty()) {
        result.detail = notRestored(problem);
        return result;
    }
    // Out of room from here on is told as such, never in a library's words nor naming the
    // restore's own folders.
    auto notTaken = [&] {
        if (outOfRoom(result.detail))
            result.detail = noRoomToRestore(dataSetDir);
        result.detail += QLatin1Char(' ') + nothingRestored();
        return result;
    };
    if (!keepOwnSettings(dataSetDir, staging.path(), restored.settings, &result.detail))
        return notTaken();
    reached("restore-unpacked");

    RestoreSide former{QFileInfo(safetyDir.path()).fileName(), false, {}};
    if (!takeSafetyCopy(dataSetDir, &former, &result.detail)) {
        if (!heldByAnother(result.detail))
            return notTaken();
        result.detail = inUseByAnother(dataSetDir) + QLatin1Char(' ') + nothingRestoredTryAgain();
        return result;
    }
    const Journal journal = journalOf(restored, former);
    if (!journal.write(restoreJournalPath(dataSetDir), &result.detail))
        return notTaken();
    // From here the journal owns both folders: the restore ends by settleRestore, now or at the
    // next open of the data set.
    staging.setAutoRemove(false);
    safetyDir.setAutoRemove(false);
    reached("restore-journal");
    if (settleRestore(dataSetDir, journal, false, &result.detail) == Interrupted::RestoreFinished)
        result.outcome = RestoreOutcome::Success;
    return result;
}

namespace {

// What recoverInterrupted does once it holds the data set.
Recovery recoverHeld(const QString &dataSetDir, const QString &dataDir, const QString &baseName)
{
    Recovery recovery;
    recovery.restore = settleInterruptedRestore(dataSetDir, &recovery.detail);
    if (trimmedRight(dataDir).isEmpty())
        return recovery;
    // A backup at work in the generations (of another data set) is not cut short: it settles
    // what it finds itself.
    const GenerationsLock generations(dataDir, false);
    if (!generations.heldByAnother())
        recovery.backup = settleRotation(dataDir, baseName, &recovery.detail);
    return recovery;
}

} // namespace

Recovery recoverInterrupted(const QString &dataSetDir, const QString &dataDir, const QString &baseName)
{
    const DataSetLock lock(dataSetDir);
    return lock.isLocked() ? recoverHeld(dataSetDir, dataDir, baseName) : Recovery{};
}

Recovery holdDataSet(const QString &dataSetDir, std::unique_ptr<DataSetLock> *held, const std::function<void()> &pause)
{
    constexpr int TryMs = 100;
    for (bool told = false;;) {
        auto lock = std::make_unique<DataSetLock>(dataSetDir, TryMs);
        if (lock->isLocked()) {
            const Recovery recovery = recoverHeld(dataSetDir, QString(), QString());
            *held = std::move(lock);
            return recovery;
        }
        if (!lock->heldByAnother())
            return Recovery{};
        // A lock that cannot be read may be another account's backup or restore at work: the set
        // is held, and not waited for without end.
        if (!lock->unreadable().isEmpty()) {
            Recovery held;
            held.heldUnreadably = heldText(*lock);
            return held;
        }
        if (!told) {
            reached("data-set-waited-for");
            told = true;
        }
        if (pause)
            pause();
    }
}

QString restoreStamp(const QString &dataSetDir)
{
    // Read as every file the program is named: what is no stamp (a pipe, a device, a large file)
    // reads as none, never waited on, and the next restore's stamp takes its place.
    const rt::WholeFileRead stamp = rt::readWholeFile(restoreStampPath(dataSetDir), 4096);
    return stamp.ok() ? QString::fromLatin1(stamp.bytes) : QString();
}

} // namespace okaback
