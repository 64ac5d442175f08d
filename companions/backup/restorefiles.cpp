// Restoring a backup into a data set, and putting right at the next open a restore or backup
// that was cut short; see backupfiles.h. A restore writes its journal before it changes the
// first file of the set; from then on it ends by settleRestore, at once or at the next open.
#include "companions/backup/backupfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <limits>
#include <memory>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

#include "companions/backup/backupjournal.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/sharedprocedures.h"
#include "companions/backup/backupsteps.h"
#include "companions/backup/restoreschema.h"
#include "companions/conversion/layoutversions.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/wholefile.h"
#include "runtime/records/connection.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filedecl.h"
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

// Why the record database at `path` is no data set that this program can take; empty when it
// is one. Every data set file that it holds must be stored in the file's current layout, or in
// an older one that the database records for it and the conversion brings up to date when the
// set is next chosen; and it must hold one at least. A table that is only named like one of
// ours is no data set. An older layout is only let in with `olderLayouts`: in a set of an older
// version, which the conversion brings up to date.
QString layoutProblem(const QString &path, bool olderLayouts)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        return rt::inLanguage("it cannot be read (%1)", "dit kan nie gelees word nie (%1)")
            .arg(QString::fromUtf8(sqlite3_errstr(rc)));
    // A program that opens or closes the set's database meanwhile holds it for a moment.
    sqlite3_busy_timeout(db.get(), rt::records::DefaultBusyMs);
    // The first column of every row of `sql`, with `bind` as its parameter. A read that fails (a
    // database held longer than the wait) is told as such, never taken for a file it lacks.
    QString failure;
    auto column = [&](const char *sql, const QString &bind, int which = 0) {
        QStringList values;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
            if (failure.isEmpty())
                failure = QString::fromUtf8(sqlite3_errmsg(db.get()));
            return values;
        }
        const QByteArray b = bind.toUtf8();
        if (!bind.isNull())
            sqlite3_bind_text(stmt, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, which))));
        if (step != SQLITE_DONE && failure.isEmpty())
            failure = QString::fromUtf8(sqlite3_errmsg(db.get()));
        sqlite3_finalize(stmt);
        return values;
    };
    auto unreadable = [&failure] {
        return rt::inLanguage("it cannot be read (%1)", "dit kan nie gelees word nie (%1)").arg(failure);
    };
    const QStringList tables = column("SELECT name FROM sqlite_schema WHERE type = 'table'", QString());
    if (!failure.isEmpty())
        return unreadable();
    // The layout versions the database records, by label.
    QHash<QString, int> recorded;
    if (QString problem; !recordedLayoutsOf(db.get(), &recorded, &problem))
        return problem;
    bool any = false;
    for (int i = 0; i < zrv01::FileCount; ++i) {
        const rt::FileDecl &decl = zrv01::fileDecl(zrv01::FileId(i));
        if (decl.kind != rt::FileKind::Keyed || decl.threadPrivate || decl.aliasOf)
            continue;
        const qsizetype stored = tables.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(decl.label)), QRegularExpression::CaseInsensitiveOption));
        if (stored < 0)
            continue;
        any = true;
        QSet<QString> have;
        for (const QString &c : column("SELECT name FROM pragma_table_info(?1)", tables.at(stored)))
            have.insert(c.toLower());
        QSet<QString> want;
        for (const rt::FieldDecl &f : decl.fields)
            want.insert(f.column.toLower());
        if (!decl.memo.name.isEmpty())
            want.insert(decl.memo.name.mid(decl.memo.name.indexOf(QLatin1Char(':')) + 1).toLower());
        if (!failure.isEmpty())
            return unreadable();
        if (have == want)
            continue;
        const int current = orvaconv::layoutVersion(decl.label);
        const int older = recorded.value(decl.label.toLower(), -1);
        if (olderLayouts && older >= 0 && older < current)
            continue;
        return rt::inLanguage("its file %1 is not stored in a layout of this program",
                              "sy lêer %1 is nie in 'n uitleg van hierdie program gestoor nie")
            .arg(decl.label);
    }
    if (!failure.isEmpty())
        return unreadable();
    return any ? QString()
               : rt::inLanguage("it holds none of the data set's files", "dit bevat geen van die datastel se lêers nie");
}

// The size of the pages of a record database whose first bytes are `header`; 0 when it tells none.
quint32 pageSizeOf(const QByteArray &header)
{
    if (header.size() < 18)
        return 0;
    const quint32 size = quint32(quint8(header.at(16))) << 8 | quint8(header.at(17));
    return size == 1 ? 65536 : size;
}

// The same of the record database at `path`; 0 when there is none or it cannot be read.
quint32 pageSizeOf(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(18);
    return header.startsWith(QByteArrayView("SQLite format 3\0", 16)) ? pageSizeOf(header) : 0;
}

// Why a record database whose first bytes are `header`, and which unpacks to `size` bytes, is no
// database this program reads; empty when its header is sound. Such a file begins with a header
// of 100 bytes: its mark, its page size, the versions of its format and, when the two counters
// it keeps agree, the number of its pages.
QString headerProblem(const QByteArray &header, qint64 size)
{
    auto number = [&header](int at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(header.at(at + i));
        return value;
    };
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return rt::inLanguage("it is no database", "dit is geen databasis nie");
    const quint32 pageSize = pageSizeOf(header);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || number(19, 1) < 1 || number(19, 1) > 2
        || number(44, 4) > 4 || number(56, 4) > 3)
        return rt::inLanguage("it is a database of a form that this program does not read",
                              "dit is 'n databasis van 'n vorm wat hierdie program nie lees nie");
    // The program stores text as UTF-8 only (0: not told, read as UTF-8).
    if (number(56, 4) > 1)
        return rt::inLanguage("its text is stored as %1, but this program stores text as UTF-8",
                              "sy teks is as %1 gestoor, maar hierdie program stoor teks as UTF-8")
            .arg(number(56, 4) == 2 ? QStringLiteral("UTF-16le") : QStringLiteral("UTF-16be"));
    // A database of this program always tells its pages; bytes after them are none of its data.
    const bool pagesKnown = number(24, 4) == number(92, 4) && number(28, 4) > 0;
    if (size < pageSize || (pagesKnown && size < qint64(number(28, 4)) * pageSize))
        return rt::inLanguage("it is cut short", "dit is afgekap");
    if (!pagesKnown)
        return rt::inLanguage("its header does not tell how many pages it has",
                              "sy kop sê nie hoeveel bladsye dit het nie");
    if (size > qint64(number(28, 4)) * pageSize)
        return rt::inLanguage("it is %1 bytes long, more than its %2 pages of %3 bytes",
                              "dit is %1 grepe lank, meer as sy %2 bladsye van %3 grepe")
            .arg(size)
            .arg(number(28, 4))
            .arg(pageSize);
    return QString();
}

// The version of the data a set's settings file names; "1" when it names none, as for a set.
QString versionIn(const std::optional<QString> &stored)
{
    const QString version = stored.value_or(QString()).trimmed();
    return version.isEmpty() ? QStringLiteral("1") : version;
}

// The most a settings file of a data set holds.
constexpr qint64 MaxSettingsBytes = 1 << 20;

// The first entry of `names` (with the sizes they declare) that no data set holds: only the
// record database and the settings files a data set's folder holds, each of at most
// MaxSettingsBytes and each once, in the archive's top folder; empty when there is none. Names
// are judged as their bytes say: a byte that is not UTF-8 matches none of them.
QString strangeEntry(const QStringList &names, const QList<qint64> &sizes)
{
    QSet<QString> seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (name.contains(QLatin1Char('/')))
            return name;
        if (const QString key = name.toLower(); seen.contains(key))
            return name;
        else
            seen.insert(key);
        if (name.compare(rt::dataSetDatabaseName(), Qt::CaseInsensitive) == 0)
            continue;
        if (!isDataSetSettingsFile(name) || (i < sizes.size() && sizes.at(i) > MaxSettingsBytes))
            return name;
    }
    return QString();
}

QString noDatabaseProblem(const QString &archivePath)
{
    return rt::inLanguage("%1 holds no data set (no %2 in it). It was not restored and the data set is left as it is.",
                          "%1 bevat geen datastel nie (geen %2 daarin nie). Dit is nie herstel nie en die datastel "
                          "bly soos dit is.")
        .arg(archivePath, rt::dataSetDatabaseName());
}

QString strangeEntryProblem(const QString &archivePath, const QString &name)
{
    // A control character of the name shows as a mark of its own, never as a break of the message.
    QString entry = name;
    for (QChar &c : entry)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Format)
            c = QChar::ReplacementCharacter;
    return rt::inLanguage("%1 holds \"%2\", which no data set holds. It was not restored and the data set is left as it is.",
                          "%1 bevat \"%2\", wat geen datastel bevat nie. Dit is nie herstel nie en die datastel bly soos dit is.")
        .arg(archivePath, entry);
}

QString noVersionBackup(const QString &archivePath, const QString &version)
{
    return rt::inLanguage("The backup %1 names the version \"%2\", which is no version of Orva. It was not restored "
                          "and the data set is left as it is.",
                          "Die rugsteun %1 noem die weergawe \"%2\", wat geen weergawe van Orva is nie. Dit is nie "
                          "herstel nie en die datastel bly soos dit is.")
        .arg(archivePath, orvaconv::versionShown(version));
}

QString newerBackup(const QString &archivePath, const QString &version)
{
    return rt::inLanguage("The backup %1 was made by Orva version %2, which is newer than this program (version %3). "
                          "It was not restored and the data set is left as it is: restore it with Orva %2 or later.",
                          "Die rugsteun %1 is deur Orva weergawe %2 gemaak, wat nuwer as hierdie program (weergawe %3) "
                          "is. Dit is nie herstel nie en die datastel bly soos dit is: herstel dit met Orva %2 of later.")
        .arg(archivePath, version, FCVERSION());
}

// The bytes the data set's own files take, which the restore keeps a safety copy of.
qint64 dataSetSize(const QString &dataSetDir)
{
    qint64 size = QFileInfo(databaseIn(dataSetDir)).size();
    for (const QString &name : settingsFilesIn(dataSetDir))
        size += QFileInfo(QDir(dataSetDir).filePath(name)).size();
    return size;
}

// Why the archive cannot be restored into the data set, judged from its directory, the header of
// its record database and its settings file before anything of it is unpacked; empty when it may
// be unpacked.
QString archiveProblem(const QString &archivePath, const QString &dataSetDir)
{
    QStringList names;
    QList<qint64> sizes;
    QString error;
    if (!rt::zip::listArchive(archivePath, &names, &error, &sizes))
        return rt::inLanguage("%1. It was not restored and the data set is left as it is.",
                              "%1. Dit is nie herstel nie en die datastel bly soos dit is.")
            .arg(error);
    // An entry of the archive's top folder by its name in any case; -1 when there is none.
    auto entry = [&names](const QString &name) -> qsizetype {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (!names.at(i).contains(QLatin1Char('/')) && names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const qsizetype database = entry(rt::dataSetDatabaseName());
    if (database < 0)
        return noDatabaseProblem(archivePath);
    if (const QString strange = strangeEntry(names, sizes); !strange.isEmpty())
        return strangeEntryProblem(archivePath, strange);
    QByteArray header;
    if (!rt::zip::readArchiveEntryStart(archivePath, names.at(database), 100, &header, &error))
        return error;
    if (const QString problem = headerProblem(header, sizes.at(database)); !problem.isEmpty())
        return rt::inLanguage("%1 holds no data set of this program: %2 (in its %3).",
                              "%1 bevat geen datastel van hierdie program nie: %2 (in sy %3).")
            .arg(archivePath, problem, rt::dataSetDatabaseName());
    // A backup of a newer version may hold what this one does not know: it is left unrestored.
    QByteArray settings;
    const qsizetype settingsEntry = entry(QStringLiteral("Bramb.Ini"));
    if (settingsEntry >= 0 && !rt::zip::readArchiveEntry(archivePath, names.at(settingsEntry), MaxSettingsBytes, &settings, &error))
        return error;
    const QString version = versionIn(rt::IniFile::findIn(settings, u"SPECS", u"Version"));
    if (!orvaconv::isVersion(version))
        return noVersionBackup(archivePath, version);
    if (orvaconv::compareVersions(version, FCVERSION()) > 0)
        return newerBackup(archivePath, version);
    // Room for the unpacked archive, the safety copy of the data set and the write-ahead log that
    // takes the backup's database into the set, together.
    qint64 needed = dataSetSize(dataSetDir);
    for (const qint64 size : std::as_const(sizes))
        needed = size > std::numeric_limits<qint64>::max() - needed ? std::numeric_limits<qint64>::max() : needed + size;
    needed = sizes.at(database) > std::numeric_limits<qint64>::max() - needed ? std::numeric_limits<qint64>::max()
                                                                              : needed + sizes.at(database);
    const QStorageInfo disk(dataSetDir);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && needed > disk.bytesAvailable())
        return rt::inLanguage("Restoring %1 needs %2 bytes, to unpack it, to keep a safety copy of the data set and to "
                              "write its database into the data set, but the disk that holds %3 has only %4 bytes free: "
                              "the disk is too full.",
                              "Om %1 te herstel is %2 grepe nodig, om dit uit te pak, 'n veiligheidskopie van die "
                              "datastel te hou en sy databasis in die datastel te skryf, maar die skyf met %3 het net "
                              "%4 grepe vry: die skyf is te vol.")
            .arg(archivePath)
            .arg(needed)
            .arg(dataSetDir)
            .arg(disk.bytesAvailable());
    // The database is put in place page by page through its write-ahead log, which holds the whole
    // of it before it is folded into the set's file: the restore can change the size of the set's
    // pages no more than that log can.
    if (const quint32 own = pageSizeOf(databaseIn(dataSetDir)), theirs = pageSizeOf(header); own != 0 && own != theirs)
        return rt::inLanguage("%1 holds a data set stored in pages of %2 bytes, but the data set %3 is stored in pages "
                              "of %4 bytes, which a restore cannot change. It was not restored and the data set is left "
                              "as it is.",
                              "%1 bevat 'n datastel wat in bladsye van %2 grepe gestoor is, maar die datastel %3 is in "
                              "bladsye van %4 grepe gestoor, wat 'n herstel nie kan verander nie. Dit is nie herstel "
                              "nie en die datastel bly soos dit is.")
            .arg(archivePath)
            .arg(theirs)
            .arg(QDir::toNativeSeparators(dataSetDir))
            .arg(own);
    // Nothing of the backup may run in the live data set: its database's schema is judged where
    // it lies in the archive. What the judging reads of it is inflated once into a folder of the
    // data set, which the next open removes if the program is cut short meanwhile.
    QTemporaryDir judging(QDir(dataSetDir).filePath(QStringLiteral(".okaback-judging-XXXXXX")));
    if (!judging.isValid())
        return rt::inLanguage("There is no room in %1 to judge the backup: make room on its disk, or see that the folder "
                              "may be written, and restore again. It was not restored and the data set is left as it is.",
                              "Daar is nie plek in %1 om die rugsteun te beoordeel nie: maak plek op sy skyf, of sorg dat "
                              "daar in die gids geskryf kan word, en herstel weer. Dit is nie herstel nie en die datastel "
                              "bly soos dit is.")
            .arg(QDir::toNativeSeparators(dataSetDir));
    if (const QString problem = schemaProblemInArchive(archivePath, names.at(database), judging.path(),
                                                       orvaconv::compareVersions(version, FCVERSION()) < 0);
        !problem.isEmpty())
        return rt::inLanguage("%1 holds no data set of this program: %2 (in its %3).",
                              "%1 bevat geen datastel van hierdie program nie: %2 (in sy %3).")
            .arg(archivePath, problem, rt::dataSetDatabaseName());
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
        if (name.compare(QLatin1String("Bramb.Ini"), Qt::CaseInsensitive) == 0) {
            const std::optional<QString> path = own.find(u"Specs", u"Path");
            if (path != staged.find(u"Specs", u"Path"))
                kept = path ? staged.setValue(u"Specs", u"Path", *path) : staged.removeKey(u"Specs", u"Path");
        } else if (name.compare(QLatin1String("orva.INI"), Qt::CaseInsensitive) == 0) {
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
        if (former.settings.contains(name, Qt::CaseInsensitive))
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
Interrupted settleRestore(const QString &dataSetDir, const Journal &journal, bool resumed, QString *detail,
                          QString *stampProblem = nullptr)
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
        QString unstamped;
        if (!writeRestoreStamp(dataSetDir, &unstamped) && stampProblem)
            *stampProblem = unstamped;
        clear();
        return Interrupted::RestoreFinished;
    }
    const bool held = heldByAnother(*detail);
    if (held)
        *detail = inUseByAnother(dataSetDir);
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
Interrupted settleInterruptedRestore(const QString &dataSetDir, QString *detail, QString *stampProblem = nullptr)
{
    // Temporaries of a kill in the middle of writing the journal, the stamp or a settings file.
    rt::removeLeftTemporariesIn(dataSetDir);
    if (const std::optional<Journal> journal = Journal::read(restoreJournalPath(dataSetDir)))
        return settleRestore(dataSetDir, *journal, true, detail, stampProblem);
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
        result.detail = rt::inLanguage("A backup or restore of this data set is already running.",
                                       "'n Rugsteun of herstel van hierdie datastel loop reeds.");
        return result;
    }
    if (settleInterruptedRestore(dataSetDir, &result.detail) == Interrupted::RestoreLeft)
        return result;
    result.detail.clear();
    if (const QString problem = archiveProblem(archivePath, dataSetDir); !problem.isEmpty()) {
        result.detail = problem;
        return result;
    }
    QTemporaryDir staging(QDir(dataSetDir).filePath(QStringLiteral(".okaback-restore-XXXXXX")));
    QTemporaryDir safetyDir(QDir(dataSetDir).filePath(QStringLiteral(".okaback-safety-XXXXXX")));
    if (!staging.isValid() || !safetyDir.isValid()) {
        result.detail = rt::inLanguage("There is no room in %1 to unpack the backup: nothing was restored and the data "
                                       "set is as it was. Make room on its disk, or see that the folder may be "
                                       "written, and restore again.",
                                       "Daar is nie plek in %1 om die rugsteun uit te pak nie: niks is herstel nie en "
                                       "die datastel is soos dit was. Maak plek op sy skyf, of sorg dat daar in die "
                                       "gids geskryf kan word, en herstel weer.")
                            .arg(QDir::toNativeSeparators(dataSetDir));
        return result;
    }
    QStringList names;
    reached("restore-unpacking");
    if (!rt::zip::extractArchive(archivePath, staging.path(), &names, &result.detail))
        return result;
    // What was unpacked is judged again: the archive may have been changed since it was judged.
    QList<qint64> unpackedSizes;
    for (const QString &name : std::as_const(names))
        unpackedSizes.append(QFileInfo(staging.filePath(name)).size());
    if (const QString strange = strangeEntry(names, unpackedSizes); !strange.isEmpty()) {
        result.detail = strangeEntryProblem(archivePath, strange);
        return result;
    }
    // Only a data set is restored: its record database (checked) and its settings files.
    RestoreSide restored{QFileInfo(staging.path()).fileName(), false, {}};
    for (const QString &name : std::as_const(names)) {
        if (name.contains(QLatin1Char('/')))
            continue;
        if (name.compare(rt::dataSetDatabaseName(), Qt::CaseInsensitive) == 0) {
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
        } else if (QFileInfo(name).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0) {
            restored.settings.append(name);
        }
    }
    if (!restored.database) {
        result.detail = noDatabaseProblem(archivePath);
        return result;
    }
    // The unpacked database is judged by its own bytes, and named as the archive's: the staging
    // folder is the restore's own business.
    QStringList tables;
    if (!rt::checkDatabase(staging.filePath(rt::dataSetDatabaseName()), &tables, &result.detail)) {
        result.detail = rt::inLanguage("%1 holds no data set of this program: its %2 is damaged or holds no files. It "
                                       "was not restored and the data set is left as it is.",
                                       "%1 bevat geen datastel van hierdie program nie: sy %2 is beskadig of bevat "
                                       "geen lêers nie. Dit is nie herstel nie en die datastel bly soos dit is.")
                            .arg(archivePath, rt::dataSetDatabaseName());
        return result;
    }
    // So is the version its settings name; an older layout only with an older version.
    QString stagedSettings;
    for (const QString &name : std::as_const(restored.settings)) {
        if (name.compare(QLatin1String("Bramb.Ini"), Qt::CaseInsensitive) != 0)
            continue;
        stagedSettings = staging.filePath(name);
        const QString version = versionIn(rt::IniFile(stagedSettings).find(u"SPECS", u"Version"));
        if (!orvaconv::isVersion(version)) {
            result.detail = noVersionBackup(archivePath, version);
            return result;
        }
        if (orvaconv::compareVersions(version, FCVERSION()) > 0) {
            result.detail = newerBackup(archivePath, version);
            return result;
        }
    }
    const bool olderLayouts =
        orvaconv::compareVersions(versionIn(stagedSettings.isEmpty() ? std::nullopt
                                                                     : rt::IniFile(stagedSettings).find(u"SPECS", u"Version")),
                                  FCVERSION())
        < 0;
    QString problem = schemaProblemIn(staging.filePath(rt::dataSetDatabaseName()), olderLayouts);
    if (problem.isEmpty())
        problem = layoutProblem(staging.filePath(rt::dataSetDatabaseName()), olderLayouts);
    if (!problem.isEmpty()) {
        result.detail = rt::inLanguage("%1 holds no data set of this program: %2 (in its %3).",
                                       "%1 bevat geen datastel van hierdie program nie: %2 (in sy %3).")
                            .arg(archivePath, problem, rt::dataSetDatabaseName());
        return result;
    }
    if (!keepOwnSettings(dataSetDir, staging.path(), restored.settings, &result.detail))
        return result;
    reached("restore-unpacked");

    RestoreSide former{QFileInfo(safetyDir.path()).fileName(), false, {}};
    if (!takeSafetyCopy(dataSetDir, &former, &result.detail)) {
        const bool held = heldByAnother(result.detail);
        result.detail = held ? inUseByAnother(dataSetDir) + QLatin1Char(' ') + nothingRestoredTryAgain()
                             : result.detail + QLatin1Char(' ') + nothingRestored();
        return result;
    }
    const Journal journal = journalOf(restored, former);
    if (!journal.write(restoreJournalPath(dataSetDir), &result.detail))
        return result;
    // From here the journal owns both folders: the restore ends by settleRestore, now or at the
    // next open of the data set.
    staging.setAutoRemove(false);
    safetyDir.setAutoRemove(false);
    reached("restore-journal");
    if (settleRestore(dataSetDir, journal, false, &result.detail, &result.stampProblem) == Interrupted::RestoreFinished)
        result.outcome = RestoreOutcome::Success;
    return result;
}

namespace {

// What recoverInterrupted does once it holds the data set.
Recovery recoverHeld(const QString &dataSetDir, const QString &dataDir, const QString &baseName)
{
    Recovery recovery;
    recovery.restore = settleInterruptedRestore(dataSetDir, &recovery.detail, &recovery.stampProblem);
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
    QFile stamp(restoreStampPath(dataSetDir));
    return stamp.open(QIODevice::ReadOnly) ? QString::fromLatin1(stamp.readAll()) : QString();
}

} // namespace okaback
